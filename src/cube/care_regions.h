// SPDX-License-Identifier: MIT
// The columns of a multi-output covering table without minterms: the care
// ON-set split into regions, each met by the same primes at every point.
//
//   ON 1-- (output f), primes 1-0 f, 11- f   region 1-- f: 1-0 meets it, does not contain it
//     split on c:  1-0 f  contained by 1-0 only              -> column {1-0}
//                  1-1 f  met by 11- only, which contains it -> column {11-}
//
// Algorithm: each cube of ON, for each of its outputs o, is a region r (an
// input cube serving o alone) with the list of primes that serve o. A
// region inside the don't-care set is dropped (one tautology, urp.h); one
// that every prime meeting it contains is a leaf, and its column is that
// list: a point of r outside DC is covered exactly by the primes that
// contain r. Otherwise r is split in two on the input that most of the
// primes meeting but not containing it bind, and each half keeps the primes
// of r that meet it. Repeated columns (of one output) are kept once; the
// search's column dominance removes the rest. Cost: a leaf is at worst one
// minterm, so the worst case is 2^n leaves per ON cube and output; each node
// costs O(primes · W) and one DC tautology. It is the minterm table's
// columns merged wherever the primes cannot tell the points apart.
// Invariants: a cover of ON by primes is exactly a choice of rows meeting
// every column; columns are in the order they are found (deterministic).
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
    std::vector<std::uint32_t> output;             // each column's output
};

// The columns of covering ON outside DC by `primes` (which must be the
// primes of ON ∪ DC, or any cubes whose union covers ON within ON ∪ DC);
// nullopt once there are more than `maxColumns` or `deadline` expires.
std::optional<CareColumns> CareRegionColumns(const Cover& primes, const Cover& on,
                                             const Cover& dc, std::size_t maxColumns,
                                             Deadline& deadline);

}  // namespace qmsop
