// SPDX-License-Identifier: MIT
// The PLA of a multi-output cover: one row per product, its output part
// naming every output it serves, of type f; with fd the don't-care set
// follows, with fr the off-set, with fdr both (Espresso's conventions).
//
//   .i 3              .type fr: the cover's rows, then the off-set's
//   .o 2              11- 11
//   .ilb a b c        --1 1~
//   .ob f g           --0 ~1
//   .type fr          0-0 0~
//   .p 4              0-1 ~0
//   11- 11
//   ...
//   .e
//
// Output values: '1' the row is in the output's ON-set (a product of the
// cover), '-' in its don't-care set, '0' in its off-set, '~' none of them;
// a type-f document writes '0' for "not served", as every reader takes it.
// The certificate of an exact cover (--exact) is a comment line before .e:
// "# minimum: 3 products, 4 literals (proven)".
// Cost: linear in the rows written.
#pragma once

#include <iosfwd>

#include "cube/platype.h"
#include "io/shared_cover.h"

namespace qmsop {

// Writes `shared` as a PLA of `type` (f, fd, fr or fdr); `dc` and `off` are
// the don't-care and off-set covers of the same shape, written when the type
// names them.
void WriteSharedPla(std::ostream& out, const SharedCover& shared, PlaType type, const Cover& dc,
                    const Cover& off);

}  // namespace qmsop
