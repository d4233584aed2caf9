#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks the typeset formats with outside tools.

    check_typeset.py latex QMSOP GOLDEN_DIR
    check_typeset.py markdown QMSOP

latex     the result lines of the functions below (--latex-complement both
          ways, --pos, --exact, random functions) say, in the text's notation,
          what the JSON trace's result says; every NAME.tex of GOLDEN_DIR (tests/golden-typeset, byte for byte
          what qmsop::Run writes) compiles with pdflatex inside a bare
          article, without an error or a missing glyph; and the LaTeX that
          QMSOP writes for the README's example, f(a,b,c) = m(1,3,5,7) + d(0),
          compiles to a PDF of exactly one page, no line overfull.
markdown  QMSOP writes --format=markdown and --format=json for a set of
          functions (the README's example, don't-cares, --pos, --exact,
          --all, seeded random functions); the Markdown is rendered by
          GitHub's own parser, cmark-gfm (python3-cmarkgfm), and every table
          cell is compared with the JSON trace of the same run: each
          tabulation table with its column (group, minterms, differences,
          cube, combined or PI number), the chart with the trace's rows,
          products and chosen rows, and the result line.

Exit status 0 when all hold, 1 on a failure, 77 (skipped) when pdflatex or
cmarkgfm is not installed; under CI=true a missing tool fails instead.
"""

import html.parser
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
README_EXAMPLE = "f(a,b,c) = m(1,3,5,7) + d(0)\n"
CHECK = "\u2713"


def skip(message):
    """Skips the check for want of a tool, or fails it under CI=true, where
    every tool must be there."""
    print(f"{message}: skipped")
    if os.environ.get("CI") == "true":
        print("CI=true: a check whose tool is missing fails instead of skipping")
        return 1
    return SKIP


def fail(message):
    print("FAIL: " + message)
    return 1


def run(qmsop, text, *args):
    done = subprocess.run([qmsop, *args], input=text.encode(), capture_output=True, check=False)
    return done.stdout.decode()


# ---------------------------------------------------------------- LaTeX

# Uncompressed objects, so that the page count can be read from the file.
WRAPPER = r"""\pdfcompresslevel=0
\pdfobjcompresslevel=0
\documentclass{article}
\begin{document}
\input{fragment}
\end{document}
"""


def compile_latex(pdflatex, fragment, work):
    """Compiles `fragment` in a bare article; (pages, log, error) with
    error None on success."""
    (work / "fragment.tex").write_text(fragment, encoding="utf-8")
    (work / "doc.tex").write_text(WRAPPER, encoding="utf-8")
    done = subprocess.run(
        [pdflatex, "-interaction=nonstopmode", "-halt-on-error", "doc.tex"],
        cwd=work,
        capture_output=True,
        check=False,
    )
    log = (work / "doc.log").read_text(encoding="latin-1") if (work / "doc.log").exists() else ""
    if done.returncode != 0:
        errors = [line for line in log.splitlines() if line.startswith("!")]
        return 0, log, f"pdflatex exit {done.returncode}: {errors[:3]}"
    if "Missing character" in log:
        return 0, log, "a missing glyph"
    pdf = (work / "doc.pdf").read_bytes()
    counts = re.findall(rb"/Type\s*/Pages\b[^>]*?/Count\s+(\d+)", pdf, re.S)
    counts += re.findall(rb"/Count\s+(\d+)[^>]*?/Type\s*/Pages\b", pdf, re.S)
    if not counts:
        return 0, log, "no page tree in the PDF"
    return max(int(c) for c in counts), log, None


def latex_result_as_text(fragment):
    """The result lines of a fragment in the text's notation: \\overline{x}
    as x', the thin spaces dropped."""
    lines = []
    for line in fragment.splitlines():
        math = re.fullmatch(r"\\noindent\$(.*)\$\\par", line)
        if math:
            text = re.sub(r"\\overline\{([^{}]*)\}", r"\1'", math.group(1))
            lines.append(text.replace("\\,", ""))
    return lines


def check_latex_results(qmsop):
    """The result lines of random functions, in both complement styles, sum
    and product, against the JSON trace's result line (a constant as 0 or 1)."""
    failures = 0
    for name, text, args in markdown_cases():
        docs = [json.loads(line) for line in run(qmsop, text, "--format=json", *args).splitlines()]
        wanted = [expected_result(doc).removeprefix("Result: ") for doc in docs]
        for style in ("overline", "prime"):
            fragment = run(qmsop, text, "--format=latex", f"--latex-complement={style}", "-r", *args)
            got = latex_result_as_text(fragment)
            if got != wanted:
                failures += fail(f"{name} ({style}): the LaTeX results {got} != {wanted}")
    if not failures:
        print("ok: the LaTeX result lines say what the JSON trace says")
    return failures


def check_latex(qmsop, golden_dir):
    failures = check_latex_results(qmsop)
    pdflatex = shutil.which("pdflatex")
    if pdflatex is None:
        return 1 if failures else skip("pdflatex is not installed (apt-get install texlive-latex-base)")
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        for tex in sorted(Path(golden_dir).glob("*.tex")):
            pages, _, error = compile_latex(pdflatex, tex.read_text(encoding="utf-8"), work)
            if error:
                failures += fail(f"{tex.name}: {error}")
            else:
                print(f"ok: {tex.name} compiles ({pages} page{'s' if pages != 1 else ''})")
        fragment = run(qmsop, README_EXAMPLE, "--format=latex")
        pages, log, error = compile_latex(pdflatex, fragment, work)
        if error:
            failures += fail(f"the README example: {error}")
        elif pages != 1:
            failures += fail(f"the README example gives {pages} pages, not one")
        elif "Overfull" in log:
            failures += fail("the README example overfills a line")
        else:
            print("ok: the README example compiles to one page")
    return 1 if failures else 0


# ------------------------------------------------------------- Markdown


class Tables(html.parser.HTMLParser):
    """The tables of an HTML document as lists of rows of cell texts, and the
    text of each paragraph."""

    def __init__(self):
        super().__init__()
        self.tables = []
        self.paragraphs = []
        self.cell = None
        self.paragraph = None

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.tables[-1].append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "p":
            self.paragraph = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.tables[-1][-1].append(self.cell.strip())
            self.cell = None
        elif tag == "p":
            self.paragraphs.append(self.paragraph.strip())
            self.paragraph = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data
        if self.paragraph is not None:
            self.paragraph += data


def numbers(values):
    return ",".join(str(v) for v in values)


def expected_tables(doc):
    """The tables that the Markdown of one trace document must render."""
    tables = []
    for c, column in enumerate(doc["tabulation"]["columns"]):
        rows = []
        for g, group in enumerate(column["groups"]):
            for implicant in group["implicants"]:
                mark = CHECK if implicant["combined"] else ""
                if implicant["pi"] is not None:
                    mark = f"PI {implicant['pi']}"
                rows.append(
                    [
                        str(g),
                        numbers(implicant["minterms"]),
                        numbers(implicant["differences"] or []),
                        implicant["cube"],
                        mark,
                    ]
                )
        if rows:
            tables.append([["Group", "Minterms", "Differences", "Cube", "Mark"], *rows])
    chart = doc["chart"]
    if not doc["primeImplicants"]:
        return tables
    header = ["Chosen", "PI", "Product", *[str(m) for m in chart["columns"]]]
    rows = [header]
    chosen = set(doc["chosen"])
    for i, covered in enumerate(chart["rows"]):
        product = doc["primeImplicants"][i]["product"] or "1"
        cells = ["X" if j in covered else "" for j in range(len(chart["columns"]))]
        rows.append([CHECK if i + 1 in chosen else "", str(i + 1), product, *cells])
    tables.append(rows)
    return tables


def expected_result(doc):
    """The result paragraph: the text result line, a constant as 0 or 1."""
    text = doc["result"]["text"]
    if doc["result"]["constant"] is not None:
        text = text.rstrip() + " " + str(doc["result"]["constant"])
    return "Result: " + text


def markdown_cases():
    cases = [
        ("README example", README_EXAMPLE, []),
        ("four variables, exact", "f(a,b,c,d) = m(0,1,2,5,6,7,8,9,10,14)\n", ["--exact"]),
        ("don't-cares", "f(w,x,y,z) = m(2,3,7,9,11,13) + d(1,10,15)\n", []),
        ("product of sums", "f(a,b,c) = m(0,1,2,5) + d(6,7)\n", ["--pos"]),
        ("product of sums, exact", "f(a,b,c,d) = m(0,1,2,5,8,9,10) + d(15)\n", ["--pos", "-x"]),
        ("constants", "f(a,b) = m()\nf(a) = m(0,1)\n", ["--all"]),
    ]
    rng = random.Random(20)
    for k in range(12):
        n = rng.randint(2, 6)
        points = list(range(1 << n))
        rng.shuffle(points)
        on = sorted(points[: rng.randint(1, len(points) // 2)])
        dc = sorted(points[len(on) : len(on) + rng.randint(0, 3)])
        names = ",".join("abcdef"[:n])
        line = f"f({names}) = m({numbers(on)}) + d({numbers(dc)})\n"
        cases.append((f"random {k}: {line.strip()}", line, ["--exact"] if k % 3 == 0 else []))
    return cases


def check_markdown(qmsop):
    try:
        import cmarkgfm  # noqa: PLC0415 (a tool that may be missing)
    except ImportError:
        return skip("cmarkgfm is not installed (apt-get install python3-cmarkgfm)")
    failures = 0
    for name, text, args in markdown_cases():
        markdown = run(qmsop, text, "--format=markdown", *args)
        docs = [json.loads(line) for line in run(qmsop, text, "--format=json", *args).splitlines()]
        page = Tables()
        page.feed(cmarkgfm.github_flavored_markdown_to_html(markdown))
        expected = [table for doc in docs for table in expected_tables(doc)]
        if page.tables != expected:
            failures += fail(f"{name}: the tables differ\n{page.tables}\n{expected}")
            continue
        results = [p for p in page.paragraphs if p.startswith("Result: ")]
        wanted = [expected_result(doc) for doc in docs]
        if "--pos" in args:
            # "Result: f'(a,b,c) = bc + ac', so f(a,b,c) = (b' + c')(a' + c)"
            results = ["Result: " + r.split(", so ", 1)[1] for r in results]
        if results != wanted:
            failures += fail(f"{name}: the result lines differ: {results} != {wanted}")
            continue
        print(f"ok: {name}: {len(expected)} tables")
    return 1 if failures else 0


def main(argv):
    if len(argv) == 4 and argv[1] == "latex":
        return check_latex(argv[2], argv[3])
    if len(argv) == 3 and argv[1] == "markdown":
        return check_markdown(argv[2])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
