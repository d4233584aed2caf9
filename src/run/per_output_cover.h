// SPDX-License-Identifier: MIT
// The per-output cover of a multi-output PLA, the yardstick the shared
// cover must not lose to: each output's ON- and DC-sets expanded to minterms,
// minimised alone by tabulation and the greedy chart cover (the --per-output
// path), and products with equal inputs merged into one serving all their
// outputs.
//
//   f = ab + c, g = ab + c'   ->   11- 11, --1 10, --0 01
//
// Cost: O(outputs · cubes · 2^n) to expand, then the tabulation of each
// output (exponential in n at worst); memory O(2^n) per output at a time.
// Hence only for few inputs (kPerOutputMaxInputs). Invariant: a point given
// as a don't-care is one, whatever else covers it (as the PLA reader takes
// it); the result covers every ON point outside DC and lies in ON ∪ DC.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cube/cube.h"
#include "cube/pcube.h"
#include "io/function.h"

namespace qmsop {

// The most inputs for which the per-output cover is computed beside the
// shared one: at 10 inputs a dense output tabulates in milliseconds.
inline constexpr std::uint32_t kPerOutputMaxInputs = 10;

// The per-output cover of the ON- and DC-set covers `on` and `dc` (one
// shape); nullopt when they have no inputs or more than `maxInputs`.
std::optional<Cover> PerOutputCover(const Cover& on, const Cover& dc, std::uint32_t maxInputs);

// The greedy cover of one function: its tabulation and the chart's greedy
// selection, as the default run chooses it.
std::vector<Cube> GreedyCubes(const BooleanFunction& func);

// The total number of input literals of a positional cover. O(size · W).
std::size_t LiteralsOf(const Cover& cover);

}  // namespace qmsop
