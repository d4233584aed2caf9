# SPDX-License-Identifier: MIT
# The library as others build on it: the public headers, the static library,
# a CMake package and a pkg-config file, all in the install component "dev"
# (the Debian package qmsop-dev; the program stays in qmsop).
#
#   cmake --install build --prefix DIR   DIR/include/qmsop/{run/run.h,run/options.h,cube/platype.h,api/minimize.h}
#                                        DIR/lib/ARCH/libqmsop.a
#                                        DIR/lib/ARCH/cmake/qmsop/qmsop{Config,ConfigVersion,Targets}.cmake
#                                        DIR/lib/ARCH/pkgconfig/qmsop.pc
#                                        DIR/share/doc/qmsop-dev/{copyright,changelog.gz}
#
#   find_package(qmsop 1.1 REQUIRED)          pkg-config --cflags --libs qmsop
#   target_link_libraries(app qmsop::qmsop)
#
# A consumer includes <qmsop/api/minimize.h> (or <qmsop/run/run.h>); the
# headers include each other as "run/options.h", so DIR/include/qmsop is on the
# include path as well. The library is static: what it links (COIN-OR CLP,
# when the build found it) is a dependency of the package, found again by the
# package's config file through pkg-config, and named in qmsop.pc's Requires.
include(CMakePackageConfigHelpers)

set_target_properties(qmsop_core PROPERTIES OUTPUT_NAME qmsop EXPORT_NAME qmsop
                                            POSITION_INDEPENDENT_CODE ON)
target_compile_features(qmsop_core PUBLIC cxx_std_20)
target_include_directories(qmsop_core PUBLIC
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/qmsop>)

set(QMSOP_PUBLIC_HEADERS run/run.h run/options.h cube/platype.h api/minimize.h)
foreach(header IN LISTS QMSOP_PUBLIC_HEADERS)
  cmake_path(GET header PARENT_PATH folder)
  install(FILES ${PROJECT_SOURCE_DIR}/src/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qmsop/${folder} COMPONENT dev)
endforeach()

# The library's directory is architecture-specific wherever the prefix
# (lib/x86_64-linux-gnu on Debian), as pkg-config and cross builds expect.
set(QMSOP_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT QMSOP_LIBDIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
  set(QMSOP_LIBDIR ${QMSOP_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
install(TARGETS qmsop_core EXPORT qmsopTargets ARCHIVE DESTINATION ${QMSOP_LIBDIR} COMPONENT dev)
set(QMSOP_CMAKE_DIR ${QMSOP_LIBDIR}/cmake/qmsop)
install(EXPORT qmsopTargets NAMESPACE qmsop:: DESTINATION ${QMSOP_CMAKE_DIR} COMPONENT dev)

# QMSOP_CLP_LIB_FOUND comes from cover.cmake: the package needs CLP exactly
# when the library was built with it.
if(QMSOP_CLP_LIB_FOUND)
  set(QMSOP_PACKAGE_NEEDS_CLP 1)
  set(QMSOP_PC_REQUIRES "Requires: clp")
else()
  set(QMSOP_PACKAGE_NEEDS_CLP 0)
  set(QMSOP_PC_REQUIRES "")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/qmsopConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/qmsopConfig.cmake
                              INSTALL_DESTINATION ${QMSOP_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qmsopConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qmsopConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/qmsopConfigVersion.cmake
        DESTINATION ${QMSOP_CMAKE_DIR} COMPONENT dev)

# qmsop.pc finds the prefix from its own place, so the tree can be moved
# (cmake --install --prefix DIR, a package's staging directory).
set(QMSOP_PC_DIR ${QMSOP_LIBDIR}/pkgconfig)
file(RELATIVE_PATH QMSOP_PC_TO_PREFIX /prefix/${QMSOP_PC_DIR} /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/qmsop.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qmsop.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qmsop.pc DESTINATION ${QMSOP_PC_DIR} COMPONENT dev)
