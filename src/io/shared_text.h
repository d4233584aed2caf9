// SPDX-License-Identifier: MIT
// The text of a multi-output cover: each output's result line, then each
// product that serves two outputs or more, named with the outputs it serves.
//
//   f(a,b,c) = ab + c
//   g(a,b,c) = ab + c'
//   shared product ab: f, g
//
// A product's literals are in input order ("a'" the complement, "1" the
// product of none); an output without products is "0". With --result-only
// the shared-product lines are left out. The certificate of an exact cover
// (--exact) is the last line:
//
//   minimum: 3 products, 4 literals (proven)
//
// Cost: O(outputs · products · W)
// plus the text written.
#pragma once

#include <iosfwd>

#include "io/shared_cover.h"

namespace qmsop {

// Writes one line per output and, unless `resultOnly`, one per shared product.
void WriteSharedText(std::ostream& out, const SharedCover& shared, bool resultOnly);

}  // namespace qmsop
