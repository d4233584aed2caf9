// SPDX-License-Identifier: MIT
// --format=markdown: the working of one function as GitHub-flavoured
// Markdown: a heading with the echo line, one table per column of the
// tabulation, the prime-implicant chart with the chosen rows marked, and the
// result line:
//
//   ### f(a,b,c) = m(1,3,5,7) + d(0)
//
//   **Tabulation**, column 1:
//
//   | Group | Minterms | Differences | Cube | Mark |
//   | ---: | --- | --- | --- | --- |
//   | 0 | 0 |  | `000` | ✓ |
//   ...
//   **Prime-implicant chart** (✓: chosen):
//
//   | Chosen | PI | Product | 1 | 3 | 5 | 7 |
//   | --- | ---: | --- | --- | --- | --- | --- |
//   |  | 1 | a'b' | X |  |  |  |
//   | ✓ | 2 | c | X | X | X | X |
//
//   **Result:** f(a,b,c) = c
//
// Mark: ✓ for an implicant that combined, "PI 2" for prime implicant 2.
// Text is escaped so that no name reads as markup (a backslash before
// Markdown's punctuation, "|" included); a constant result is written 0 or 1.
//
// Cost: linear in the worksheet (io/worksheet.h); one line per table row.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "io/worksheet.h"

namespace qmsop {

// Writes the Markdown of one function, ended by a blank line; a refused
// input writes its refusal only; context.resultOnly, the result only.
void WriteMarkdown(std::ostream& out, const Worksheet& sheet, const TypesetContext& context);

// `text` with a backslash before each character that Markdown (or GitHub's
// math) may read as markup, and each control byte as "?".
std::string MarkdownText(std::string_view text);

}  // namespace qmsop
