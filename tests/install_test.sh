#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR
#
# Installs the build into a temporary prefix with `cmake --install`, checks
# that exactly the program, its manual page, the documentation, the
# trace's JSON Schema, the program's CLP module (when built) and the library
# (headers, libqmsop.a, its CMake package and qmsop.pc, its copyright and
# changelog) were installed (in the default
# GNU directories: bin, share/man, share/doc/qmsop, share/qmsop, include/qmsop,
# lib, share/doc/qmsop-dev), and runs the installed program on
# the example sessions of README.md.
set -eu
cmake=$1
build=$2
source=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || {
    cat "$prefix.log"
    rm -f "$prefix.log"
    echo "FAIL: cmake --install did not succeed"
    exit 1
}
rm -f "$prefix.log"

# The library's directory (lib, or lib/MULTIARCH) is written LIBDIR, the
# build type in the name of the CMake package's targets file CONFIG.
installed=$(cd "$prefix" && find . -type f |
    sed -e 's#^\./lib\(/[^/]*-linux-[^/]*\)\{0,1\}/#./LIBDIR/#' \
        -e 's#/qmsopTargets-[a-z]*\.cmake$#/qmsopTargets-CONFIG.cmake#' | sort)
# With CLP, the module the program loads it from (cmake/cover.cmake).
module=
if [ -f "$build/qmsop-clp.so" ]; then
    module="./LIBDIR/qmsop/qmsop-clp.so
"
fi
expected="./LIBDIR/cmake/qmsop/qmsopConfig.cmake
./LIBDIR/cmake/qmsop/qmsopConfigVersion.cmake
./LIBDIR/cmake/qmsop/qmsopTargets-CONFIG.cmake
./LIBDIR/cmake/qmsop/qmsopTargets.cmake
./LIBDIR/libqmsop.a
./LIBDIR/pkgconfig/qmsop.pc
$module./bin/qmsop
./include/qmsop/api/minimize.h
./include/qmsop/cube/platype.h
./include/qmsop/run/options.h
./include/qmsop/run/run.h
./share/doc/qmsop-dev/changelog.gz
./share/doc/qmsop-dev/copyright
./share/doc/qmsop/README.md
./share/doc/qmsop/changelog.gz
./share/doc/qmsop/copyright
./share/man/man1/qmsop.1.gz
./share/qmsop/qmsop-trace.schema.json"
if [ "$installed" != "$expected" ]; then
    echo "FAIL: installed files differ"
    echo "expected:"
    echo "$expected"
    echo "installed:"
    echo "$installed"
    exit 1
fi
if [ ! -x "$prefix/bin/qmsop" ]; then
    echo "FAIL: $prefix/bin/qmsop is not executable"
    exit 1
fi
# The installed page is the page of the source tree.
if ! gzip -dc "$prefix/share/man/man1/qmsop.1.gz" | cmp -s - "$source/man/qmsop.1"; then
    echo "FAIL: the installed manual page is not man/qmsop.1"
    exit 1
fi

sh "$source/tests/doc_examples_test.sh" "$prefix/bin/qmsop" "$source/README.md"
