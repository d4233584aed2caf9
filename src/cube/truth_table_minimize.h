// SPDX-License-Identifier: MIT
// Heuristic minimisation of one function of few variables on its truth table:
// the expand / irredundant / reduce iteration of Brayton et al., Logic
// Minimization Algorithms for VLSI Synthesis (1984), with the ON-, DC- and
// OFF-sets as bitsets of 2^n points and a count per point of the cubes that
// cover it, in place of the OFF-set's cubes and tautology checks.
//
//   f(a,b,c) = m(1,3,5,7) + d(0)   ->   ON 1,3,5,7  DC 0  OFF 2,4,6   ->   --1
//
//   F = expand(the ON points, fewest free neighbours first); F = irredundant(F)
//   E = essential primes; F -= E; their points turn don't-care
//   repeat F = irredundant(expand(reduce(F))) while products, then literals,
//     fall (reduce's order alternates: largest cube first, smallest first)
//   last gasp: each cube reduced alone; each reduced cube expanded towards
//     the others' lone points; the new primes that contain another reduced
//     cube join F; irredundant; kept when the cost falls
//   F += E
//   up to kTruthTableAllPassesVars variables, kTruthTablePasses whole runs,
//   each its own order (reduce's alternation starting either way; the ON
//   points of equal freedom ascending or descending); the cheapest is kept
//
// A cube is an implicant when none of its points is OFF; its points are
// visited a 64-bit word at a time (the lowest six variables inside a word).
// Expand takes the cubes with fewest literals first and raises, one at a time,
// the literal whose new half meets no OFF point and holds the most ON points
// covered by at most one other cube, then the one that leaves most literals
// raisable; a cube whose ON points the others cover is dropped instead.
// Irredundant keeps the cubes with a point covered once, then a greedy cover
// (most uncovered points, each weighted by the inverse of its count) of the
// points that only the other cubes cover; reduce shrinks each cube to the
// supercube of its ON points covered once; a prime is essential when one of
// its ON points has an OFF neighbour across each of its literals.
// Cost: each round O(n^2 · Σ max(1, cube size / 64) + Σ cube sizes) word
// operations (the rounds run while the cost falls: about 50 at 16 variables,
// 100 at 18); memory four bitsets of 2^n bits and 2^n 16-bit counts (a count
// that would pass 65,535 stays there, and the point counts as covered twice),
// plus the cubes. Invariant: after every step each ON point is covered and no
// cube meets OFF; the result's cubes are prime and irredundant.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cube/cube.h"

namespace qmsop {

// The most variables a truth table is made for: 2^24 points take 2 MiB per
// bitset and 32 MiB of counts.
inline constexpr std::uint32_t kTruthTableMaxVars = 24;

// The most variables at which every pass runs; above, one pass alone keeps
// 18 variables within a few seconds.
inline constexpr std::uint32_t kTruthTableAllPassesVars = 16;
inline constexpr std::uint32_t kTruthTablePasses = 4;

struct TruthTableStats {
    std::size_t essentialPrimes = 0;
    std::uint32_t passes = 0;
    std::uint32_t rounds = 0;     // rounds of reduce, expand and irredundant, all passes
    std::uint32_t lastGasps = 0;  // last-gasp steps that lowered the cost, all passes
};

// A cover of the ON points within ON ∪ DC by prime cubes, in the order the
// passes leave them; nullopt when numVars passes kTruthTableMaxVars. Points
// are values in the bit order of cube.h (the first variable the most
// significant bit), below 2^numVars; a point in both lists is ON.
std::optional<std::vector<Cube>> TruthTableMinimize(std::uint32_t numVars,
                                                    std::span<const std::uint32_t> on,
                                                    std::span<const std::uint32_t> dc,
                                                    TruthTableStats* stats = nullptr);

// True when `cubes` cover every ON point and no point outside ON ∪ DC (the
// lists as above): one visit of each cube's points. O(Σ cube sizes + 2^n/64).
bool IsTruthTableCover(std::uint32_t numVars, std::span<const std::uint32_t> on,
                       std::span<const std::uint32_t> dc, const std::vector<Cube>& cubes);

}  // namespace qmsop
