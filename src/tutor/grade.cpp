// SPDX-License-Identifier: MIT
#include "tutor/grade.h"

#include <algorithm>
#include <ostream>

namespace qmsop {

namespace {

// The first point of `cube` that is a 0 of the function; nullopt when none.
std::optional<std::uint32_t> FirstZero(const Cube& cube, const std::vector<PointValue>& points)
{
    // PointsOf is ascending, so the point reported is the smallest point of the cube where the
    // function is 0; don't-care points are passed over.
    for (const std::uint32_t p : PointsOf(cube)) {
        if (points[p] == PointValue::kZero) {
            return p;
        }
    }
    return std::nullopt;
}

// The first variable whose literal `cube` can lose and stay an implicant.
std::optional<std::uint32_t> Droppable(const Cube& cube, const std::vector<PointValue>& points)
{
    // Variables are tried in name order, and the first literal whose removal still avoids every 0
    // is returned. Each test widens a copy of the cube, so the caller's cube is left unchanged.
    for (std::uint32_t v = 0; v < cube.numVars(); ++v) {
        if (cube[v] == Literal::kFree) {
            continue;
        }
        std::vector<Literal> wider = cube.Literals();
        wider[v] = Literal::kFree;
        if (!FirstZero(Cube(std::move(wider)), points)) {
            return v;
        }
    }
    return std::nullopt;
}

// "5 (101)": a point and its bits, the first name's bit first.
std::string PointText(std::uint32_t point, std::uint32_t n)
{
    std::string text = std::to_string(point) + " (";
    for (std::uint32_t v = 0; v < n; ++v) {
        // Bit n - 1 - v belongs to variable v. Point 5 with n = 3 prints as 101.
        text += ((point >> (n - 1 - v)) & 1u) != 0 ? '1' : '0';
    }
    return text + ")";
}

std::string TermText(const AnswerTerm& term, const std::vector<std::string>& names)
{
    // An empty term is the written constant 0; every other term is printed as its product.
    return term.empty ? "0" : ProductText(term.cube, names);
}

std::string Plural(std::uint64_t count, const std::string& word)
{
    // The count 1 keeps the singular, "1 product"; every other count, including 0, adds an s.
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// "2 products, 3 literals".
std::string Size(std::uint64_t products, std::uint64_t literals)
{
    return Plural(products, "product") + ", " + Plural(literals, "literal");
}

}  // namespace

Grade GradeAnswer(const TutorFunction& func, const std::vector<AnswerTerm>& terms,
                  const ExactCoverResult& minimum)
{
    // Points is indexed by point number, which lets the cover counts below share the same indices.
    const std::vector<PointValue> points = func.Points();
    Grade grade;
    grade.minProducts = minimum.products;
    grade.minLiterals = minimum.literals;
    grade.proven = minimum.proven;
    // An answer of nothing but 0 has no products: the function 0, written.
    const bool zero =
        std::all_of(terms.begin(), terms.end(), [](const AnswerTerm& term) { return term.empty; });
    // all_of is true for an empty list, so an answer with no terms also counts as 0 products. A
    // single non-empty term makes every term count, empty ones included.
    grade.products = zero ? 0 : static_cast<std::uint32_t>(terms.size());
    // How many terms cover each point.
    std::vector<std::uint32_t> cover(points.size(), 0);
    for (const AnswerTerm& term : terms) {
        grade.literals += term.cube.NumLiterals();
        if (term.empty) {
            continue;
        }
        // cover[p] counts the non-empty terms that contain p; the redundancy test below reads it.
        for (const std::uint32_t p : PointsOf(term.cube)) {
            ++cover[p];
        }
    }
    // Points are compared in ascending order and don't-cares are skipped, so the difference
    // reported is the smallest point where the answer disagrees. If the function is 1 at 4 and no
    // term covers 4, then difference = 4 and functionIsOne = true.
    for (std::uint32_t p = 0; p < points.size(); ++p) {
        if (points[p] != PointValue::kDontCare &&
            (points[p] == PointValue::kOne) != (cover[p] > 0)) {
            grade.equivalent = false;
            grade.difference = p;
            grade.functionIsOne = points[p] == PointValue::kOne;
            break;
        }
    }
    for (std::size_t t = 0; t < terms.size(); ++t) {
        const AnswerTerm& term = terms[t];
        // An empty term next to real products adds nothing, so it is listed as redundant. In an
        // answer made only of 0s it is the whole answer and is not listed.
        if (term.empty) {
            if (!zero) {
                grade.redundant.push_back(t);
            }
            continue;
        }
        // The prime test runs only on terms that are implicants, so a term lands in at most one of
        // notImplicants and notPrime. The redundancy test below runs either way.
        if (const std::optional<std::uint32_t> zero = FirstZero(term.cube, points)) {
            grade.notImplicants.emplace_back(t, *zero);
        } else if (const std::optional<std::uint32_t> v = Droppable(term.cube, points)) {
            grade.notPrime.emplace_back(t, *v);
        }
        const std::vector<std::uint32_t> own = PointsOf(term.cube);
        // A term is needed when it holds a 1 of the function that no other term covers (cover ==
        // 1). Two identical terms both see cover == 2 on their shared points, so each is listed as
        // redundant.
        const bool needed = std::any_of(own.begin(), own.end(), [&](std::uint32_t p) {
            return points[p] == PointValue::kOne && cover[p] == 1;
        });
        if (!needed) {
            grade.redundant.push_back(t);
        }
    }
    // An essential prime counts as used only when a non-empty term equals its cube exactly. A term
    // that covers the prime's points as part of a larger cube still leaves it listed as missing.
    for (const std::uint32_t row : EssentialRows(func.Problem())) {
        const bool used = std::any_of(terms.begin(), terms.end(), [&](const AnswerTerm& term) {
            return !term.empty && term.cube == func.primes[row];
        });
        if (!used) {
            grade.missing.push_back(row);
        }
    }
    // Fewer products wins outright; with equal products, the literals must be no more than the
    // minimum. Against a minimum of 2 products and 3 literals, 2 and 3 is minimal while 2 and 4 is
    // not.
    grade.minimal = grade.equivalent &&
                    (grade.products < grade.minProducts ||
                     (grade.products == grade.minProducts && grade.literals <= grade.minLiterals));
    return grade;
}

void WriteGrade(std::ostream& out, const TutorFunction& func, const std::string& name,
                const std::string& answer, const std::vector<AnswerTerm>& terms, const Grade& grade)
{
    const auto& names = func.names;
    std::string text = "check: " + answer + "\n  equivalent: ";
    if (grade.equivalent) {
        text += "yes\n";
    } else {
        // functionIsOne sets both values, because at a point that differs the answer always holds
        // the opposite value.
        text += "no, they differ at " + PointText(grade.difference, func.numVars()) + ": " + name +
                " is " + (grade.functionIsOne ? "1" : "0") + ", the answer " +
                (grade.functionIsOne ? "0" : "1") + "\n";
    }
    text += "  size: " + Size(grade.products, grade.literals) + "; the minimum is " +
            Size(grade.minProducts, grade.minLiterals) +
            (grade.proven ? " (proven)" : " (best found, not proven)") + "\n";
    for (const auto& [t, point] : grade.notImplicants) {
        text += "  not an implicant: " + TermText(terms[t], names) + " (covers " +
                PointText(point, func.numVars()) + ", where " + name + " is 0)\n";
    }
    for (const auto& [t, v] : grade.notPrime) {
        // The widened product is built again from the stored variable so that the line can show
        // the term after the literal is dropped.
        std::vector<Literal> wider = terms[t].cube.Literals();
        wider[v] = Literal::kFree;
        text += "  not prime: " + TermText(terms[t], names) + " (" + names[v] +
                " can be dropped: " + ProductText(Cube(std::move(wider)), names) + ")\n";
    }
    for (const std::size_t t : grade.redundant) {
        text += "  redundant: " + TermText(terms[t], names) + " (covered by the others)\n";
    }
    for (const std::uint32_t row : grade.missing) {
        // Rows count from 0, while PI numbers count from 1, as in the explained report.
        text += "  missing essential prime: PI#" + std::to_string(row + 1) + " " +
                ProductText(func.primes[row], names) + "\n";
    }
    text += "  verdict: ";
    // Non-equivalence is checked first, so a wrong answer is never called minimal, whatever its
    // size.
    if (!grade.equivalent) {
        text += "not equivalent\n";
    } else if (!grade.minimal) {
        text += "equivalent, not minimal\n";
    } else {
        text += grade.proven ? "equivalent and minimal\n"
                             : "equivalent, as small as the best cover found\n";
    }
    // The whole section is built in one string and sent with a single write.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace qmsop
