// SPDX-License-Identifier: MIT
// The ASCII character classes of the readers and writers of names: letters,
// digits, and the characters of a word (letters, digits, '_'). Independent of
// the locale, unlike <cctype>. Cost: O(1) each.
#pragma once

namespace qmsop {

inline bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A letter, a digit or '_'.
inline bool IsAsciiWordChar(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_';
}

}  // namespace qmsop
