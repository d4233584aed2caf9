// SPDX-License-Identifier: MIT
#include "cover/bound.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qmsop::cover {

namespace {

// The subgradient state: multipliers, their step and the best bound met.
struct Ascent {
    std::vector<double> u;  // per local column
    double mu = 0;
    std::vector<double> rc;  // per row: reduced cost at u, mu
    std::vector<double> g;   // per column: the subgradient
    double gMu = 0;
};

// The Lagrangian value at (u, mu), with the reduced costs and subgradient.
double Evaluate(const BoundQuery& query, Ascent& a)
{
    const SubProblem& sub = query.sub;
    double value = std::accumulate(a.u.begin(), a.u.end(), 0.0) - query.cardinality * a.mu;
    std::fill(a.g.begin(), a.g.end(), 1.0);
    a.gMu = -query.cardinality;
    for (std::size_t k = 0; k < sub.rowIds.size(); ++k) {
        double reduced = sub.cost[k] + a.mu;
        for (std::uint32_t e = sub.start[k]; e < sub.start[k + 1]; ++e) {
            reduced -= a.u[sub.columns[e]];
        }
        a.rc[k] = reduced;
        if (reduced < 0) {
            value += reduced;
            a.gMu += 1;
            for (std::uint32_t e = sub.start[k]; e < sub.start[k + 1]; ++e) {
                a.g[sub.columns[e]] -= 1;
            }
        }
    }
    return value;
}

// One projected subgradient step of size lambda toward the target; false
// when the subgradient is zero (the Lagrangian solution is optimal).
bool Step(const BoundQuery& query, Ascent& a, double value, double lambda)
{
    double norm = 0;
    for (std::size_t j = 0; j < a.u.size(); ++j) {
        if (a.u[j] <= 0 && a.g[j] < 0) {
            a.g[j] = 0;
        }
        norm += a.g[j] * a.g[j];
    }
    if (query.counted) {
        norm += a.gMu * a.gMu;
    }
    if (norm == 0) {
        return false;
    }
    const double step = lambda * std::max(query.target - value, 1.0) / norm;
    for (std::size_t j = 0; j < a.u.size(); ++j) {
        a.u[j] = std::max(0.0, a.u[j] + step * a.g[j]);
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
    Ascent a;
    a.u.resize(sub.columnIds.size());
    for (std::size_t j = 0; j < a.u.size(); ++j) {
        a.u[j] = query.node.multiplier[sub.columnIds[j]];
    }
    a.mu = query.counted ? query.node.cardinalityMultiplier : 0;
    a.rc.resize(numRows);
    a.g.resize(a.u.size());

    bound = Bound{};
    double lambda = 1.0;
    std::uint32_t stall = 0;
    for (std::uint32_t it = 0; it < query.iterations; ++it) {
        const double value = Evaluate(query, a);
        if (value > bound.value + 1e-9) {
            bound.value = value;
            bound.reducedCost = a.rc;
            bound.multiplier = a.u;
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
