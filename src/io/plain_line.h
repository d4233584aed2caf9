// SPDX-License-Identifier: MIT
// PlainLineReader: a quick reader of a function line that ReadFunction
// (io/function.h) accepts without a warning, for --all, where most lines are
// such lines. Anything else it leaves to ReadFunction, which refuses or warns
// as always:
//
//   f(a,b,c) = m(1,3,5,7) + d(0)       read here
//   f(a,b,c) = m(1,3,9)                left to ReadFunction (9 is 2^3 or more)
//   f(a,b) = m(1, 2)                   left to ReadFunction (a refusal)
//
// It takes the grammar as ReadFunction reads it (blanks between the parts,
// none inside a list, empty list items skipped, F and D for f and d) and
// declines what would warn: M for m, a name given twice, a number token that
// is not plain digits or has more than 9 of them, a number of 2^n or more, a
// don't-care that is also a minterm, text after the function; and more than
// kPlainMaxVars names.
// Cost: one pass over the line; a bitset of 2^n bits for the don't-cares'
// check. Memory: the bitset and the function's lists, kept from line to line.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/function.h"

namespace qmsop {

// Most names of a line that PlainLineReader reads.
inline constexpr std::uint32_t kPlainMaxVars = 16;

class PlainLineReader {
public:
    // Reads `text`, one whole line with its newline (or the last line of the
    // input without one), into `func`, reusing the room of its lists. True
    // when ReadFunction would accept it without a warning and give the same
    // function; false otherwise, and `func` is then unspecified.
    bool Read(std::string_view text, BooleanFunction& func);

private:
    std::vector<std::uint64_t> isMinterm;  // one bit per number below 2^n, cleared after use
};

}  // namespace qmsop
