// SPDX-License-Identifier: MIT
#include "tutor/function.h"

#include <algorithm>

namespace qmsop {

namespace {

// The distinct numbers of `values`, masked to n bits, ascending.
std::vector<std::uint32_t> Masked(const std::vector<std::uint32_t>& values, std::uint32_t n)
{
    // For n = 3 the mask is 7, so 9 becomes 1, which keeps every number a valid index into a 2^n
    // table. Within this file the only caller has already checked that n is between 1 and
    // kMaxTutorVars, so the shift stays in range.
    const std::uint32_t mask = (std::uint32_t{1} << n) - 1;
    std::vector<std::uint32_t> out;
    out.reserve(values.size());
    for (const std::uint32_t v : values) {
        out.push_back(v & mask);
    }
    // Sorting and then unique removes repeats, including repeats that masking creates: with n = 3,
    // the inputs 1 and 9 both become 1 and are kept once.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

std::vector<PointValue> TutorFunction::Points() const
{
    // Don't-cares are written before ones, so a number in both lists ends as a one. Both lists
    // must already be below 2^n, which Masked ensures in TutorFunctionOf.
    std::vector<PointValue> points(std::size_t{1} << numVars(), PointValue::kZero);
    for (const std::uint32_t d : dontCares) {
        points[d] = PointValue::kDontCare;
    }
    for (const std::uint32_t m : ones) {
        points[m] = PointValue::kOne;
    }
    return points;
}

CoverProblem TutorFunction::Problem() const
{
    CoverProblem problem;
    // Columns are positions in ones, not point numbers. With ones {0,1,2,5}, column 3 stands for
    // point 5, so a row's list holds k values.
    problem.numColumns = static_cast<std::uint32_t>(ones.size());
    for (const Cube& prime : primes) {
        std::vector<std::uint32_t> columns;
        for (std::uint32_t k = 0; k < ones.size(); ++k) {
            if (prime.Contains(ones[k])) {
                columns.push_back(k);
            }
        }
        problem.rows.push_back(std::move(columns));
        // Each row's literal count is stored next to its columns, so the exact cover can break
        // ties between equal product counts by literals.
        problem.literals.push_back(prime.NumLiterals());
    }
    return problem;
}

std::optional<TutorFunction> TutorFunctionOf(const Solution& solution)
{
    const BooleanFunction& func = solution.quine.func;
    const std::uint32_t n = func.numVars();
    // With no variables there is no point table to build. Above kMaxTutorVars the 2^n tables the
    // teaching sections allocate would grow too large.
    if (n == 0 || n > kMaxTutorVars) {
        return std::nullopt;
    }
    TutorFunction tutor;
    tutor.name = solution.name;
    tutor.names = func.names;
    tutor.ones = Masked(func.minterms, n);
    std::vector<std::uint32_t> dontCares = Masked(func.dontCares, n);
    // A don't-care that is also a one is dropped, which keeps the two lists disjoint.
    // binary_search is valid here because Masked returned ones sorted.
    std::erase_if(dontCares, [&tutor](std::uint32_t d) {
        return std::binary_search(tutor.ones.begin(), tutor.ones.end(), d);
    });
    tutor.dontCares = std::move(dontCares);
    // Primes keep the chart's order, so PI#k in the reports is primes[k - 1] and row k - 1 of
    // Problem().
    for (const Implicant* prime : solution.chart.primeImplicants()) {
        tutor.primes.push_back(CubeOf(*prime, n));
    }
    tutor.chosen = solution.chart.products();
    return tutor;
}

ExactCoverResult ExactMinimum(const TutorFunction& func, double seconds, const StopFlag* stop)
{
    // A limit of zero or less becomes 1e18 seconds, which in practice never expires; only the stop
    // flag can then end the search early.
    Deadline deadline = Deadline::AfterSeconds(seconds > 0 ? seconds : 1e18);
    deadline.SetStop(stop);
    return SolveExactCover(func.Problem(), {}, deadline);
}

std::vector<std::uint32_t> EssentialRows(const CoverProblem& problem)
{
    // count holds how many rows cover each column. only holds the last row seen, which is the sole
    // covering row exactly when count is 1.
    std::vector<std::uint32_t> count(problem.numColumns, 0);
    std::vector<std::uint32_t> only(problem.numColumns, 0);
    for (std::uint32_t r = 0; r < problem.rows.size(); ++r) {
        for (const std::uint32_t c : problem.rows[r]) {
            ++count[c];
            only[c] = r;
        }
    }
    std::vector<std::uint32_t> rows;
    for (std::uint32_t c = 0; c < problem.numColumns; ++c) {
        // If column 2 is covered only by row 4, then row 4 is essential. Sorting and unique remove
        // the repeat that appears when one row is the only cover of several columns.
        if (count[c] == 1) {
            rows.push_back(only[c]);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<std::uint32_t> PointsOf(const Cube& cube)
{
    const std::uint32_t n = cube.numVars();
    std::uint32_t base = 0;
    std::vector<std::uint32_t> freeWeights;
    for (std::uint32_t v = 0; v < n; ++v) {
        // The first variable is the most significant bit: with n = 3, variable 0 weighs 4 and
        // variable 2 weighs 1.
        const std::uint32_t weight = std::uint32_t{1} << (n - 1 - v);
        if (cube[v] == Literal::kOne) {
            base |= weight;
        } else if (cube[v] == Literal::kFree) {
            freeWeights.push_back(weight);
        }
    }
    std::vector<std::uint32_t> points;
    // Each k from 0 to 2^free - 1 picks a subset of the free variables: bit b of k adds
    // freeWeights[b]. The cube 0-1 has base 1 and free weight 2, which gives the points 1 and 3.
    const std::uint32_t count = std::uint32_t{1} << freeWeights.size();
    points.reserve(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint32_t point = base;
        for (std::size_t b = 0; b < freeWeights.size(); ++b) {
            if (((k >> b) & 1u) != 0) {
                point |= freeWeights[b];
            }
        }
        points.push_back(point);
    }
    // Weights are collected from the most significant bit down, so the raw order is not ascending.
    // Free weights {4,1} give 0, 4, 1, 5 before sorting.
    std::sort(points.begin(), points.end());
    return points;
}

std::string NumberList(const std::vector<std::uint32_t>& numbers)
{
    std::string text;
    AppendNumberList(text, numbers);
    return text;
}

std::string ProductText(const Cube& cube, const std::vector<std::string>& names)
{
    // A cube with every variable free covers every point, so its product is the constant 1.
    if (cube.NumLiterals() == 0) {
        return "1";
    }
    std::string text;
    AppendProduct(text, cube, names);
    return text;
}

std::uint64_t LiteralsOf(const std::vector<Cube>& cubes)
{
    std::uint64_t total = 0;
    for (const Cube& cube : cubes) {
        total += cube.NumLiterals();
    }
    return total;
}

}  // namespace qmsop
