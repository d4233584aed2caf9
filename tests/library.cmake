# SPDX-License-Identifier: MIT
# Tests of the library as others use it: the value call (api/minimize.h)
# against qmsop::Run, and a consumer project outside the tree built against
# the installed library with find_package and with pkg-config.
add_executable(qmsop_minimize_api_tests minimize_api_test.cpp)
target_link_libraries(qmsop_minimize_api_tests PRIVATE qmsop::core GTest::gtest GTest::gtest_main)
target_compile_options(qmsop_minimize_api_tests PRIVATE -Wall -Wextra -Wpedantic)
gtest_discover_tests(qmsop_minimize_api_tests DISCOVERY_TIMEOUT 60)

# With the installation tests (docs.*): it installs the build tree, and a
# sanitizer build's library would need the sanitizers in the consumer too.
add_test(NAME docs.library_consumer
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/library_install_test.sh ${CMAKE_COMMAND}
          ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER})
set_tests_properties(docs.library_consumer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     RESOURCE_LOCK qmsop_build_tree)
