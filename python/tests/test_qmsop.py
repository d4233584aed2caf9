# SPDX-License-Identifier: MIT
"""The Python module qmsop against the program (QMSOP_BINARY) and SymPy.

Random functions are minimised through the module and through the program;
the result lines, certificates, PLA outputs and JSON traces must be the
same. Against SymPy's SOPform: equivalent covers on every care point, and
with exact=True never more products than SymPy. The SymPy tests skip when
SymPy is missing (python3-sympy); under CI=true they fail instead.
"""
import concurrent.futures
import json
import os
import random
import subprocess
import sys
import threading

import pytest

import qmsop

QMSOP = os.environ.get("QMSOP_BINARY", "qmsop")


def run_cli(args, text):
    done = subprocess.run([QMSOP, *args], input=text, capture_output=True, text=True,
                          check=False)
    return done.stdout


def random_function(rng, n):
    """A random function of n variables: (minterms, don't-cares, off-set)."""
    on, dc, off = [], [], []
    for point in range(1 << n):
        [on, dc, off][rng.randrange(3)].append(point)
    return on, dc, off


def function_line(names, on, dc):
    return "f({}) = m({}) + d({})\n".format(",".join(names), ",".join(map(str, on)),
                                           ",".join(map(str, dc)))


def holds(cube, point):
    n = len(cube)
    return all(c == "-" or int(c) == (point >> (n - 1 - v)) & 1 for v, c in enumerate(cube))


@pytest.mark.parametrize("exact", [False, True])
def test_results_and_certificates_match_the_program(exact):
    rng = random.Random(21 + exact)
    lines, expected = [], []
    for _ in range(200):
        n = rng.randrange(1, 9)
        names = ["v%d" % v for v in range(n)]
        on, dc, off = random_function(rng, n)
        result = qmsop.minimize(on, dc, names=names, exact=exact)
        lines.append(function_line(names, on, dc))
        expected.append(result.result)
        if exact:
            expected.append(result.certificate.text)
            assert result.certificate.products == len(result.products)
        else:
            assert result.certificate is None
        for point in on:
            assert any(holds(c, point) for c in result.cubes)
        for point in off:
            assert not any(holds(c, point) for c in result.prime_cubes)
    args = ["--all", "--result-only"] + (["--exact"] if exact else [])
    assert run_cli(args, "".join(lines)).splitlines() == expected


def test_products_cubes_and_prime_implicants():
    result = qmsop.minimize([0, 1, 2, 5], [6, 7], names=["a", "b", "c"], exact=True)
    assert result.result == "f(a,b,c) = a'c' + b'c"
    assert result.products == ["a'c'", "b'c"]
    assert result.cubes == ["0-0", "-01"]
    assert result.prime_cubes == ["0-0", "00-", "-01", "-10", "1-1", "11-"]
    assert result.prime_implicants[1] == "a'b'"
    assert result.names == ["a", "b", "c"]
    assert (result.certificate.products, result.certificate.literals) == (2, 4)
    assert result.certificate.proven and not result.certificate.time_limit_reached
    # Default names: as many as the largest number needs.
    assert str(qmsop.minimize([1, 3, 5, 7], [0])) == "f(a,b,c) = c"


def test_pla_and_trace_match_the_program():
    pla = ".i 3\n.o 2\n.ilb x y z\n.ob s t\n001 10\n011 11\n111 01\n1-0 10\n.e\n"
    outputs = qmsop.minimize_pla(pla)
    assert [o.name for o in outputs] == ["s", "t"]
    assert [o.result for o in outputs] == run_cli(["--input=pla", "-r"], pla).splitlines()
    traces = run_cli(["--input=pla", "--format=json"], pla).splitlines()
    assert qmsop.trace_text(pla, pla=True) == [json.loads(t) for t in traces]
    line = "f(a,b,c,d) = m(0,2,5,7,8,10,13,15) + d(1)\n"
    traced = qmsop.trace([0, 2, 5, 7, 8, 10, 13, 15], [1], exact=True)
    assert traced == json.loads(run_cli(["--format=json", "--exact"], line))
    assert qmsop.trace_text(line) == json.loads(run_cli(["--format=json"], line))


def test_refusals_raise_value_error():
    with pytest.raises(ValueError, match="input refused"):
        qmsop.minimize([1], names=["a b"])
    with pytest.raises(ValueError, match="input refused"):
        qmsop.minimize_pla(".i 2\n.o 1\n0x 1\n.e\n")
    with pytest.raises(TypeError):
        qmsop.minimize([-1])


def test_threads_minimise_side_by_side():
    rng = random.Random(7)
    functions = [random_function(rng, 7)[:2] for _ in range(16)]
    alone = [qmsop.minimize(on, dc, exact=True).result for on, dc in functions]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda f: qmsop.minimize(*f, exact=True).result, functions))
    assert together == alone


def test_the_gil_is_released_while_it_minimises():
    # With a switch interval of an hour no thread is made to give up the GIL:
    # the main thread runs again during the worker's call only if the call
    # releases it. The call lasts half a second (its time limit), far longer
    # than a thread takes to wake up.
    rng = random.Random(5)
    on = [p for p in range(1 << 11) if rng.random() < 0.5]
    started = threading.Event()
    done = []

    def work():
        started.set()
        qmsop.minimize(on, exact=True, time_limit=0.5)
        done.append(True)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(3600)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        started.wait()
        during_the_call = not done
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert during_the_call


def sympy_or_skip():
    try:
        import sympy  # pylint: disable=import-outside-toplevel
    except ImportError:
        if os.environ.get("CI") == "true":
            pytest.fail("CI=true: SymPy (python3-sympy) is missing")
        pytest.skip("SymPy is not installed (apt-get install python3-sympy)")
    return sympy


def test_covers_equal_sympy_and_exact_never_has_more_products():
    sympy = sympy_or_skip()
    rng = random.Random(16134)
    for _ in range(40):
        n = rng.randrange(2, 7)
        on, dc, off = random_function(rng, n)
        names = ["x%d" % v for v in range(n)]
        symbols = sympy.symbols(names)
        theirs = sympy.SOPform(symbols, on, dc)
        ours = qmsop.minimize(on, dc, names=names, exact=True)
        for point in on + off:
            values = {s: bool((point >> (n - 1 - v)) & 1) for v, s in enumerate(symbols)}
            mine = any(holds(c, point) for c in ours.cubes)
            assert mine == bool(theirs.subs(values)), (on, dc, point)
            assert mine == (point in on)
        if theirs in (sympy.true, sympy.false):
            their_products = 1 if theirs == sympy.true else 0
        elif isinstance(theirs, sympy.Or):
            their_products = len(theirs.args)
        else:
            their_products = 1
        assert len(ours.products) <= their_products, (on, dc, theirs, ours.products)
