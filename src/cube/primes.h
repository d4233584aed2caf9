// SPDX-License-Identifier: MIT
// The multi-output prime implicants of a positional cover, from its cubes,
// never from its minterms.
//
//   F (inputs a b, outputs f g)    primes
//   1- 10                          1- 10    a serves f
//   -1 01                          -1 01    b serves g
//   11 10                          11 11    ab serves both
//
// A multi-output prime is an input cube with a maximal output set that lies
// in F for each of its outputs: a prime of F with the output part taken as
// one more many-valued variable (Brayton et al., Logic Minimization
// Algorithms for VLSI Synthesis, 1984). Algorithm: the unate recursive
// paradigm on the input that most cubes bind (binate first):
//
//   P(F) = max( x'·P(F_x') ∪ x·P(F_x) ∪ { p ∩ q : p ∈ P(F_x'), q ∈ P(F_x) } )
//
// since F = x'F_x' + xF_x + F_x'F_x and every prime of a product is the
// intersection of a prime of each factor; where F is unate in x the product
// term is P(F_x') itself. Leaves: no cube, one cube, cubes that bind no
// input (one prime: every input free, the union of the outputs), or a cover
// unate in every input whose cubes serve the same outputs (its cubes, none
// contained in another, are its primes). max()
// drops contained cubes through an index on their literals (containment.h;
// O(k^2 W) for k cubes at worst, far less in practice), or, for at most 64
// cubes, by a plain pass over the pairs; a cofactor compares only its cubes
// free in the split input with those that asked for its value (no other
// pair can hold one in the other). Cost: exponential in the
// worst case (a function can have 3^n/n primes); the budget bounds it.
// Invariants: the result holds every prime of F exactly once and nothing
// else, sorted (the order of their words), so it is the same on every run.
#pragma once

#include <cstddef>
#include <optional>

#include "cover/deadline.h"
#include "cube/pcube.h"

namespace qmsop {

// The multi-output primes of `cover`; nullopt once a partial result passes
// `maxPrimes` cubes or `deadline` expires (its time, stop flag or work
// units: the recursion counts no nodes, and spends k² / 2 units before each
// containment reduction of k cubes in a merge; it looks at the clock and
// the stop flag once in 64 calls).
std::optional<Cover> MultiOutputPrimes(const Cover& cover, std::size_t maxPrimes,
                                       Deadline& deadline);

}  // namespace qmsop
