// SPDX-License-Identifier: MIT
// Exact unate covering: a cover of a prime-implicant chart with the fewest
// rows, ties broken by the fewest literals, with a certificate, or within a
// time budget the best cover found and a proven lower bound.
//
//   chart rows (column lists, literals)    result
//   PI#1  {0,1}      2                     rows 1 and 2 (PI#2, PI#3)
//   PI#2  {0,2}      2                     certificate:
//   PI#3  {1,3}      2                       minimum: 2 products, 4 literals (proven)
//
// Algorithm: branch and bound, run twice over the same chart: first for the
// fewest rows (every row costs 1), then for the fewest literals among covers
// of exactly that many rows (a row costs its literals; a cardinality
// constraint holds the row count). Each node reduces its matrix to a fixed
// point: essential rows are chosen; a row whose uncovered columns lie within
// another's of no higher cost is dropped (of equal ones the lower row stays);
// a column whose rows include another column's rows is dropped. The lower
// bound is the LP relaxation, solved by COIN-OR CLP's dual simplex warm-
// started from the last node and raised at the root by rounds of
// {0,1/2}-Chvátal–Gomory cuts that stay as rows for the whole search (built
// without CLP, or if CLP fails: the Lagrangian relaxation raised by
// subgradient steps from the parent's multipliers). The bound is recomputed
// from the duals, the cuts' included, as a Lagrangian value, so it is valid
// whatever the LP's tolerances: each cut has integer data and holds for every
// 0-1 cover. Its reduced costs fix rows: a
// row whose choice would lift the bound to the incumbent is dropped, one whose
// exclusion would is chosen. The search branches on an uncovered column that
// the relaxation covers only fractionally, the one with the fewest free rows;
// children in order of LP value, each excluding the rows of the earlier ones.
// The upper bound starts at the given cover (the greedy one) made
// irredundant; an LP-rounding greedy at every node and two reductive dives at
// the root (Espresso's heuristic cover, guided by the LP) improve it. Rows and
// columns are bitsets, so reductions are word-parallel. Independent blocks
// are not split: the LP bound of a block-diagonal core is already the sum of
// its blocks' bounds, and the cores of dense functions are one block
// (ExactCoverResult::coreBlocks counts them).
//
// The steps live in their own units: deadline.h (the budget), matrix.h (the
// bitset matrix and a node's changes), reduce.h (essential rows, dominance,
// reduced-cost fixing), bound.h (the LP and Lagrangian bounds behind one
// interface), zero_half.h (the cuts), heuristic.h (greedy covers, the dives and Irredundant) and
// search.h (the branch and bound); this file prepares the chart (repeated
// minterms as one column, repeated products as one row) and runs both stages.
//
// Cost: exponential in the worst case (unate covering is NP-hard). A node
// costs a warm dual simplex, O(nnz * words) for the dominance tests and
// O(rows * chosen) for the rounding; a subgradient step costs O(nnz). The
// Deadline stops the search at a wall-clock time (also inside CLP), a node
// count or a raised stop flag, looked at in every loop of the search, and the
// search then reports the least bound over what it left open.
//
// Invariants of every result: the rows cover every column that some row
// covers (columns without rows stay uncovered); the cover is irredundant; it
// is never worse than the given cover in (products, literals); the bounds are
// honest: no cover has fewer than `productBound` rows, and when the products
// are proven, no cover of `products` rows has fewer than `literalBound`
// literals. Ties between covers of equal products and literals go to the
// first one the search meets; the search is deterministic, so a proven result
// does not depend on the time limit or the machine.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cover/deadline.h"
#include "tabulation/mccluskey.h"

namespace qmsop {

// A covering problem: rows over the columns 0..numColumns-1, each row an
// ascending list of distinct columns with its cost in literals.
struct CoverProblem {
    std::uint32_t numColumns = 0;
    std::vector<std::vector<std::uint32_t>> rows;
    std::vector<std::uint32_t> literals;  // one per row
};

// The outcome of an exact search.
struct ExactCoverResult {
    std::vector<std::uint32_t> rows;  // the chosen rows, ascending
    std::uint32_t products = 0;       // rows.size()
    std::uint64_t literals = 0;       // their literals
    std::uint32_t productBound = 0;   // no cover has fewer rows
    // When productsProven: no cover of `products` rows has fewer literals.
    std::uint64_t literalBound = 0;
    bool productsProven = false;  // productBound == products
    bool proven = false;          // and literalBound == literals
    // The budget ended first (the time, the nodes or a stop) and the result
    // is not proven.
    bool timeLimitReached = false;
    bool stopped = false;           // the budget ended by the stop flag
    bool workLimitReached = false;  // the budget ended by its node count
    std::uint64_t nodes = 0;        // search nodes visited
    // The cyclic core of the products stage: rows and columns left after the
    // root's reductions.
    std::uint32_t coreRows = 0;
    std::uint32_t coreColumns = 0;
    std::uint32_t coreBlocks = 0;  // its connected blocks
};

// Knuth's estimate of the size of a search tree from random probes.
struct TreeEstimate {
    double nodes = 0;          // the mean of the probes' estimates
    double standardError = 0;  // of that mean
    double depth = 0;          // the mean depth at which a probe ended
    std::uint32_t probes = 0;  // probes made (fewer when the budget ended)
};

// How the search bounds its nodes. The defaults are the search of every
// caller but --exact on a PLA, whose covers (under a node budget too) stay
// as they were; the other choices reach the same minimum, often sooner.
struct SearchChoices {
    // false: the built-in subgradient bound even when the library has CLP
    // (a build without CLP always uses it).
    bool linearProgram = true;
    // Each stage bounds its root by the subgradient first and builds the LP
    // (loading CLP's module) only when that bound does not close the root.
    bool subgradientFirst = false;
    // The LP's first solve by CLP's primal simplex, not the dual: on charts
    // with many optimal vertices (symmetric functions) its vertex guides
    // the rounding to an optimal cover at the root (Z9sym: 2 nodes, not 71).
    bool primalFirstSolve = false;
    // The rows of a start cover (e.g. a heuristic's cover mapped to rows),
    // asked for at most once, when a stage's root is still open after its
    // bound and dives, and then offered as a cover; empty: none.
    std::function<std::vector<std::uint32_t>()> lateStart;
};

// Solves `problem` exactly within `deadline`, starting from `start` (a cover,
// e.g. the greedy one, in any order; empty for none). Columns that no row
// covers are left out, and identical columns (repeated minterms) are solved
// as one.
ExactCoverResult SolveExactCover(const CoverProblem& problem, std::span<const std::uint32_t> start,
                                 Deadline& deadline, const SearchChoices& choices);
// The same with the default choices; useLinearProgram is choices.linearProgram.
ExactCoverResult SolveExactCover(const CoverProblem& problem, std::span<const std::uint32_t> start,
                                 Deadline& deadline, bool useLinearProgram = true);

// Knuth's estimate of the nodes the products stage of SolveExactCover would
// need to prove that no cover of `problem` has fewer rows than `cover` (a
// cover, e.g. the best found): `probes` random paths through its search tree
// with that cover as the incumbent, drawn deterministically (seed `seed`)
// and within `deadline`. Tells how far a search is from a proof without
// running it. Cost: a root bound, then about (mean depth) bounded nodes per probe.
TreeEstimate EstimateProductTree(const CoverProblem& problem, std::span<const std::uint32_t> cover,
                                 Deadline& deadline, const SearchChoices& choices,
                                 std::uint32_t probes, std::uint64_t seed);

// The filled chart of a McCluskey (in a CoverSelector or after Solve) as a
// covering problem: row i is PI#(i+1) with the literals of its product, and
// a column per distinct minterm (the chart's column classes) in order of its
// first chart column, so repeated minterms are one column. O(c log c + PIs *
// variables) for c cells of the classes.
CoverProblem CoverProblemOf(const McCluskey& chart);

// The knobs of the exact cover.
struct ExactCoverOptions {
    double timeLimitSeconds = 10.0;  // <= 0: no limit
    // The work limit in search nodes (0: none); with a time limit too, the
    // first to end wins. A search ended by it is the same on every machine.
    std::uint64_t nodeLimit = 0;
    bool linearProgram = true;  // false: the subgradient bound, not CLP's LP
    // Stops the search once nonzero (e.g. set by a signal handler); nullptr:
    // none. Must outlive the search.
    const StopFlag* stop = nullptr;
};

// A CoverSelector for McCluskey::Solve that runs SolveExactCover on the chart,
// from the greedy cover, and returns the chosen rows in ascending order.
// A product repeated in the chart (repeated minterms that combine with
// nothing) is solved as its first row, so repeats cost nothing. The
// outcome is written to `*result`, which must outlive the Solve call.
CoverSelector ExactCoverSelector(const ExactCoverOptions& options, ExactCoverResult* result);

// What the rows of a cover are: products of a sum of products, or the sums
// of a product of sums (--pos).
enum class CoverTerm : std::uint8_t { kProduct, kSum };

// The certificate line, without a line end:
//   minimum: 2 products, 4 literals (proven)
//   best found: 137 products, 951 literals; no cover has fewer products, and none of 137
//     products has fewer than 940 literals (time limit reached)
//   best found: 152 products, 1040 literals; no cover has fewer than 131 products (time
//     limit reached)
//   best found: 3 products, 7 literals; no lower bound was reached (interrupted)
//   best found: 9 products, 30 literals; no cover has fewer than 8 products (work
//     limit reached)
// (each on one line); with CoverTerm::kSum "sums" in place of "products".
std::string CertificateLine(const ExactCoverResult& result, CoverTerm term = CoverTerm::kProduct);

}  // namespace qmsop
