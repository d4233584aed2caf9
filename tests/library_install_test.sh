#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: library_install_test.sh CMAKE BUILD_DIR SOURCE_DIR CXX
#
# Installs the build into a temporary prefix with `cmake --install`, then
# builds the consumer project tests/consumer (a program outside the tree) twice
# against the installed library: once finding it with find_package(qmsop),
# once with pkg-config (qmsop.pc); each build must link and its program must
# print the expected minimisations. The pkg-config half is skipped when
# pkg-config is missing (under CI=true it fails).
set -eu
cmake=$1
build=$2
source=$3
cxx=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || {
    cat "$work/install.log"
    echo "FAIL: cmake --install did not succeed"
    exit 1
}

expected="f(a,b,c) = c
--1 c
minimum: 1 product, 1 literal (proven)
f(a,b) = a'b + ab'
minimum: 2 products, 4 literals (proven)"

# consume NAME CMAKE_ARGS...: configures, builds and runs the consumer.
consume() {
    name=$1
    shift
    if ! "$cmake" -S "$source/tests/consumer" -B "$work/$name" -DCMAKE_CXX_COMPILER="$cxx" "$@" \
        > "$work/$name.log" 2>&1 ||
        ! "$cmake" --build "$work/$name" >> "$work/$name.log" 2>&1; then
        cat "$work/$name.log"
        echo "FAIL: the consumer did not build with $name"
        exit 1
    fi
    got=$("$work/$name/consumer") || {
        echo "FAIL: the consumer built with $name exited with $?"
        exit 1
    }
    if [ "$got" != "$expected" ]; then
        echo "FAIL: the consumer built with $name printed:"
        echo "$got"
        echo "expected:"
        echo "$expected"
        exit 1
    fi
    echo "$name: built, linked and ran"
}

consume find_package -DCMAKE_PREFIX_PATH="$prefix"

if ! command -v pkg-config > /dev/null 2>&1; then
    echo "pkg-config is not installed: the pkg-config consumer is skipped"
    [ "${CI:-}" != true ] || { echo "CI=true: a missing tool fails"; exit 1; }
    exit 77
fi
pc=$(find "$prefix" -name qmsop.pc)
PKG_CONFIG_PATH=$(dirname "$pc")
export PKG_CONFIG_PATH
consume pkg-config -DQMSOP_CONSUMER_PKGCONFIG=ON
