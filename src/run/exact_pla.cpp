// SPDX-License-Identifier: MIT
#include "run/exact_pla.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "cube/care_regions.h"
#include "cube/primes.h"
#include "cube/signature.h"
#include "cube/urp.h"
#include "run/start_bound.h"

namespace qmsop {

namespace {

std::uint64_t InputLiteralsOf(const Cover& cover)
{
    std::uint64_t literals = 0;
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        literals += InputLiterals(cover.Shape(), cover[c]);
    }
    return literals;
}

ExactPlaEnd EndOf(const Deadline& deadline)
{
    switch (deadline.EndedBy()) {
        case BudgetEnd::kTime:
            return ExactPlaEnd::kTime;
        case BudgetEnd::kWork:
            return ExactPlaEnd::kWork;
        case BudgetEnd::kStop:
            return ExactPlaEnd::kStop;
        case BudgetEnd::kNone:
            break;
    }
    return ExactPlaEnd::kNone;
}

// No cover of ON within ON ∪ DC has fewer products: care points no two of
// which one product serves, found in the start's cubes (run/start_bound.h),
// at most the start's products; 0 when the complement of ON ∪ DC passes
// maxOffCubes.
std::uint32_t PointsBound(const Cover& on, const Cover& dc, const Cover& start,
                          std::size_t maxOffCubes)
{
    Cover care = on;
    care.Append(dc);
    const std::optional<Cover> off = ComplementWithin(care, maxOffCubes);
    if (!off) {
        return 0;
    }
    return static_cast<std::uint32_t>(
        std::min(IndependentPointsBound(dc, *off, start), start.Size()));
}

// `start` unproven, when the primes or the columns could not be listed:
//   best found: 12 products, 40 literals; no lower bound was reached (prime limit reached)
ExactPlaResult Unproven(const Cover& start, ExactPlaEnd end, std::size_t primes,
                        std::uint32_t bound = 0)
{
    ExactPlaResult result;
    result.cover = start;
    result.primes = primes;
    result.end = end;
    result.exact.products = static_cast<std::uint32_t>(start.Size());
    result.exact.productBound = bound;
    result.exact.literals = InputLiteralsOf(start);
    result.exact.timeLimitReached = true;
    result.exact.stopped = end == ExactPlaEnd::kStop;
    result.exact.workLimitReached = end == ExactPlaEnd::kWork;
    result.certificate = CertificateLine(result.exact);
    if (end == ExactPlaEnd::kPrimes || end == ExactPlaEnd::kColumns) {
        const std::string timeEnd = " (time limit reached)";
        result.certificate.resize(result.certificate.size() - timeEnd.size());
        result.certificate +=
            end == ExactPlaEnd::kPrimes ? " (prime limit reached)" : " (column limit reached)";
    }
    return result;
}

// `start`, unproven, where the table could not be listed (the primes or the
// columns past their limits, not the budget): with the care points' bound
// when asked.
ExactPlaResult Unlisted(const Cover& on, const Cover& dc, const Cover& start, ExactPlaEnd end,
                        std::size_t primes, const ExactPlaOptions& options)
{
    const std::uint32_t bound =
        options.pointsBound ? PointsBound(on, dc, start, options.maxOffCubes) : 0;
    return Unproven(start, end, primes, bound);
}

// The rows of `start`: for each cube the first prime that contains it.
std::vector<std::uint32_t> StartRows(const Cover& primes, const Cover& start)
{
    std::vector<std::uint32_t> rows;
    for (std::size_t c = 0; c < start.Size(); ++c) {
        for (std::uint32_t p = 0; p < primes.Size(); ++p) {
            if (Contains(primes[p], start[c])) {
                rows.push_back(p);
                break;
            }
        }
    }
    return rows;
}

// The chosen primes, each serving only the outputs that the others and DC
// do not already cover within it (in order; a cube keeps its last output).
// The cubes meeting each part are found through an index of the cover.
Cover SparseCover(const Cover& primes, const Cover& dc, const std::vector<std::uint32_t>& chosen)
{
    const CubeShape& shape = primes.Shape();
    Cover all(shape);
    for (const std::uint32_t p : chosen) {
        all.Add(primes[p]);
    }
    const std::size_t size = all.Size();
    all.Append(dc);
    std::vector<bool> skip(all.Size(), false);
    std::vector<std::uint64_t> part(shape.Words());
    // The cubes only lose outputs below, so the index stays a superset.
    const MeetIndex index(all);
    for (std::size_t c = 0; c < size; ++c) {
        skip[c] = true;
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (!HasOutput(shape, all[c], o) || OutputCount(shape, all[c]) == 1) {
                continue;
            }
            std::copy(all[c].begin(), all[c].end(), part.begin());
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                part[w] = 0;
            }
            SetOutput(shape, part, o, true);
            if (CoversCube(all, part, skip, index)) {
                SetOutput(shape, all[c], o, false);
            }
        }
        skip[c] = false;
    }
    all.Resize(size);
    return all;
}

// The search over `primes` and `columns`, its cover sparse: from `given`
// when there is one, else from the primes' own greedy cover, with the start
// that `makeStart` makes offered late, only when a stage's root stays open.
ExactPlaResult Search(const Cover& primes, const CareColumns& columns, const Cover& dc,
                      const Cover* given, const std::function<Cover()>& makeStart,
                      const ExactPlaOptions& options, Deadline& deadline)
{
    CoverProblem problem;
    problem.numColumns = static_cast<std::uint32_t>(columns.rows.size());
    problem.rows.resize(primes.Size());
    problem.literals.resize(primes.Size());
    for (std::uint32_t k = 0; k < problem.numColumns; ++k) {
        for (const std::uint32_t p : columns.rows[k]) {
            problem.rows[p].push_back(k);
        }
    }
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        problem.literals[p] = InputLiterals(primes.Shape(), primes[p]);
    }
    ExactPlaResult result;
    result.primes = primes.Size();
    result.columns = columns.rows.size();
    if (given != nullptr) {
        result.exact =
            SolveExactCover(problem, StartRows(primes, *given), deadline, options.search);
    } else {
        SearchChoices choices = options.search;
        choices.lateStart = [&] { return StartRows(primes, makeStart()); };
        result.exact = SolveExactCover(problem, {}, deadline, choices);
    }
    result.cover = SparseCover(primes, dc, result.exact.rows);
    result.end = result.exact.proven ? ExactPlaEnd::kNone : EndOf(deadline);
    result.certificate = CertificateLine(result.exact);
    return result;
}

// The exact cover over the table of signature cubes, whose care points come
// from `start`.
ExactPlaResult BySignatures(const Cover& on, const Cover& dc, const Cover& start,
                            const ExactPlaOptions& options, Deadline& deadline)
{
    const std::optional<SignatureTable> table =
        SignatureCoverTable(on, dc, start, options.maxSignaturePrimes, options.maxColumns,
                            options.maxOffCubes, deadline);
    if (!table) {
        const ExactPlaEnd end = EndOf(deadline);
        if (end == ExactPlaEnd::kNone) {
            return Unlisted(on, dc, start, ExactPlaEnd::kPrimes, 0, options);
        }
        return Unproven(start, end, 0);
    }
    ExactPlaResult result =
        Search(table->primes, table->columns, dc, &start, {}, options, deadline);
    result.signatures = true;
    return result;
}

// The part of the time left that the all-primes search gets under kAuto.
constexpr double kPrimesShareTime = 0.6;

// A budget of at most `nodes` nodes (or the work limit, when smaller) and
// `share` of the time left in `parent`, with the same stop flag.
Deadline ShareOf(const Deadline& parent, const ExactPlaOptions& options, std::uint64_t nodes,
                 double share)
{
    const std::optional<double> left = parent.SecondsLeft();
    const std::uint64_t limit = options.workLimit == 0 ? nodes : std::min(nodes, options.workLimit);
    Deadline deadline = Deadline::Within(left ? std::max(*left * share, 1e-9) : 0.0, limit);
    deadline.SetStop(options.stop);
    return deadline;
}

// True when `share` ended before `parent` would have (its own node or time
// share, not the stop flag or the whole budget).
bool ShareEndedFirst(const Deadline& share, Deadline& parent, const ExactPlaOptions& options)
{
    if (share.EndedBy() == BudgetEnd::kStop || parent.Expired()) {
        return false;
    }
    return share.EndedBy() != BudgetEnd::kWork || options.workLimit == 0 ||
           share.nodes() < options.workLimit;
}

// The better of two tries at the same minimum: the fewer (products,
// literals), with the higher product bound of the two (both are valid).
ExactPlaResult Better(const ExactPlaResult& a, const ExactPlaResult& b)
{
    const bool bFirst = std::pair(b.exact.products, b.exact.literals) <
                        std::pair(a.exact.products, a.exact.literals);
    const std::uint32_t bound = std::max(a.exact.productBound, b.exact.productBound);
    ExactPlaResult best = bFirst ? b : a;
    best.exact.productBound = std::min(bound, best.exact.products);
    return best;
}

// `result`, unproven, its budget ended by `end` (kNone: keeps its own).
ExactPlaResult EndedBy(ExactPlaResult result, ExactPlaEnd end)
{
    if (end == ExactPlaEnd::kNone) {
        return result;
    }
    result.end = end;
    result.exact.timeLimitReached = true;
    result.exact.workLimitReached = end == ExactPlaEnd::kWork;
    result.exact.stopped = end == ExactPlaEnd::kStop;
    result.certificate = CertificateLine(result.exact);
    return result;
}

// kAuto once the primes and the columns are listed: the all-primes search
// under its share; unless it proves, the signature table with the rest of
// the budget; unless that table can be built, the all-primes search again
// with the rest, from the first one's cover. A proven claim comes from one
// search; the result keeps the better cover and the higher bound of the tries.
ExactPlaResult AutoSearch(const Cover& on, const Cover& dc, const Cover* given,
                          const std::function<const Cover&()>& start, const Cover& primes,
                          const CareColumns& columns, const ExactPlaOptions& options,
                          Deadline& deadline)
{
    Deadline share = ShareOf(deadline, options, options.primesShareNodes, kPrimesShareTime);
    ExactPlaResult first = Search(
        primes, columns, dc, given, [&] { return start(); }, options, share);
    if (first.exact.proven) {
        return first;
    }
    if (!ShareEndedFirst(share, deadline, options)) {
        return EndedBy(std::move(first), EndOf(deadline));
    }
    for (std::uint64_t n = 0; n < share.nodes(); ++n) {
        deadline.Tick();  // the work limit counts both searches' nodes
    }
    // The signature table from the heuristic cover: its points come from
    // `start`'s cubes, and the start rows must be among the primes met.
    ExactPlaResult second = BySignatures(on, dc, start(), options, deadline);
    if (second.exact.proven) {
        return second;
    }
    if (second.end == ExactPlaEnd::kPrimes || second.end == ExactPlaEnd::kColumns) {
        second = Search(primes, columns, dc, &first.cover, {}, options, deadline);
        if (second.exact.proven) {
            return second;
        }
    }
    return EndedBy(Better(first, second), second.end);
}

// The exact cover from `given` when there is one, else from `makeStart`'s
// cover, made only when it is needed (the signature table takes its care
// points from it) and at most once.
ExactPlaResult Solve(const Cover& on, const Cover& dc, const Cover* given,
                     const std::function<Cover()>& makeStart, const ExactPlaOptions& options)
{
    std::optional<Cover> made;
    const std::function<const Cover&()> start = [&]() -> const Cover& {
        if (given != nullptr) {
            return *given;
        }
        if (!made) {
            made = makeStart();
        }
        return *made;
    };
    Deadline deadline = Deadline::Within(options.timeLimitSeconds, options.workLimit);
    deadline.SetStop(options.stop);
    if (options.listingUnits != 0) {
        deadline.SetUnitLimit(options.listingUnits);
    }
    if (options.table == ExactPlaTable::kSignatures) {
        return BySignatures(on, dc, start(), options, deadline);
    }
    Cover care = on;
    care.Append(dc);
    const std::optional<Cover> primes = MultiOutputPrimes(care, options.maxPrimes, deadline);
    if (!primes) {
        const ExactPlaEnd end = EndOf(deadline);
        if (end == ExactPlaEnd::kNone && options.table == ExactPlaTable::kAuto) {
            return BySignatures(on, dc, start(), options, deadline);
        }
        if (end == ExactPlaEnd::kNone) {
            return Unlisted(on, dc, start(), ExactPlaEnd::kPrimes, 0, options);
        }
        return Unproven(start(), end, 0);
    }
    const std::optional<CareColumns> columns =
        CareRegionColumns(*primes, on, dc, options.maxColumns, deadline);
    if (!columns) {
        const ExactPlaEnd end = EndOf(deadline);
        if (end == ExactPlaEnd::kNone) {
            return Unlisted(on, dc, start(), ExactPlaEnd::kColumns, primes->Size(), options);
        }
        return Unproven(start(), end, primes->Size());
    }
    if (options.table == ExactPlaTable::kAuto) {
        return AutoSearch(on, dc, given, start, *primes, *columns, options, deadline);
    }
    return Search(
        *primes, *columns, dc, given, [&] { return start(); }, options, deadline);
}

}  // namespace

ExactPlaResult ExactMultiOutputCover(const Cover& on, const Cover& dc, const Cover& start,
                                     const ExactPlaOptions& options)
{
    return Solve(on, dc, &start, {}, options);
}

ExactPlaResult ExactMultiOutputCover(const Cover& on, const Cover& dc,
                                     const std::function<Cover()>& makeStart,
                                     const ExactPlaOptions& options)
{
    return Solve(on, dc, nullptr, makeStart, options);
}

}  // namespace qmsop
