#!/bin/sh
# SPDX-License-Identifier: MIT
# The program starts without COIN-OR CLP and loads it from its module only
# when an exact cover needs the LP bound (src/cover/clp_module.h):
#   - the program needs none of CLP, CoinUtils, LAPACK, BLAS, gfortran;
#   - --version and a greedy run load no module; an exact cover that
#     searches loads qmsop-clp.so;
#   - a copy of the program without the module beside it gives the same
#     exact result (the subgradient bound) and loads no module.
# Usage: clp_module_test.sh QMSOP
set -u
program=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

needed=$(readelf -d "$program" | grep NEEDED)
for library in libClp libCoinUtils liblapack libblas libgfortran; do
    case $needed in *"$library"*) fail "the program needs $library at start: $needed" ;; esac
done

# A 7-variable function whose exact cover searches (24 products, proven).
line='f(a,b,c,d,e,f,g) = m(2,5,8,16,17,19,21,23,25,27,31,33,34,36,38,39,44,45,46,47,50,51,53,58,63,65,67,68,71,73,74,77,82,83,87,89,91,93,94,96,97,98,99,103,105,106,107,108,110,111,115,117,118,119,121,123) + d(12,14,42,49,62,69,75,78,81,84,122)'
loads() { # loads NAME ARGS...: the run's output; a note in $log of loaded modules
    LD_DEBUG=files "$@" 2>"$log.debug" <<END
$line
END
    grep -c 'qmsop-clp.so.*generating link map' "$log.debug" >"$log"
}
log=$(mktemp)
copy=$(mktemp -d)
trap 'rm -rf "$log" "$log.debug" "$copy"' EXIT

loads "$program" --version >/dev/null
[ "$(cat "$log")" = 0 ] || fail "--version loads the CLP module"
loads "$program" --result-only >/dev/null
[ "$(cat "$log")" = 0 ] || fail "a greedy cover loads the CLP module"
with=$(loads "$program" --exact --result-only)
[ "$(cat "$log")" != 0 ] || fail "the exact cover did not load the CLP module"
cp "$program" "$copy/qmsop"
without=$(loads "$copy/qmsop" --exact --result-only)
[ "$(cat "$log")" = 0 ] || fail "a program without its module loaded one"
[ "$with" = "$without" ] || fail "the exact result depends on the module: $with / $without"
case $with in *"minimum: 24 products"*"(proven)"*) ;; *) fail "unexpected result: $with" ;; esac

[ $status = 0 ] && echo "PASS: CLP is loaded by the exact cover only"
exit $status
