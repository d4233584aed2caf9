// SPDX-License-Identifier: MIT
#include "io/plain_line.h"

#include <algorithm>

namespace qmsop {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsTokenChar(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Longest number token read here: 9 digits never reach 2^32.
constexpr std::size_t kMaxDigits = 9;

// The line and the place reached in it.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text(text) {}

    // Skips spaces and tabs.
    void Skip()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
            ++at;
        }
    }
    // After blanks, `wanted` (a lower-case letter also as a capital when
    // `capital`); true when it was there.
    bool Take(char wanted, bool capital = false)
    {
        Skip();
        if (at < text.size() && (text[at] == wanted || (capital && text[at] == wanted - 32))) {
            ++at;
            return true;
        }
        return false;
    }
    // The token at the place (letters and digits), then the ',' or ')' that
    // ends it, in `end`; false when another character ends it.
    bool Token(std::string_view& token, char& end)
    {
        const std::size_t from = at;
        while (at < text.size() && IsTokenChar(text[at])) {
            ++at;
        }
        if (at == text.size() || (text[at] != ',' && text[at] != ')')) {
            return false;
        }
        token = text.substr(from, at - from);
        end = text[at++];
        return true;
    }
    // A list of numbers below `limit` up to its ')', into `values`; one
    // pass over the digits.
    bool Numbers(std::uint64_t limit, std::vector<std::uint32_t>& values)
    {
        values.clear();
        Skip();
        std::uint32_t value = 0;
        std::size_t digits = 0;
        const char* const end = text.data() + text.size();
        for (const char* next = text.data() + at; next != end; ++next) {
            const char c = *next;
            if (IsDigit(c)) {
                value = value * 10 + static_cast<std::uint32_t>(c - '0');
                ++digits;
                continue;
            }
            if (c != ',' && c != ')') {
                return false;
            }
            if (digits != 0) {
                if (digits > kMaxDigits || value >= limit) {
                    return false;
                }
                values.push_back(value);
            }
            if (c == ')') {
                at = static_cast<std::size_t>(next + 1 - text.data());
                return true;
            }
            value = 0;
            digits = 0;
        }
        return false;
    }
    // The end of the line: the newline, which must be its last character.
    bool LineEnd()
    {
        Skip();
        return at + 1 == text.size() && text[at] == '\n';
    }
    // Blanks up to the end of the text or a newline that is its last
    // character; a carriage return only just before that newline.
    bool BlankRest()
    {
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '\n') {
                return at + 1 == text.size();
            }
            const bool lineEnd = c == '\r' && at + 2 == text.size() && text[at + 1] == '\n';
            if (c != ' ' && c != '\t' && !lineEnd) {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view text;
    std::size_t at = 0;
};

// The name list up to its ')', into `names` (their room reused); false for
// a token too long, a name given twice or too many names.
bool Names(Cursor& cursor, std::vector<std::string>& names)
{
    cursor.Skip();
    std::size_t count = 0;
    std::string_view token;
    char end = 0;
    do {
        if (!cursor.Token(token, end) || token.size() > kMaxTokenLength) {
            return false;
        }
        if (token.empty()) {
            continue;
        }
        if (count == kPlainMaxVars ||
            std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count), token) !=
                names.begin() + static_cast<std::ptrdiff_t>(count)) {
            return false;
        }
        if (count == names.size()) {
            names.emplace_back(token);
        } else {
            names[count].assign(token);
        }
        ++count;
    } while (end != ')');
    names.resize(count);
    return true;
}

}  // namespace

bool PlainLineReader::Read(std::string_view text, BooleanFunction& func)
{
    Cursor cursor(text);
    if (!cursor.Take('f', true) || !cursor.Take('(') || !Names(cursor, func.names) ||
        !cursor.Take('=') || !cursor.Take('m') || !cursor.Take('(')) {
        return false;
    }
    const std::uint64_t limit = std::uint64_t{1} << func.numVars();
    if (!cursor.Numbers(limit, func.minterms)) {
        return false;
    }
    if (cursor.LineEnd()) {
        func.dontCares.clear();
        return true;
    }
    if (!cursor.Take('+') || !cursor.Take('d', true) || !cursor.Take('(') ||
        !cursor.Numbers(limit, func.dontCares) || !cursor.BlankRest()) {
        return false;
    }
    // A don't-care that is also a minterm is warned about.
    const std::size_t words = std::max<std::size_t>(1, limit / 64);
    isMinterm.resize(std::max(isMinterm.size(), words));
    for (const std::uint32_t m : func.minterms) {
        isMinterm[m / 64] |= std::uint64_t{1} << (m % 64);
    }
    const bool apart =
        std::none_of(func.dontCares.begin(), func.dontCares.end(),
                     [&](std::uint32_t d) { return (isMinterm[d / 64] >> (d % 64) & 1u) != 0; });
    // Cleared for the next line: the words, or the minterms' words when fewer.
    if (words <= func.minterms.size()) {
        std::fill_n(isMinterm.begin(), words, 0);
    } else {
        for (const std::uint32_t m : func.minterms) {
            isMinterm[m / 64] = 0;
        }
    }
    return apart;
}

}  // namespace qmsop
