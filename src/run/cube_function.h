// SPDX-License-Identifier: MIT
// --cube: one function minimised by the Espresso-style heuristic instead of
// tabulation and the chart. Up to kTruthTableMaxVars variables it runs on
// the truth table (cube/truth_table_minimize.h): memory O(2^n) bits and
// 16-bit counts, time O(n^2 · Σ cube sizes) per pass. Past that, the
// minterms are the ON-set's cubes and the don't-cares the DC-set's, one cube
// each, for the general cube heuristic (cube/minimize.h), so memory stays
// O((minterms + don't-cares + the OFF-set's cubes) · W), never 2^n points.
//
//   f(a,b,c) = m(1,3,5,7) + d(0)   ->   ON 001 011 101 111, DC 000   ->   --1
//
// Up to kCompareGreedyVars variables the greedy cover (GreedyCubes) is
// computed too and kept when it has fewer products, then fewer literals, so
// the result is never larger than the default run's there; past that the
// heuristic's cover stands alone. Cost: the heuristic's, plus the tabulation
// at few variables. Invariant: the cover is checked (on the truth table, or
// by tautology past it: every minterm covered, nothing outside the minterms
// and don't-cares) before it is returned as verified.
#pragma once

#include <cstdint>
#include <string>

#include "cube/pcube.h"
#include "io/function.h"

namespace qmsop {

// The most variables at which the greedy cover is computed for comparison.
inline constexpr std::uint32_t kCompareGreedyVars = 12;

// The cover of one function and how it was made.
struct CubeFunctionCover {
    Cover cover{CubeShape{}};     // numVars inputs, one output
    std::string method = "cube";  // or "greedy" when the greedy cover won
    bool verified = false;        // passed the tautology check
};

// The cover of `func` (numbers at or above 2^n count by their lowest n
// bits; a number that is both a minterm and a don't-care is a minterm).
CubeFunctionCover CubeCoverOf(const BooleanFunction& func);

}  // namespace qmsop
