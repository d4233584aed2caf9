// SPDX-License-Identifier: MIT
#include "cover/search.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <utility>

#include "cover/heuristic.h"
#include "cover/reduce.h"

namespace qmsop::cover {

// localColumn is scratch sized to every column, so Compact can map global column indices to the
// subproblem's local ones without allocating at each node.
Search::Search(const StageCost& cost, Deadline& deadline, const SearchChoices& choices)
    : cost(cost), m(cost.m), deadline(deadline), choices(choices), localColumn(cost.m.numColumns, 0)
{
}

void Search::SetIncumbent(std::vector<std::uint32_t> rows)
{
    // The rows replace the incumbent as given: unlike Consider, nothing here sorts them or checks
    // the cost or the row limit.
    best = std::move(rows);
    bestCost = cost.Of(best);
}

void Search::StartMultipliers(Node& root) const
{
    for (std::uint32_t c = 0; c < m.numColumns; ++c) {
        // A column no row covers starts at 0 rather than infinity. Otherwise it takes the least
        // per-column share of any covering row: rows of cost 4 over 2 columns and cost 3 over 3
        // columns give min(2, 1) = 1.
        double least = m.columnRows[c].empty() ? 0 : kInfinity;
        for (const std::uint32_t r : m.columnRows[c]) {
            least = std::min(least, static_cast<double>(cost.Row(r)) /
                                        static_cast<double>(m.rowColumns[r].size()));
        }
        root.multiplier[c] = least;
    }
}

double Search::Run(Node root, double rootBound)
{
    StartMultipliers(root);
    return Visit(root, rootBound, 0);
}

TreeEstimate Search::Estimate(Node root, double rootBound, std::uint32_t probes, std::uint64_t seed)
{
    TreeEstimate estimate;
    StartMultipliers(root);
    SubProblem rootSub;
    Bound rootBoundOf;
    double unresolved = kInfinity;
    // When the root is closed by reduction, cover, pruning or infeasibility, the tree is that one
    // node. The requested probe count is reported as if all probes ran.
    if (!Settle(root, rootBound, 0, rootSub, rootBoundOf, &unresolved)) {
        estimate.nodes = 1;
        estimate.probes = probes;
        return estimate;
    }
    std::mt19937_64 random(seed);
    double sum = 0;
    double sumOfSquares = 0;
    double depths = 0;
    for (std::uint32_t p = 0; p < probes && !deadline.Expired(); ++p) {
        Node node = root;
        SubProblem sub = rootSub;
        Bound bound = rootBoundOf;
        double nodes = 1;
        double width = 1;
        std::uint32_t depth = 0;
        do {
            // The child the search would visit i-th: the rows before it
            // excluded, its row chosen.
            const std::vector<std::uint32_t> children = Children(node, sub, bound);
            // The index is drawn near-uniformly by taking the generator's 64-bit output modulo the
            // child count.
            const std::size_t i = random() % children.size();
            // This mirrors Visit: the i-th child is reached only after rows 0..i-1 have been
            // excluded from the node.
            for (std::size_t k = 0; k < i; ++k) {
                Exclude(m, node, children[k]);
            }
            Choose(cost, node, children[i]);
            // width is the product of the child counts so far. With 3 children and then 2, nodes
            // becomes 1 + 3 + 6 = 10.
            width *= static_cast<double>(children.size());
            nodes += width;
            ++depth;
        } while (Settle(node, 0, depth, sub, bound, &unresolved));
        if (deadline.Expired()) {
            break;  // the probe may have ended early: it is not counted
        }
        sum += nodes;
        sumOfSquares += nodes * nodes;
        depths += depth;
        ++estimate.probes;
    }
    if (estimate.probes > 0) {
        const double n = estimate.probes;
        estimate.nodes = sum / n;
        estimate.standardError =
            std::sqrt(std::max(0.0, sumOfSquares / n - estimate.nodes * estimate.nodes) / n);
        estimate.depth = depths / n;
    }
    return estimate;
}

bool Search::Prunes(double bound) const
{
    // Cover costs are integers, so a fractional bound rounds up. Against an incumbent of 10, a
    // bound of 9.3 prunes, while 9.0 plus a tiny float excess does not, since kEps absorbs that
    // excess.
    return std::ceil(bound - kEps) >= static_cast<double>(bestCost);
}

void Search::Offer(const Node& node, const std::vector<std::uint32_t>& more)
{
    std::vector<std::uint32_t> rows = node.chosen;
    rows.insert(rows.end(), more.begin(), more.end());
    Consider(std::move(rows));
}

void Search::Consider(std::vector<std::uint32_t> rows)
{
    // In a counted stage, a cover with more than maxProducts rows is rejected whatever its cost.
    if (cost.Counted() && rows.size() > cost.maxProducts) {
        return;
    }
    const std::uint64_t total = cost.Of(rows);
    // The comparison is strict, so an equal-cost cover keeps the earlier incumbent. Sorting keeps
    // the incumbent's sorted invariant.
    if (total < bestCost) {
        std::sort(rows.begin(), rows.end());
        best = std::move(rows);
        bestCost = total;
    }
}

std::optional<Bound> Search::BoundOf(const SubProblem& sub, const Node& node, std::uint32_t depth)
{
    // The first clause short-circuits, so the unsigned subtraction runs only when chosen.size() <
    // maxProducts. The node fails when fewer subproblem rows remain than rows still to be chosen.
    if (cost.Counted() && (node.chosen.size() >= cost.maxProducts ||
                           cost.maxProducts - node.chosen.size() > sub.rowIds.size())) {
        return std::nullopt;  // a node with columns left needs a row more
    }
    // The target is the gap between the incumbent and the node's cost. The row allowance is what
    // is left of maxProducts. The last field is 3000 at the root and 200 deeper.
    const BoundQuery query{
        node,
        sub,
        static_cast<double>(bestCost) - static_cast<double>(node.cost),
        cost.Counted() ? static_cast<double>(cost.maxProducts - node.chosen.size()) : 0.0,
        cost.Counted(),
        depth == 0 ? 3000u : 200u};
    Bound bound;
    // The LP is built once, from the first node that reaches this point. lpTried stays false while
    // the subgradient-first path prunes, so a root closed that way never builds it.
    if (choices.linearProgram && !lpTried) {
        if (choices.subgradientFirst) {
            // A root that the subgradient closes, with the incumbent or
            // the cover its greedy rounding finds, needs no LP (nor CLP's
            // module).
            lagrangian.Compute(query, deadline, bound);
            if (Prunes(static_cast<double>(node.cost) + bound.value)) {
                return bound;
            }
            if (const auto more = LagrangianGreedy(cost, node, sub, bound)) {
                Offer(node, *more);
            }
            if (Prunes(static_cast<double>(node.cost) + bound.value)) {
                return bound;
            }
        }
        // The flag is set before building, so a build that yields no LP is not retried; later
        // nodes then use the Lagrangian alone.
        lpTried = true;
        std::vector<double> rowCost(m.numRows);
        for (std::uint32_t r = 0; r < m.numRows; ++r) {
            rowCost[r] = static_cast<double>(cost.Row(r));
        }
        LinearProgramSetup setup{
            cost.Counted() ? std::optional(static_cast<double>(cost.maxProducts)) : std::nullopt,
            choices.primalFirstSolve};
        lp = MakeLinearProgramBound(m, node, rowCost, setup);
    }
    if (lp) {
        const BoundStatus status = lp->Compute(query, deadline, bound);
        if (status == BoundStatus::kFound) {
            return bound;
        }
        // Only kFound and kInfeasible settle the node. Any other LP status falls through to the
        // Lagrangian bound.
        if (status == BoundStatus::kInfeasible) {
            return std::nullopt;
        }
    }
    lagrangian.Compute(query, deadline, bound);
    return bound;
}

bool Search::Settle(Node& node, double parentBound, std::uint32_t depth, SubProblem& sub,
                    Bound& bound, double* unresolved)
{
    *unresolved = kInfinity;
    for (std::uint32_t round = 0;; ++round) {
        const Reduced reduced = Reduce(cost, node, deadline);
        if (reduced != Reduced::kDone) {
            // An expired budget reports the parent's bound as the open bound of this subtree. Any
            // other unfinished reduction leaves infinity, marking the node closed.
            if (reduced == Reduced::kExpired) {
                *unresolved = parentBound;
            }
            return false;
        }
        if (Empty(node.uncovered)) {
            Offer(node, {});
            return false;
        }
        // The subproblem is rebuilt each round because reduction and fixing change the node
        // between rounds.
        sub = Compact(cost, node, localColumn);
        const bool first = depth == 0 && round == 0;
        // The core size and the zero-weight dive happen once, on the root's first round only.
        if (first) {
            core = {static_cast<std::uint32_t>(sub.rowIds.size()),
                    static_cast<std::uint32_t>(sub.columnIds.size()), CountBlocks(sub)};
            // Needs no bound: the first incumbent for the bound's target.
            if (auto rows = Dive(cost, node, std::vector<double>(m.numRows, 0.0), deadline)) {
                Consider(std::move(*rows));
            }
        }
        std::optional<Bound> found = BoundOf(sub, node, depth);
        if (!found) {
            return false;
        }
        bound = std::move(*found);
        // Multipliers are written back in global column order. Children copy the node, so each
        // child's bound starts from its parent's multipliers.
        for (std::size_t j = 0; j < sub.columnIds.size(); ++j) {
            node.multiplier[sub.columnIds[j]] = bound.multiplier[j];
        }
        node.cardinalityMultiplier = bound.cardinalityMultiplier;
        if (Prunes(static_cast<double>(node.cost) + bound.value)) {
            return false;
        }
        if (const auto more = LagrangianGreedy(cost, node, sub, bound)) {
            Offer(node, *more);
        }
        if (first) {
            // The second dive weights each subproblem row by its value in the relaxation; rows
            // outside the subproblem get weight 0.
            std::vector<double> weight(m.numRows, 0.0);
            for (std::size_t k = 0; k < sub.rowIds.size(); ++k) {
                weight[sub.rowIds[k]] = bound.primal[k];
            }
            if (auto rows = Dive(cost, node, weight, deadline)) {
                Consider(std::move(*rows));
            }
            if (choices.lateStart && !Prunes(static_cast<double>(node.cost) + bound.value)) {
                Consider(choices.lateStart());
            }
        }
        // At most four rounds run. Another round runs only while reduced-cost fixing changed the
        // node, since that can enable further reductions.
        if (round == 3 || !FixByReducedCost(cost, node, sub, bound, bestCost)) {
            return true;
        }
    }
}

std::vector<std::uint32_t> Search::Children(const Node& node, const SubProblem& sub,
                                            const Bound& bound) const
{
    // A column that the relaxation covers only fractionally (any column when
    // it covers them all whole), the one with the fewest free rows, the
    // largest multiplier among equals; its rows in order of value in the
    // relaxation, then of reduced cost.
    std::vector<std::pair<double, double>> order(m.numRows);  // (-primal, reduced cost)
    // largest[j] holds the highest relaxation value of any row covering local column j. A column
    // is covered whole when some row reaches about 1.
    std::vector<double> largest(sub.columnIds.size(), 0.0);
    for (std::size_t k = 0; k < sub.rowIds.size(); ++k) {
        order[sub.rowIds[k]] = {-bound.primal[k], bound.reducedCost[k]};
        for (std::uint32_t e = sub.start[k]; e < sub.start[k + 1]; ++e) {
            largest[sub.columns[e]] = std::max(largest[sub.columns[e]], bound.primal[k]);
        }
    }
    std::uint32_t column = 0;
    // Tuples compare in order: fractional columns (false) before whole ones, then fewer active
    // rows, then a larger multiplier (its negation is smaller). The initial key loses to any real
    // candidate.
    std::tuple<bool, std::uint32_t, double> key{true, std::numeric_limits<std::uint32_t>::max(), 0};
    for (std::size_t j = 0; j < sub.columnIds.size(); ++j) {
        const std::uint32_t c = sub.columnIds[j];
        const std::tuple<bool, std::uint32_t, double> candidate{
            largest[j] > 1 - 1e-6, CountAnd(m.ColumnBits(c), node.active.data(), m.rowWords),
            -bound.multiplier[j]};
        if (candidate < key) {
            key = candidate;
            column = c;
        }
    }
    std::vector<std::uint32_t> children;
    ForEachBit(m.ColumnBits(column), m.rowWords, [&](std::uint32_t r) {
        if (Test(node.active.data(), r)) {
            children.push_back(r);
        }
    });
    // The sort puts higher relaxation value first, then lower reduced cost. Being stable, it keeps
    // ascending row order among exact ties.
    std::stable_sort(children.begin(), children.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return order[a] < order[b]; });
    return children;
}

double Search::Visit(Node& node, double parentBound, std::uint32_t depth)
{
    // When the budget ends, this subtree is left open at its parent's bound.
    if (deadline.Tick()) {
        return parentBound;
    }
    SubProblem sub;
    Bound bound;
    double unresolved = kInfinity;
    if (!Settle(node, parentBound, depth, sub, bound, &unresolved)) {
        return unresolved;
    }
    // Taking the max keeps bounds from decreasing down the tree, even when the node's own bound is
    // weaker.
    const double nodeBound = std::max(parentBound, static_cast<double>(node.cost) + bound.value);
    for (const std::uint32_t r : Children(node, sub, bound)) {
        // The check repeats for each child because a sibling's subtree may have improved the
        // incumbent.
        if (Prunes(nodeBound)) {
            break;
        }
        if (deadline.Expired()) {
            unresolved = std::min(unresolved, nodeBound);
            break;
        }
        Node child = node;
        Choose(cost, child, r);
        unresolved = std::min(unresolved, Visit(child, nodeBound, depth + 1));
        // Excluding r after its subtree makes later siblings avoid r, so no cover is searched
        // twice.
        Exclude(m, node, r);
    }
    return unresolved;
}

}  // namespace qmsop::cover
