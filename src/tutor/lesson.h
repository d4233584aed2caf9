// SPDX-License-Identifier: MIT
// The teaching sections of a text run, after the function's report: the
// explained prime implicants (--explain), the Karnaugh map (--kmap),
// Petrick's method (--petrick) and the grade of an answer (--check=EXPR),
// in that order, each followed by an empty line.
//
// Cost: each section's own (see tutor/*.h); the exact cover is searched
// once, within the run's time limit, when a section needs the minimum.
// Invariant: nothing is written when no section is asked for, so the
// default output is unchanged.
#pragma once

#include <iosfwd>
#include <string>

#include "io/solution.h"
#include "run/options.h"
#include "run/run.h"

namespace qmsop {

// True when `options` ask for a teaching section.
bool WantsLesson(const RunOptions& options);

// The trace's "kmap" member for --kmap --format=json: the map's JSON
// (tutor/kmap.h); empty without --kmap or outside 2 to 6 variables.
std::string KMapJsonOf(const Solution& solution, const RunOptions& options);

// Writes the sections `options` ask for about `solution`. kAccepted, or for
// --check kCheckFailed (not equivalent or not minimal) or kCheckUnreadable
// (the answer cannot be read; the reason goes to options.messages).
RunStatus WriteLesson(std::ostream& out, const Solution& solution, const RunOptions& options);

}  // namespace qmsop
