// SPDX-License-Identifier: MIT
// Grading of --check: a student's sum of products against the function and
// its proven minimum, product by product.
//
//   check: a'b + a'bc + c
//     equivalent: yes
//     size: 3 products, 6 literals; the minimum is 2 products, 3 literals (proven)
//     not prime: a'bc (c can be dropped: a'b)
//     redundant: a'bc (covered by the others)
//     verdict: equivalent, not minimal
//
// Algorithm: the answer's points are enumerated product by product and
// compared with the function's on every point that is not a don't-care, in
// ascending order; a product is an implicant when none of its points is a
// 0 of the function, prime when dropping any one literal makes it cover a
// 0, redundant when every 1 of the function in it lies in another product;
// an essential prime is missing when no product equals it. Cost: O(2^n) for
// the points plus O(products * n * 2^free) for the products' tests.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cover/cover.h"
#include "tutor/answer.h"
#include "tutor/function.h"

namespace qmsop {

// The judgement of one answer.
struct Grade {
    bool equivalent = true;
    std::uint32_t difference = 0;  // when not equivalent: the first point that differs
    bool functionIsOne = false;    // the function's value there
    std::uint32_t products = 0;    // the answer's terms (none for an answer of 0s only)
    std::uint64_t literals = 0;
    std::uint32_t minProducts = 0;  // the exact cover's
    std::uint64_t minLiterals = 0;
    bool proven = false;   // the minimum is proven
    bool minimal = false;  // equivalent and no larger than the minimum
    // Terms (indices) that cover a 0 of the function, with the first such point.
    std::vector<std::pair<std::size_t, std::uint32_t>> notImplicants;
    // Implicant terms that are not prime, with the first variable they can lose.
    std::vector<std::pair<std::size_t, std::uint32_t>> notPrime;
    std::vector<std::size_t> redundant;  // terms whose 1s the others cover
    std::vector<std::uint32_t> missing;  // essential primes (rows) no term equals
};

// Grades `terms` against `func` and its exact cover `minimum`.
Grade GradeAnswer(const TutorFunction& func, const std::vector<AnswerTerm>& terms,
                  const ExactCoverResult& minimum);

// Writes the check section for `answer` (as given) under the function's
// name; every line ended.
void WriteGrade(std::ostream& out, const TutorFunction& func, const std::string& name,
                const std::string& answer, const std::vector<AnswerTerm>& terms,
                const Grade& grade);

}  // namespace qmsop
