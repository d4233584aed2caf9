// SPDX-License-Identifier: MIT
// Irredundant cover by a minimum cover of the partially redundant cubes, as
// in ESPRESSO-II (Brayton et al., Logic Minimization Algorithms for VLSI
// Synthesis, 1984, ch. 4; Rudell's 1986 thesis):
//
//   E  = the relatively essential cubes: not covered by F - {p} ∪ D
//   Rt = the totally redundant cubes: covered by E ∪ D (dropped)
//   Rp = the rest, partially redundant
//   for each p in Rp, split p's space on inputs (and outputs) until, in each
//   region, E ∪ D covers it (no row) or every cube of Rp that meets it
//   contains it: the row "one of these cubes" of a covering matrix
//   keep E and a cover of the matrix's rows by few cubes of Rp
//
// The cover of the rows is greedy: columns that a row alone names, then the
// column that covers most of the rows still open (each row weighted by the
// inverse of its length), then the chosen columns not needed are dropped;
// then, unless every column was forced by those reductions (the cover is a
// minimum), the exact branch and bound of cover/cover.h, from that cover,
// within 200 search nodes (subgradient bound, no LP), keeps a smaller one if
// found.
// Cost: one tautology per cube for E and Rt; the splitting of each p is
// exponential in n at worst, so it stops at a budget of regions (200,000 in
// all), and past it the partially redundant cubes are dropped one at a time,
// most literals first, each when the others kept cover it.
// Invariant: the result is a subset of F, in F's order, and F ∪ D and the
// result ∪ D cover the same points.
#pragma once

#include "cube/pcube.h"

namespace qmsop {

// The cubes of f that an irredundant cover of f within d keeps, in f's
// order; no cube of the result is covered by the others and d.
Cover IrredundantCover(const Cover& f, const Cover& d);

}  // namespace qmsop
