#!/bin/sh
# SPDX-License-Identifier: MIT
# Usage: run_pytest.sh PYTHON TEST_DIR
# Runs pytest over TEST_DIR with PYTHON; skipped (exit 77) when pytest is not
# installed (apt-get install python3-pytest), failed instead under CI=true.
set -eu
python=$1
tests=$2
if ! "$python" -c 'import pytest' > /dev/null 2>&1; then
    echo "pytest is not installed for $python (apt-get install python3-pytest): skipped"
    [ "${CI:-}" != true ] || { echo "CI=true: a missing tool fails"; exit 1; }
    exit 77
fi
exec "$python" -m pytest -q -p no:cacheprovider "$tests"
