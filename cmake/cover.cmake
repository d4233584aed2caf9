# SPDX-License-Identifier: MIT
# The exact cover's LP bound: COIN-OR CLP (Debian: coinor-libclp-dev) when
# pkg-config finds it; without it, the cover falls back to its own
# subgradient bound (same results, slower proofs). QMSOP_CLP=OFF forces the
# fallback, e.g. for a build without the library.
#
# The library (libqmsop.a, the Python module, the tests) links CLP. The
# program does not: with QMSOP_CLP_MODULE it loads CLP from the module
# qmsop-clp.so only when an exact cover asks for the LP bound
# (src/cover/clp_module.h), so a start does not map and relocate CLP,
# CoinUtils, LAPACK, BLAS and gfortran. qmsop_use_clp_module(qmsop) sets this
# up once the program's target exists.
option(QMSOP_CLP "Use COIN-OR CLP for the exact cover's LP bound when found" ON)
option(QMSOP_CLP_MODULE "The program loads CLP from a module when an exact cover needs it" ON)
if(QMSOP_CLP)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(QMSOP_CLP_LIB QUIET IMPORTED_TARGET clp)
  endif()
  if(QMSOP_CLP_LIB_FOUND)
    target_link_libraries(qmsop_core PRIVATE PkgConfig::QMSOP_CLP_LIB)
    target_compile_definitions(qmsop_core PRIVATE QMSOP_HAVE_CLP)
    message(STATUS "Exact cover: LP bound by COIN-OR CLP ${QMSOP_CLP_LIB_VERSION}")
  else()
    message(STATUS "Exact cover: COIN-OR CLP not found (coinor-libclp-dev); subgradient bound")
  endif()
endif()

# The module qmsop-clp.so beside the program in the build tree, installed in
# LIBDIR/qmsop with the program; `program` gets the loader in place of the
# library's bound_clp.cpp. Its own object defines MakeLinearProgramBound, so
# the linker takes nothing from bound_clp.o in libqmsop.a, and --as-needed
# drops the CLP libraries that the library's link interface still names
# (tests/CMakeLists.txt checks the program needs no CLP).
function(qmsop_use_clp_module program)
  if(NOT QMSOP_CLP_LIB_FOUND OR NOT QMSOP_CLP_MODULE)
    return()
  endif()
  add_library(qmsop_clp MODULE src/cover/clp_module.cpp src/cover/bound_clp.cpp src/cover/zero_half.cpp
                               src/cover/deadline.cpp)
  target_include_directories(qmsop_clp PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(qmsop_clp PRIVATE QMSOP_HAVE_CLP)
  target_compile_options(qmsop_clp PRIVATE -Wall -Wextra -Wpedantic)
  target_link_libraries(qmsop_clp PRIVATE PkgConfig::QMSOP_CLP_LIB)
  set_target_properties(qmsop_clp PROPERTIES
    PREFIX "" OUTPUT_NAME qmsop-clp
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(module_dir ${QMSOP_LIBDIR}/qmsop)
  install(TARGETS qmsop_clp LIBRARY DESTINATION ${module_dir} COMPONENT program)
  # The module's folder relative to the program's, as the program looks for it.
  file(RELATIVE_PATH module_from_program /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${module_dir})
  target_sources(${program} PRIVATE src/cover/clp_loader.cpp)
  target_compile_definitions(${program} PRIVATE QMSOP_CLP_MODULE_DIR="${module_from_program}")
  target_link_options(${program} PRIVATE LINKER:--as-needed)
  add_dependencies(${program} qmsop_clp)
endfunction()
