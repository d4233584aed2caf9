#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the "kmap" member of the JSON trace (--kmap --format=json).

    check_kmap_json.py QMSOP SCHEMA

Runs QMSOP on seeded random functions of 2 to 6 variables with don't-cares
and checks every document against SCHEMA (python3-jsonschema's Draft
2020-12 validator) and against its own function: every point is one cell,
each cell's value is the function's, neighbouring cells (wrapping at the
edges) differ in one bit, and each loop's cells are exactly the points of
its cube, which is one of the result's cubes.

Exit status 0 when all hold, 1 on a failure, 77 (skipped) when
python3-jsonschema is not installed (a failure under CI=true).
"""
import json
import os
import random
import subprocess
import sys


def skip(message):
    print(f"{message}: skipped")
    if os.environ.get("CI") == "true":
        print("CI=true: a check whose tool is missing fails instead of skipping")
        return 1
    return 77


def cube_points(cube):
    n = len(cube)
    return [p for p in range(1 << n)
            if all(c == "-" or int(c) == (p >> (n - 1 - v)) & 1 for v, c in enumerate(cube))]


def check(doc):
    func = doc["function"]
    n = len(func["variables"])
    kmap = doc["kmap"]
    cells = kmap["cells"]
    assert sorted(c["number"] for c in cells) == list(range(1 << n)), "every point once"
    for cell in cells:
        p = cell["number"]
        want = "1" if p in func["minterms"] else "-" if p in func["dontCares"] else "0"
        assert cell["value"] == want, f"cell {p}"
    at = {(c["map"], c["row"], c["column"]): c["number"] for c in cells}
    rows = 1 + max(c["row"] for c in cells)
    columns = 1 + max(c["column"] for c in cells)
    for (m, r, c), p in at.items():
        for q in (at[(m, (r + 1) % rows, c)], at[(m, r, (c + 1) % columns)]):
            assert bin(p ^ q).count("1") == 1, f"neighbours {p} and {q}"
    assert [loop["cube"] for loop in kmap["loops"]] == doc["result"]["cubes"]
    for loop in kmap["loops"]:
        assert loop["cells"] == cube_points(loop["cube"]), loop["product"]


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    try:
        import jsonschema
    except ImportError:
        return skip("python3-jsonschema is not installed")
    program, schema_path = sys.argv[1:]
    with open(schema_path, encoding="utf-8") as f:
        validator = jsonschema.Draft202012Validator(json.load(f))
    rng = random.Random(19)
    lines = []
    for n in range(2, 7):
        for _ in range(20):
            points = list(range(1 << n))
            rng.shuffle(points)
            ones = sorted(points[: len(points) // 2])
            dcs = sorted(points[len(points) // 2 : len(points) // 2 + len(points) // 8])
            names = ",".join("abcdef"[:n])
            lines.append(f"f({names}) = m({','.join(map(str, ones))}) + d({','.join(map(str, dcs))})")
    out = subprocess.run([program, "--all", "--format=json", "--kmap"],
                         input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    docs = [json.loads(line) for line in out.stdout.splitlines()]
    assert len(docs) == len(lines)
    for doc in docs:
        validator.validate(doc)
        check(doc)
    print(f"kmap: {len(docs)} documents checked against {schema_path} and their functions")
    return 0


if __name__ == "__main__":
    sys.exit(main())
