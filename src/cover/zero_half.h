// SPDX-License-Identifier: MIT
// {0,1/2}-Chvátal–Gomory cuts of a 0-1 covering program, separated from an
// LP solution (Caprara & Fischetti 1996; Koster, Zymolka & Kutschka 2009).
//
//   rows  x0 + x1 >= 1,  x1 + x2 >= 1,  x0 + x2 >= 1   at x* = (1/2, 1/2, 1/2)
//   half their sum:  x0 + x1 + x2 >= 3/2,  rounded up:  x0 + x1 + x2 >= 2
//
// Algorithm: a cut is half the sum of an odd combination of rows (each with
// integer coefficients and right-hand side, valid for every 0-1 point of the
// program) and of bounds x_i <= 1, rounded up. Its violation at x* is
// (1 - S) / 2 where S is the rows' slacks plus min(x*_i, 1 - x*_i) over the
// variables of odd coefficient, so the separation looks for a set of rows
// of small S whose right-hand sides sum to an odd number (after the bounds
// x_i <= 1 taken for the odd variables with x*_i > 1/2). Heuristic of Koster
// et al.: rows of slack < 1 as bit vectors over the fractional variables
// (mod 2), Gaussian elimination with the costliest variable first; each row
// met on the way whose S < 1 and whose parity is odd gives a cut. The cut's
// coefficients are then computed again from its rows in integer arithmetic,
// over every variable, so each cut is a Chvátal–Gomory cut of the rows given:
// valid for every 0-1 point that satisfies them, whatever x* was.
// Cost: O(m * f * m / 64) words for m rows of slack < 1 and f fractional
// variables, plus O(nnz of a cut's rows) per cut; memory O(m * m / 64) words
// for the elimination and only the maxCuts best cuts held at any time.
// Invariants: every cut has integer data and a right-hand side >= 1 (and
// coefficients >= 0 when the rows' are); the result is a function of the
// input only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qmsop::cover {

// A row sum coefficient[k] * x[variable[k]] >= rhs with integer data;
// variables ascending and distinct.
struct IntegerRow {
    std::vector<std::uint32_t> variable;
    std::vector<std::int64_t> coefficient;
    std::int64_t rhs = 1;
};

// Up to `maxCuts` {0,1/2}-cuts of the rows (each valid for the program's 0-1
// points), of violation at least `minViolation` at x (numVariables values in
// [0, 1]), most violated first.
std::vector<IntegerRow> SeparateZeroHalf(std::span<const IntegerRow> rows,
                                         std::span<const double> x, std::size_t maxCuts,
                                         double minViolation = 0.01);

// The activity of `row` at x minus its right-hand side (negative: violated).
double Slack(const IntegerRow& row, std::span<const double> x);

}  // namespace qmsop::cover
