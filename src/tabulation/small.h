// SPDX-License-Identifier: MIT
// SmallMinimiser: the prime implicants and the greedy cover of a function of
// at most kSmallMaxVars variables, on truth tables, for the calls that need
// the result only (--result-only, the library's value call). Gives what the
// tabulation (tabulation/quine.h) and the chart (tabulation/mccluskey.h)
// give, without their minterm lists:
//
//   f(a,b,c) = m(1,3,5,7) + d(0)
//   prime implicants  PI#1 = (value 0, mask 1)  a'b'      PI#2 = (1, 6)  c
//   cover             PI#2                      f(a,b,c) = c
//
// A cube is (value, mask): the mask holds the eliminated variables, the value
// the others, with no bit of the mask. Bit order: variable i of n has the
// weight 2^(n-1-i), so the first name is the most significant bit.
//
// Algorithm: for each mask M, the set of points p whose cube (p without M, M)
// lies in the minterms and don't-cares, as a bitset of the 2^n points, mask
// size after mask size; the set of M + t holds the points of M whose
// neighbour across t is in too. Each wider mask is made from the mask without
// its highest variable only, and only while its set is not empty; a cube of
// M is prime when none of the masks one variable wider holds its points.
// The prime implicants are then numbered as the tabulation numbers them: by
// column (size), group (ones of the value), value, and within a value by the
// order in which the tabulation makes the masks (a constant table); a number
// listed k times (as minterm or don't-care) that stays alone is k rows. The
// greedy cover is the chart's (McCluskey::Solve): minterm numbers by
// candidate count, then first position in the list; a number not yet
// covered picks the candidate covering most uncovered minterms (repeats
// counted), the last row among equals.
// Cost: O(masks made × n × 2^n / 64) word operations for the implicants,
// O(rows × cube size + primes × log primes) for numbering them and listing
// each point's candidates, and for each product chosen its candidates' cube
// sizes. Memory: arrays of the 2^n points and of the 2^n masks' bitsets (8 KB
// for 8 variables), the lists of masks, rows and candidates; nothing is
// allocated once they have grown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/function.h"

namespace qmsop {

// Most variables of a function that SmallMinimiser takes.
inline constexpr std::uint32_t kSmallMaxVars = 8;

// A product term of a small function: the bits of `value` outside `mask` are
// its literals (a 1 for an uncomplemented one), the bits of `mask` its free
// variables.
struct SmallCube {
    std::uint32_t value = 0;
    std::uint32_t mask = 0;
};

// Reused from one function to the next; each Minimise replaces the last
// function's result.
class SmallMinimiser {
public:
    // Finds the prime implicants and the greedy cover of `func`. False, with
    // nothing found, when it is not a small function: no variables, more
    // than kSmallMaxVars, no minterm, or a number of 2^n or more.
    bool Minimise(const BooleanFunction& func);

    // Row i is PI#(i + 1) of the chart, in the tabulation's order.
    std::span<const SmallCube> primeImplicants() const { return rows; }
    // The rows of the cover in the order chosen, which is the result's order.
    std::span<const std::uint32_t> chosen() const { return chosen_; }
    std::uint32_t numVars() const { return numVars_; }

    // Appends the product of `cube` as the result line writes it ("a'c",
    // nothing for the constant 1) over `names` (numVars() of them).
    static void AppendProduct(std::string& text, SmallCube cube, std::uint32_t numVars,
                              const std::vector<std::string>& names);
    // Appends the chosen products joined by " + ".
    void AppendSumOfProducts(std::string& text, const std::vector<std::string>& names) const;

private:
    static constexpr std::uint32_t kPoints = 1u << kSmallMaxVars;
    static constexpr std::uint32_t kWords = kPoints >= 64 ? kPoints / 64 : 1;
    static_assert(kWords == 1 || kWords == 2 || kWords == 4);
    using Bits = std::array<std::uint64_t, kWords>;
    // A mask and the points of its cubes that lie in the function.
    struct MaskSet {
        std::uint32_t mask = 0;
        Bits points{};
    };

    // Reads the lists into the per-point arrays; false for a number out of range.
    bool ReadPoints(const BooleanFunction& func);
    // The prime implicants, numbered, into `rows`.
    void FindPrimeImplicants();
    // From `level`, the masks of one size, fills `nextLevel` with those one
    // variable wider and appends the prime cubes of `level` to `keys`;
    // kUsed is numWords.
    template <std::uint32_t kUsed>
    void SplitLevel();
    // The greedy cover of `func`'s minterms by `rows`, into `chosen_`.
    void SelectCover(const BooleanFunction& func);
    // The row covering `point` with the greatest gain, the last among equals.
    std::uint32_t BestRow(std::uint32_t point) const;

    std::uint32_t numVars_ = 0;
    std::uint32_t numWords = 1;
    Bits on{};  // minterms and don't-cares
    // Per point (and per mask, joinedOf) of the function: room for 2^n,
    // grown when a function needs more, filled before being read.
    std::vector<std::uint32_t> listed;  // times listed, minterm or don't-care
    std::vector<std::uint32_t> weight;  // times listed as a minterm
    std::vector<std::uint32_t> rowsOf;  // rows covering the point
    // Where each point's list of candidate rows starts in `candidates`
    // (ends, once the lists are filled).
    std::vector<std::uint32_t> candidateStart;
    std::vector<std::uint32_t> uncovered;  // weight while not covered, then 0
    std::vector<Bits> joinedOf;            // by mask: points joining a neighbour in the mask's set
    std::vector<MaskSet> level;            // the masks of one size
    std::vector<MaskSet> nextLevel;        // of the next size
    std::vector<std::uint64_t> keys;       // prime cubes with their place
    std::vector<SmallCube> rows;
    std::vector<std::uint32_t> candidates;  // the rows covering each point, ascending
    std::vector<std::uint32_t> distinct;    // the minterm numbers in order of first position
    std::vector<std::uint32_t> countStart;  // by candidate count, where its numbers begin
    std::vector<std::uint32_t> order;       // the minterm numbers by candidate count
    std::vector<std::uint32_t> chosen_;
};

}  // namespace qmsop
