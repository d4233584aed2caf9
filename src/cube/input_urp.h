// SPDX-License-Identifier: MIT
// Tautology and the supercube of the complement of a cover over inputs alone
// (every cube serves every output), by the unate recursive paradigm (Brayton
// et al., Logic Minimization Algorithms for VLSI Synthesis, 1984, ch. 3), on
// one stack of words that the recursion reuses: no allocation per node.
//
//   stack: [cover: size · IW words][a cofactor: ≤ size · IW words] ...
//   F = x·F_x + x'·F_x'   split on the most binate input x, both cofactors
//                         written in turn above F, F itself never copied
//
// Only the input words of a cube are kept (IW = InputWords()); the output
// part, full in every cube, is left out. Each node costs O(size · IW) for
// the unate checks, the part counts and its cofactors; depth at most n, so
// the stack holds at most n + 1 covers. The worst case is exponential in n.
// Invariant: the answers do not depend on the choice of the splitting input
// (both are exact); a call leaves the stack's cubes for the next Clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "cube/pcube.h"

namespace qmsop {

class InputUrp {
public:
    // The most inputs bound in a cover whose points are listed in a table
    // of 2^8 bits (no recursion below it).
    static constexpr std::uint32_t kTableInputs = 8;
    using PointTable = std::array<std::uint64_t, 4>;

    explicit InputUrp(const CubeShape& shape);

    // Empties the cover. O(1); the stack's memory is kept.
    void Clear() { size_ = 0; }
    // Adds cube c with the parts that `raise` marks set (c | raise, input
    // words only). O(IW).
    void Add(CubeView c, CubeView raise)
    {
        const std::size_t at = size_ * inputWords_;
        if (words_.size() < at + inputWords_) {
            Reserve(at + inputWords_);
        }
        std::uint64_t* const to = words_.data() + at;
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            to[w] = c[w] | raise[w];
        }
        ++size_;
    }
    std::size_t Size() const { return size_; }

    // True when the cover contains every point of the inputs. The cover is
    // changed (its unate parts dropped): Clear before the next cover.
    bool Tautology();
    // The input words of the smallest cube containing every point outside
    // the cover, written to `out` (IW words); false, `out` undefined, when
    // the cover is a tautology.
    bool SupercubeOfComplement(std::span<std::uint64_t> out);

private:
    // The input on which to split the cover at `begin`: the most binate
    // (most cubes not free in it, then most balanced), else the unate one in
    // most cubes. Adds to *points, unless null, each cube's share of the
    // input space's points (counted with repeats).
    std::uint32_t SplitInput(std::size_t begin, std::size_t size, double* points);
    // Writes the cofactor of the cover at `begin` against value `part` (1:
    // 0, 2: 1) of `input` at `to`; returns its size.
    std::size_t Cofactor(std::size_t begin, std::size_t size, std::uint32_t input, unsigned part,
                         std::size_t to);
    // When `bound` (two bits per input) marks at most kTableInputs inputs,
    // lists them in `inputs` (kNoInput after the last), sets `points` to the
    // table of the points of the cover at `begin` over them (bit p % 64 of
    // word p / 64: input inputs[j] takes bit j of p) and returns true.
    // O(size · IW).
    bool Table(std::size_t begin, std::size_t size, const std::uint64_t* bound,
               std::array<std::uint32_t, kTableInputs>& inputs, PointTable& points) const;
    // Makes the stack hold `words` words.
    void Reserve(std::size_t words);
    bool TautologyAt(std::size_t begin, std::size_t size);
    // Writes the supercube of the cover at `begin` at `out`; the words from
    // `top` on are free.
    bool SupercubeAt(std::size_t begin, std::size_t size, std::size_t out, std::size_t top);

    static constexpr std::uint32_t kNoInput = ~std::uint32_t{0};

    CubeShape shape_;
    std::uint32_t inputWords_;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> words_;   // the stack of covers (and supercubes)
    std::vector<std::uint64_t> masks_;   // a node's spanned, 0 and 1 words
    std::vector<std::uint64_t> full_;    // each input word's bits in use
    std::vector<std::uint64_t> low_;     // their low bits, one per input
    std::vector<std::uint64_t> planes_;  // a node's counts of 01 and 10, in bit planes
};

}  // namespace qmsop
