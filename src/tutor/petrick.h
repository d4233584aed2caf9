// SPDX-License-Identifier: MIT
// Petrick's method: the chart reduced step by step (essential rows, row and
// column dominance), the product of sums over its cyclic core, that product
// multiplied out with absorption, and every minimum cover.
//
//   essential: PI#2 (only row of column 3)
//   row dominance: PI#4 removed (PI#1 covers its columns with fewer literals)
//   column dominance: column 5 removed (every row of column 7 covers it)
//   P = (P1 + P3)(P1 + P5)(P3 + P5) = P1P3 + P1P5 + P3P5
//
// Algorithm: to a fixed point, (1) a column with one row left chooses that
// row; (2) a row is removed when it covers no column left, or when another
// row covers all of its columns with strictly fewer literals (a row of
// equal cost stays, so that no minimum cover is lost); (3) a column is
// removed when another column's rows are among its own (covering that one
// covers it; of two equal columns the later goes). Every cover of fewest
// products, then literals, keeps the chosen rows and lies within the rows
// left, so the minimal terms of the core's product of sums, each with the
// chosen rows, include every minimum cover. The product is multiplied one
// sum at a time over bitsets of the core's rows, dropping absorbed terms.
// Cost: dominance O((rows^2 + columns^2) * (rows + columns) / 64) per pass,
// word-parallel over bitsets; the expansion is
// exponential, so it stops past kMaxPetrickRows core rows or
// PetrickLimits::maxTerms terms. Invariant: rows and columns are named by
// their index in the problem.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "cover/cover.h"
#include "tutor/function.h"

namespace qmsop {

// Most rows of a cyclic core that the expansion takes (one word per term).
inline constexpr std::uint32_t kMaxPetrickRows = 64;

struct PetrickLimits {
    std::size_t maxTerms = 4096;  // terms of a partial product before giving up
};

// One reduction step, in the order taken.
struct PetrickStep {
    enum class Kind : std::uint8_t {
        kEssential,        // `row` is the only row of `column`
        kEmptyRow,         // `row` covers no column left
        kRowDominance,     // `other` covers `row`'s columns with fewer literals
        kColumnDominance,  // every row of column `other` covers `column`
    };
    Kind kind = Kind::kEssential;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    std::uint32_t other = 0;
    bool secondary = false;  // kEssential: found after a dominance step
};

struct PetrickResult {
    std::vector<std::uint32_t> essentials;    // chosen rows, ascending
    std::vector<std::uint32_t> afterRows;     // rows left after the first essentials
    std::vector<std::uint32_t> afterColumns;  // columns left then
    std::vector<PetrickStep> steps;
    std::vector<std::uint32_t> coreRows;  // the cyclic core, ascending
    std::vector<std::uint32_t> coreColumns;
    std::vector<std::vector<std::uint32_t>> sums;  // per core column, its rows
    // The product multiplied out: every minimal term (core rows,
    // ascending), by products, then literals, then rows.
    bool expanded = false;
    std::vector<std::vector<std::uint32_t>> terms;
    // Every minimum cover (chosen rows and a term, ascending), in the
    // terms' order; empty when not expanded.
    std::vector<std::vector<std::uint32_t>> minimumCovers;
    std::uint32_t minProducts = 0;
    std::uint64_t minLiterals = 0;
};

// Runs the method on `problem`; columns no row covers are ignored.
PetrickResult Petrick(const CoverProblem& problem, const PetrickLimits& limits = {});

// Most terms of the expansion and minimum covers written.
inline constexpr std::size_t kPetrickShown = 12;
// Most reduction steps written, and most rows or columns of a chart drawn
// (a larger chart, or core, is given by its size).
inline constexpr std::size_t kPetrickStepsShown = 60;
inline constexpr std::size_t kPetrickChartShown = 40;

// Writes the method's section for `func` (whose Problem() gave `result`);
// `exact` is the exact cover, written when the core was not multiplied out.
void WritePetrick(std::ostream& out, const TutorFunction& func, const PetrickResult& result,
                  const ExactCoverResult& exact);

}  // namespace qmsop
