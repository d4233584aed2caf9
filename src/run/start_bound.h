// SPDX-License-Identifier: MIT
// A cheap lower bound on the products of any cover of a PLA: care points no
// two of which one product can serve (an independent set), looked for in
// the cubes of a given cover, so that a cover whose size the bound reaches
// is known to be minimal in products without listing a prime.
//
//   f = a xor b: cover 10 f, 01 f     points 10 f, 01 f
//   supercube(10, 01) = -- meets OFF(f) at 00: no product holds both,
//   so every cover of f has 2 products or more: this one is minimal
//
// Algorithm: for each cube c of the cover (most literals first) and each
// output o it serves, up to kCandidates ON points of c that no other cube
// of the cover and no DC cube serves for o (found by splitting c on the
// inputs those cubes bind; each leaf gives its all-0 and its all-1 corner,
// in output order, so c's candidates come from its first outputs), then a
// greedy pass: c's first candidate incompatible with every point taken,
// and exchanges (a point taken swapped for another of its cube's when that
// lets one more cube in); twice, the cubes in the cover's order and with the
// most literals first, the larger count kept.
// Two points (x, o), (y, p) are compatible when the supercube of x and y
// meets no OFF cube of o or p: then that supercube serving o and p is an
// implicant, a product holding both; otherwise no product holds both, so
// a cover needs one product per point taken. Cost: O(candidates · taken ·
// |OFF_o|) cube checks at worst, each O(W), stopped by the work limit (the
// bound found so far stays valid). Invariants: the bound is never above the
// products of any cover of ON within ON ∪ DC when `off` is the exact
// complement of ON ∪ DC; it is the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cube/pcube.h"

namespace qmsop {

// Work units (point-search nodes and OFF-cube checks) of IndependentPointsBound.
inline constexpr std::uint64_t kIndependentPointsWork = 20'000'000;

// The number of pairwise incompatible care points found in the cubes of
// `cover` (a cover of ON within ON ∪ DC, same shape as `dc` and `off`;
// `off` the complement of ON ∪ DC): no cover of ON within ON ∪ DC has fewer
// products.
std::size_t IndependentPointsBound(const Cover& dc, const Cover& off, const Cover& cover,
                                   std::uint64_t workLimit = kIndependentPointsWork);

}  // namespace qmsop
