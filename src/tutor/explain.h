// SPDX-License-Identifier: MIT
// The explained report of --explain: each prime implicant with its points,
// its binary cube and its product, essential and chosen rows marked, and a
// note on whether the greedy cover is minimal.
//
//   Explained:
//     prime implicants (E: essential, *: chosen; cube bits in name order):
//       E*  PI#1  1,3,5,7  --1  c
//           PI#2  0,1      00-  a'b'
//     note: the greedy cover is minimal (proven by the exact cover)
//
// Cost: O(primes * 2^free) for the point lists, plus the exact cover's
// search for the note when the cover was greedy.
#pragma once

#include <iosfwd>
#include <optional>

#include "cover/cover.h"
#include "tutor/function.h"

namespace qmsop {

// Writes the section; `exact` is the exact cover to compare the greedy one
// with (nullopt when the run's cover is already the exact one).
void WriteExplained(std::ostream& out, const TutorFunction& func,
                    const std::optional<ExactCoverResult>& exact);

}  // namespace qmsop
