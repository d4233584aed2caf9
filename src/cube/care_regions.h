// SPDX-License-Identifier: MIT
// The columns of a multi-output covering table without minterms: the care
// points that no essential prime covers, in regions met by the same primes
// at every point (after Espresso's exact mode, which derives its table from
// the partially redundant primes; Rudell 1986).
//
//   primes 1-0 f, 11- f, -00 f   E = {-00}  (000 needs it alone)
//   ON region 1-- f: 11- meets it, does not contain it; split on b:
//     10- f  lies in E ∪ 1-0 ...     11- f  ...  -> columns of the Rp primes
//
// Algorithm: E, the relatively essential primes (not covered by the other
// primes and DC: one tautology each, urp.h, over the cubes that meet the
// prime, found through bit sets of the cubes by literal and by output), are
// each a column of their own.
// The others that E ∪ DC does not cover are the partially redundant ones,
// Rp. Each cube of ON, for each of its outputs o, is a region r (its input
// cube serving o alone), split recursively as the unate recursive paradigm
// splits a tautology check, over the Rp primes and the E ∪ DC cubes that
// meet r, handed down the recursion:
//   - a cube of E ∪ DC contains r: r is covered, dropped;
//   - a column found already lies in the Rp primes that contain r: each
//     column of r contains those primes, so that column dominates them all,
//     and r is dropped (the columns kept are the same; columns found are
//     filed under one row each, and only those filed under a prime
//     containing r are compared). So no column is found twice, and a region
//     met again (ON cubes overlap) gives nothing new: its tree is the same
//     and each of its leaves is dropped here;
//   - the cubes are unate within r: the point of r that binds against every
//     binding cube is met only by the cubes that contain r, and every other
//     point of r outside E ∪ DC by those too, so one column holds for r: the
//     Rp primes that contain r;
//   - every Rp prime meeting r contains r: that column, unless E ∪ DC
//     covers r (one tautology, urp.h);
//   - else r is split on the most binate input.
// Columns that contain another are dropped at the end (each column
// compared with the kept ones filed under one of its rows; O(columns · kept
// · size) at worst).
// Cost: a leaf is at worst one minterm, so 2^n leaves per ON cube and output
// at worst; each node O((|Rp| + |E ∪ DC|) · W).
// Invariants: a set of primes covers ON within DC exactly when it meets
// every column; columns are in the order found (deterministic).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cover/deadline.h"
#include "cube/pcube.h"

namespace qmsop {

// The columns of the table over `primes` (rows by position).
struct CareColumns {
    std::vector<std::vector<std::uint32_t>> rows;  // each column's primes, ascending
};

// The columns of covering ON outside DC by `primes`, the primes of ON ∪ DC;
// nullopt once there are more than `maxColumns` (or 4 · maxColumns regions
// split) or `deadline` expires (looked at every 64 regions).
std::optional<CareColumns> CareRegionColumns(const Cover& primes, const Cover& on, const Cover& dc,
                                             std::size_t maxColumns, Deadline& deadline);

}  // namespace qmsop
