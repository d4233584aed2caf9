// SPDX-License-Identifier: MIT
// The unate recursive paradigm on positional covers: tautology, complement and
// the supercube of the complement (Brayton et al., Logic Minimization
// Algorithms for VLSI Synthesis, 1984, ch. 3; Rudell's 1986 thesis).
//
//   F = x·F_x + x'·F_x'    split on the most binate input x
//   F unate in x (x' nowhere) => F is a tautology iff F_x' is: the cubes free in x
//
// A cover over several outputs is first split on the output part: it is a
// tautology when each output's cofactor is, and its complement is the union of
// each output's complement, cubes with equal input parts merged into one
// serving all their outputs; outputs served by the same cubes share one
// recursion. Below that the recursion is on inputs only:
// depth at most n, each level O(size * W) for the cofactors and the choice of
// the splitting variable. The worst case is exponential in n (the complement
// of a cover can need 2^n/2 cubes); unate leaves, single cubes and
// containment merging keep common covers small.
// Invariant: a complement is disjoint from its cover and their union is a
// tautology; no operation changes the cover it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cube/input_urp.h"
#include "cube/pcube.h"

namespace qmsop {

// True when the cover contains every point (every input value, every output).
bool Tautology(const Cover& cover);

// True when every point of cube c lies in the cover: the tautology of the
// cofactor against c.
bool CoversCube(const Cover& cover, CubeView c);

// The working memory of CoversCube and SupercubeOutside: the cubes that meet
// the cube checked, its outputs grouped by the cubes that serve them, and
// the stack of the recursion. A MeetIndex keeps one between its queries, so
// that a check with the index allocates nothing once the memory is large
// enough.
struct CubeCheckMemory {
    explicit CubeCheckMemory(const CubeShape& shape) : urp(shape) {}

    InputUrp urp;
    std::vector<std::size_t> meet;           // the cubes meeting c
    std::vector<std::uint32_t> outputs;      // c's outputs
    std::vector<std::uint32_t> first;        // the first output of each output's group
    std::vector<std::uint32_t> starts;       // the outputs that start a group
    std::vector<std::uint32_t> firstOfWord;  // the outputs before each output word of c
    std::vector<std::uint32_t> found;        // SupercubeOutside: the groups not covered
    std::vector<std::uint64_t> key;          // each output's hash of the cubes serving it
    std::vector<std::uint64_t> notC;         // the input words of c's complement
    std::vector<std::uint64_t> super;        // a group's supercube
};

// The cubes of a cover indexed by their parts, so that the cubes that may
// meet a cube are found without a scan of the cover: one bit row over the
// cubes for each value of each input and for each output, and a query ANDs
// the rows of the cube's literals with the OR of its outputs' rows.
//
//   cubes 0: 1-- 10   1: 0-- 11   query 1-0 01: rows a=1 {0}, c=0 {0,1}, g {1}: none
//
// Building costs O(size * (2n + m)) bits; a query O(words of the rows * the
// literals and outputs of the cube), W = size / 64 words a row.
// Invariant: the candidates include every cube that meets the query in the
// cover the index was built from, so they stay a superset while its cubes
// only lose points (reduce, dropped outputs); cubes added after are not
// indexed.
class MeetIndex {
public:
    explicit MeetIndex(const Cover& cover);

    // Sets `out` to the cubes that may meet c, in ascending order.
    void Candidates(CubeView c, std::vector<std::size_t>& out) const;

    // Sets `out` to the cubes that lie within c (every bit of theirs is c's),
    // in ascending order: exact for the cover the index was built from.
    // O(row words * the bits c lacks).
    void Inside(CubeView c, std::vector<std::size_t>& out) const;

    // Sets `out` to the cubes at Distance at most 1 from c (those that may
    // have a consensus with it), in ascending order: exact for the cover the
    // index was built from. O(row words * the literals and outputs of c).
    void Near(CubeView c, std::vector<std::size_t>& out) const;

    // The words of each row: one bit per cube, cube i at bit i % 64 of word i / 64.
    std::size_t RowWords() const { return rowWords_; }
    // The working memory of the checks made with this index (not shared
    // between threads: a query changes it).
    CubeCheckMemory& Memory() const { return memory_; }

    // The cubes that have one part: input word w's bit b (64w + b), or
    // output j (2 * NumInputs() + j). O(1).
    const std::uint64_t* Row(std::size_t part) const { return rows_.data() + part * rowWords_; }
    // The output words of cube i, kept side by side for all cubes. O(1).
    const std::uint64_t* Outputs(std::size_t i) const
    {
        return outputs_.data() + i * (shape_.Words() - shape_.InputWords());
    }

private:
    // The row of bit 0 of cube word w.
    std::size_t FirstRow(std::uint32_t w) const;
    // scratch_ = every cube of the index.
    void SelectAll() const;
    // ORs the rows of c's outputs into `into` (rowWords_ words).
    void OrOutputRows(CubeView c, std::vector<std::uint64_t>& into) const;

    CubeShape shape_;
    std::size_t size_ = 0;
    std::size_t rowWords_ = 0;
    std::vector<std::uint64_t> rows_;             // 2 per input (values 0, 1), then 1 per output
    std::vector<std::uint64_t> outputs_;          // each cube's output words
    mutable std::vector<std::uint64_t> scratch_;  // a query's rows of literals, ANDed
    mutable std::vector<std::uint64_t> served_;   // a query's rows of outputs, ORed
    mutable std::vector<std::uint64_t> twice_;    // Near: two or more apart
    mutable CubeCheckMemory memory_;
};

// CoversCube of the cubes of `cover` that `skip` does not mark (skip has one
// flag per cube). Each of c's outputs (those served by the same cubes
// together) is one tautology of the inputs: no cover with output parts is
// built.
bool CoversCube(const Cover& cover, CubeView c, const std::vector<bool>& skip);

// CoversCube(cover, c, skip), the cubes meeting c found by `index`, built
// from `cover` (see MeetIndex): the same answer without a scan.
bool CoversCube(const Cover& cover, CubeView c, const std::vector<bool>& skip,
                const MeetIndex& index);

// CoversCube(cover, c) in the caller's working memory (built for the
// cover's shape): no allocation once the memory is large enough.
bool CoversCube(const Cover& cover, CubeView c, CubeCheckMemory& memory);

// The smallest cube containing every point of c that the cubes of `cover`
// not marked in `skip` leave out (within c: its parts are c's or fewer);
// nullopt when they cover c. The reduction of c against the others.
std::optional<std::vector<std::uint64_t>> SupercubeOutside(const Cover& cover, CubeView c,
                                                           const std::vector<bool>& skip);

// SupercubeOutside(cover, c, skip), the cubes meeting c found by `index`,
// built from `cover` (see MeetIndex).
std::optional<std::vector<std::uint64_t>> SupercubeOutside(const Cover& cover, CubeView c,
                                                           const std::vector<bool>& skip,
                                                           const MeetIndex& index);

// A cover of the points that `cover` leaves out, disjoint from it; halves are
// merged where a cube of one lies in a cube of the other.
Cover Complement(const Cover& cover);

// The complement, or nullopt once a partial complement passes `maxCubes`
// cubes (the complement of k disjoint two-literal cubes has 2^k): the work
// and memory stay bounded by the budget.
std::optional<Cover> ComplementWithin(const Cover& cover, std::size_t maxCubes);

// The smallest cube containing every point outside the cover; nullopt when
// the cover is a tautology. Cheaper than the complement: it never lists it.
std::optional<std::vector<std::uint64_t>> SupercubeOfComplement(const Cover& cover);

}  // namespace qmsop
