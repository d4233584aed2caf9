// SPDX-License-Identifier: MIT
// TutorFunction: a minimised function as the teaching sections see it, its
// points, its prime implicants as cubes and the chart they make.
//
//   f(a,b,c) = m(0,1,2,5) + d(7)   ones {0,1,2,5}, don't-cares {7}
//   PI#1 00- a'b'                  primes[0], covers columns {0,1}
//
// Bit order: the first name is the most significant bit. Numbers at or
// above 2^n name their lowest n bits, as the tabulation groups them.
// Cost: building is O(primes * ones * n); a point table holds 2^n bytes,
// so n is at most kMaxTutorVars. Invariants: ones and don't-cares are
// ascending, distinct and disjoint (a number in both is a one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cover/cover.h"
#include "cube/cube.h"
#include "io/solution.h"

namespace qmsop {

// Most variables the teaching sections enumerate (2^n points).
inline constexpr std::uint32_t kMaxTutorVars = 20;

// The value of one point of a function.
enum class PointValue : std::uint8_t { kZero, kOne, kDontCare };

struct TutorFunction {
    std::string name = "f";  // the function's (a PLA output's) name
    std::vector<std::string> names;
    std::vector<std::uint32_t> ones;
    std::vector<std::uint32_t> dontCares;
    std::vector<Cube> primes;  // PI#1, PI#2, ... in chart order
    std::vector<Cube> chosen;  // the run's cover, in its order

    std::uint32_t numVars() const { return static_cast<std::uint32_t>(names.size()); }
    // The value of every point 0 .. 2^n - 1. O(2^n).
    std::vector<PointValue> Points() const;
    // The chart as a covering problem: column k is ones[k], row i is
    // primes[i] with its literals. O(primes * ones * n).
    CoverProblem Problem() const;
};

// The teaching view of a solved chart; nullopt when the function has no
// variables or more than kMaxTutorVars. With pos the primes are those of
// the complement, as the chart's are.
std::optional<TutorFunction> TutorFunctionOf(const Solution& solution);

// The exact cover of the chart (fewest products, then literals) within
// `seconds` (<= 0: no limit) or until `*stop` is raised. Exponential in the
// worst case; see cover/cover.h.
ExactCoverResult ExactMinimum(const TutorFunction& func, double seconds, const StopFlag* stop);

// The rows that are the only row of some column (the essential primes),
// ascending. O(cells).
std::vector<std::uint32_t> EssentialRows(const CoverProblem& problem);

// The points of `cube`, ascending. O(2^free + n).
std::vector<std::uint32_t> PointsOf(const Cube& cube);

// "0,1,5": the numbers joined by commas.
std::string NumberList(const std::vector<std::uint32_t>& numbers);

// The product of `cube` ("a'b"), "1" for the cube without literals.
std::string ProductText(const Cube& cube, const std::vector<std::string>& names);

// The total literals of the cubes.
std::uint64_t LiteralsOf(const std::vector<Cube>& cubes);

}  // namespace qmsop
