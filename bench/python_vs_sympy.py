#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Side by side: the Python module qmsop and SymPy's SOPform on one random
9-variable function (a benchmark, not a test).

    cmake --preset release && cmake --build --preset release --target qmsop_python
    PYTHONPATH=build/python /usr/bin/python3 bench/python_vs_sympy.py [--seed N] [--vars N]

The function: every point is a minterm with probability 0.5, a don't-care
with probability 0.1 (seeded). qmsop.minimize is timed over many calls (the
median of per-call times, greedy and exact=True); SOPform once, as it takes
seconds to minutes. Also times one call on a 6-variable function, the figure
that a script calling the module once per function pays. Prints one table in
Markdown and the ratio; the covers are checked equal on every care point.
"""

import argparse
import random
import statistics
import time

import qmsop
from sympy import Or, symbols
from sympy.logic import SOPform


def random_function(seed, n):
    rng = random.Random(seed)
    on, dc = [], []
    for point in range(1 << n):
        draw = rng.random()
        if draw < 0.5:
            on.append(point)
        elif draw < 0.6:
            dc.append(point)
    return on, dc


def per_call(call, calls):
    """The median and the least time of one call, in seconds."""
    times = []
    for _ in range(calls):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times), min(times)


def holds(cube, point):
    n = len(cube)
    return all(c == "-" or int(c) == (point >> (n - 1 - v)) & 1 for v, c in enumerate(cube))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=9)
    parser.add_argument("--vars", type=int, default=9)
    args = parser.parse_args()
    n = args.vars
    on, dc = random_function(args.seed, n)
    names = ["x%d" % v for v in range(n)]

    greedy = per_call(lambda: qmsop.minimize(on, dc, names=names), 200)
    exact = per_call(lambda: qmsop.minimize(on, dc, names=names, exact=True), 50)
    ours = qmsop.minimize(on, dc, names=names, exact=True)

    variables = symbols(names)
    start = time.perf_counter()
    theirs = SOPform(variables, on, dc)
    sympy_seconds = time.perf_counter() - start
    their_products = len(theirs.args) if isinstance(theirs, Or) else 1

    for point in range(1 << n):
        if point in dc:
            continue
        values = {s: bool((point >> (n - 1 - v)) & 1) for v, s in enumerate(variables)}
        assert any(holds(c, point) for c in ours.cubes) == bool(theirs.subs(values))

    on6, dc6 = random_function(args.seed, 6)
    small = per_call(lambda: qmsop.minimize(on6, dc6), 2000)

    print("%d variables, seed %d: %d minterms, %d don't-cares" % (n, args.seed, len(on), len(dc)))
    print()
    print("| call | median per call | least | products |")
    print("|---|---|---|---|")
    print("| qmsop.minimize | %.1f µs | %.1f µs | %d |" % (greedy[0] * 1e6, greedy[1] * 1e6,
                                                         len(qmsop.minimize(on, dc).products)))
    print("| qmsop.minimize(exact=True) | %.1f µs | %.1f µs | %d (%s) |" %
          (exact[0] * 1e6, exact[1] * 1e6, len(ours.products), ours.certificate.text))
    print("| sympy SOPform (one call) | %.2f s | | %d |" % (sympy_seconds, their_products))
    print("| qmsop.minimize, 6 variables | %.1f µs | %.1f µs | |" % (small[0] * 1e6,
                                                                  small[1] * 1e6))
    print()
    print("SOPform / qmsop.minimize: %.0f× (greedy), %.0f× (exact=True)" %
          (sympy_seconds / greedy[0], sympy_seconds / exact[0]))


if __name__ == "__main__":
    main()
