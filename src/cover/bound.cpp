// SPDX-License-Identifier: MIT
#include "cover/bound.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qmsop::cover {

namespace {

// The subgradient state: multipliers, their step and the best bound met.
struct Ascent {
    std::vector<double> u;  // per local column, then a 0 that the lanes' padding reads
    double mu = 0;
    std::vector<double> rc;       // per row: reduced cost at u, mu (a last slot for padding)
    std::vector<std::int32_t> g;  // per column: the subgradient, a whole number
    double gMu = 0;
    std::vector<std::uint32_t> negative;  // scratch: the rows of negative reduced cost
};

// The rows in groups of four, each group padded to its longest row by a
// column whose multiplier is 0 and its columns interleaved, so that four
// rows' sums run side by side: x - 0.0 is x, so each row's reduced cost
// takes the same operations in the same order as a row alone.
struct Lanes {
    static constexpr std::size_t kWidth = 4;
    std::vector<std::uint32_t> row;     // per slot (kWidth a group): a row, or the padding slot
    std::vector<std::uint32_t> start;   // per group: its first entry in `column`; then the end
    std::vector<std::uint32_t> column;  // per group, per step, per slot: a local column
};

// The lanes of `sub`, rows ordered by length so that padding stays small.
// O(rows log rows + nnz).
Lanes MakeLanes(const SubProblem& sub)
{
    const auto numRows = static_cast<std::uint32_t>(sub.rowIds.size());
    const auto padColumn = static_cast<std::uint32_t>(sub.columnIds.size());
    const auto length = [&](std::uint32_t k) { return sub.start[k + 1] - sub.start[k]; };
    std::vector<std::uint32_t> order(numRows);
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return length(a) < length(b); });
    Lanes lanes;
    const std::size_t groups = (numRows + Lanes::kWidth - 1) / Lanes::kWidth;
    lanes.row.assign(groups * Lanes::kWidth, numRows);
    std::copy(order.begin(), order.end(), lanes.row.begin());
    lanes.start.reserve(groups + 1);
    lanes.column.reserve(sub.columns.size() + groups * Lanes::kWidth);
    for (std::size_t gi = 0; gi < groups; ++gi) {
        lanes.start.push_back(static_cast<std::uint32_t>(lanes.column.size()));
        const std::uint32_t* slot = &lanes.row[gi * Lanes::kWidth];
        std::uint32_t longest = 0;
        for (std::size_t l = 0; l < Lanes::kWidth; ++l) {
            longest = slot[l] < numRows ? std::max(longest, length(slot[l])) : longest;
        }
        for (std::uint32_t t = 0; t < longest; ++t) {
            for (std::size_t l = 0; l < Lanes::kWidth; ++l) {
                const std::uint32_t k = slot[l];
                const bool real = k < numRows && t < length(k);
                lanes.column.push_back(real ? sub.columns[sub.start[k] + t] : padColumn);
            }
        }
    }
    lanes.start.push_back(static_cast<std::uint32_t>(lanes.column.size()));
    return lanes;
}

// Every row's reduced cost at (u, mu) into a.rc, four rows at a time.
void ReducedCosts(const SubProblem& sub, const Lanes& lanes, Ascent& a)
{
    const std::size_t numRows = sub.rowIds.size();
    const double* u = a.u.data();
    for (std::size_t gi = 0; gi + 1 < lanes.start.size(); ++gi) {
        const std::uint32_t* slot = &lanes.row[gi * Lanes::kWidth];
        const auto base = [&](std::uint32_t k) { return (k < numRows ? sub.cost[k] : 0.0) + a.mu; };
        double r0 = base(slot[0]);
        double r1 = base(slot[1]);
        double r2 = base(slot[2]);
        double r3 = base(slot[3]);
        const std::uint32_t* c = lanes.column.data() + lanes.start[gi];
        const std::uint32_t* end = lanes.column.data() + lanes.start[gi + 1];
        for (; c != end; c += Lanes::kWidth) {
            r0 -= u[c[0]];
            r1 -= u[c[1]];
            r2 -= u[c[2]];
            r3 -= u[c[3]];
        }
        a.rc[slot[0]] = r0;
        a.rc[slot[1]] = r1;
        a.rc[slot[2]] = r2;
        a.rc[slot[3]] = r3;
    }
}

// The Lagrangian value at (u, mu), with the reduced costs and subgradient.
double Evaluate(const BoundQuery& query, const Lanes& lanes, Ascent& a)
{
    const SubProblem& sub = query.sub;
    const std::size_t numColumns = sub.columnIds.size();
    double value =
        std::accumulate(a.u.begin(), a.u.begin() + static_cast<std::ptrdiff_t>(numColumns), 0.0) -
        query.cardinality * a.mu;
    ReducedCosts(sub, lanes, a);
    std::fill(a.g.begin(), a.g.end(), 1);
    // The negative rows listed first without a branch, then taken in order.
    const std::size_t numRows = sub.rowIds.size();
    std::uint32_t* negative = a.negative.data();
    std::size_t count = 0;
    for (std::size_t k = 0; k < numRows; ++k) {
        negative[count] = static_cast<std::uint32_t>(k);
        count += static_cast<std::size_t>(a.rc[k] < 0);
    }
    a.gMu = -query.cardinality;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t k = negative[i];
        value += a.rc[k];
        a.gMu += 1;
        for (std::uint32_t e = sub.start[k]; e < sub.start[k + 1]; ++e) {
            a.g[sub.columns[e]] -= 1;
        }
    }
    return value;
}

// One projected subgradient step of size lambda toward the target; false
// when the subgradient is zero (the Lagrangian solution is optimal). The
// subgradient's entries are whole numbers, so its squared norm is summed
// exactly in integers.
bool Step(const BoundQuery& query, Ascent& a, double value, double lambda)
{
    const std::size_t numColumns = a.g.size();
    const double* u = a.u.data();
    std::int32_t* g = a.g.data();
    for (std::size_t j = 0; j < numColumns; ++j) {
        // Both tests made, so that the compiler needs no branch.
        const bool held = static_cast<int>(u[j] <= 0) & static_cast<int>(g[j] < 0);
        g[j] *= static_cast<std::int32_t>(!held);
    }
    std::int64_t squares = 0;
    for (std::size_t j = 0; j < numColumns; ++j) {
        squares += static_cast<std::int64_t>(g[j]) * g[j];
    }
    double norm = static_cast<double>(squares);
    if (query.counted) {
        norm += a.gMu * a.gMu;
    }
    if (norm == 0) {
        return false;
    }
    const double step = lambda * std::max(query.target - value, 1.0) / norm;
    for (std::size_t j = 0; j < numColumns; ++j) {
        a.u[j] = std::max(0.0, a.u[j] + step * static_cast<double>(a.g[j]));
    }
    if (query.counted) {
        a.mu += step * a.gMu;
    }
    return true;
}

}  // namespace

BoundStatus LagrangianBound::Compute(const BoundQuery& query, Deadline& deadline, Bound& bound)
{
    const SubProblem& sub = query.sub;
    const std::size_t numRows = sub.rowIds.size();
    const std::size_t numColumns = sub.columnIds.size();
    const Lanes lanes = MakeLanes(sub);
    Ascent a;
    a.u.resize(numColumns + 1, 0.0);
    for (std::size_t j = 0; j < numColumns; ++j) {
        a.u[j] = query.node.multiplier[sub.columnIds[j]];
    }
    a.mu = query.counted ? query.node.cardinalityMultiplier : 0;
    a.rc.resize(numRows + 1);
    a.negative.resize(numRows + 1);
    a.g.resize(numColumns);

    bound = Bound{};
    double lambda = 1.0;
    std::uint32_t stall = 0;
    for (std::uint32_t it = 0; it < query.iterations; ++it) {
        const double value = Evaluate(query, lanes, a);
        if (value > bound.value + 1e-9) {
            bound.value = value;
            bound.reducedCost.assign(a.rc.begin(),
                                     a.rc.begin() + static_cast<std::ptrdiff_t>(numRows));
            bound.multiplier.assign(a.u.begin(),
                                    a.u.begin() + static_cast<std::ptrdiff_t>(numColumns));
            bound.cardinalityMultiplier = a.mu;
            stall = 0;
        } else if (++stall >= 10) {
            lambda /= 2;
            stall = 0;
            if (lambda < 0.005) {
                break;
            }
        }
        if (std::ceil(bound.value - kEps) >= query.target ||
            ((it & 63) == 63 && deadline.Expired())) {
            break;
        }
        if (!Step(query, a, value, lambda)) {
            break;
        }
    }
    bound.primal.resize(numRows);
    for (std::size_t k = 0; k < numRows; ++k) {
        bound.primal[k] = bound.reducedCost[k] < 0 ? 1.0 : 0.0;
    }
    return BoundStatus::kFound;
}

}  // namespace qmsop::cover
