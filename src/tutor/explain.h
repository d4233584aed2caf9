// SPDX-License-Identifier: MIT
// The explained report of --explain: the tabulation with each implicant's
// binary cube beside its minterms, each prime implicant with its points, its
// cube and its product, essential and chosen rows marked, and a note on
// whether the greedy cover is minimal.
//
//   Explained:
//     tabulation (cube bits in name order; *: combined):
//       0    000  *
//       ----
//       ...
//       0,2 (2)  0-0  PI#1
//     prime implicants (E: essential, *: chosen):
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
#include "tabulation/quine.h"
#include "tutor/function.h"

namespace qmsop {

// Writes the section; `quine` is the tabulation, whose columns must not
// have been released; `exact` is the exact cover to compare the greedy one
// with (nullopt when the run's cover is already the exact one).
void WriteExplained(std::ostream& out, const TutorFunction& func, const Quine& quine,
                    const std::optional<ExactCoverResult>& exact);

}  // namespace qmsop
