// SPDX-License-Identifier: MIT
#include "tutor/answer.h"

#include <algorithm>
#include <optional>

#include "base/ascii.h"

namespace qmsop {

namespace {

// True when every name is a letter and an optional digit suffix.
bool SplitsWords(const std::vector<std::string>& names)
{
    return std::all_of(names.begin(), names.end(), [](const std::string& name) {
        return !name.empty() && IsAsciiLetter(name[0]) &&
               std::all_of(name.begin() + 1, name.end(), IsAsciiDigit);
    });
}

// The reader's position and its refusal.
class AnswerReader {
public:
    AnswerReader(std::string_view text, const std::vector<std::string>& names)
        : text(text), names(names), split(SplitsWords(names))
    {
    }

    // Reads a term, then either stops at the end or takes one separator and loops. An empty or
    // blank text, or a trailing "+", fails in Term with "expected a product". Only this path sets
    // accepted; a Refused answer keeps accepted false and holds no terms.
    Answer Read()
    {
        Answer answer;
        for (;;) {
            AnswerTerm term;
            if (!Term(term)) {
                return Refused();
            }
            answer.terms.push_back(std::move(term));
            SkipBlanks();
            if (AtEnd()) {
                break;
            }
            if (!Take("+") && !Take("|") && !Take("\u2228")) {
                Fail("expected + or the end of the answer");
                return Refused();
            }
        }
        answer.accepted = true;
        return answer;
    }

private:
    // One product: factors until a term separator or the end.
    bool Term(AnswerTerm& term)
    {
        // One literal per name, all free at first, so an accepted product always has one entry per
        // variable in name order.
        std::vector<Literal> literals(names.size(), Literal::kFree);
        bool any = false;
        for (;;) {
            SkipBlanks();
            // Separators are only peeked here so that Read consumes them.
            if (AtEnd() || Peek("+") || Peek("|") || Peek("\u2228")) {
                break;
            }
            // A conjunction sign is taken only after a first factor; a leading "&" reaches Factor
            // and fails there as not a name.
            if (any && (Take("&") || Take("*") || Take("\u00b7") || Take("\u2227"))) {
                SkipBlanks();
            }
            if (!Factor(literals, term.empty)) {
                return false;
            }
            any = true;
        }
        if (!any) {
            return Fail("expected a product");
        }
        term.cube = Cube(std::move(literals));
        return true;
    }

    // A name or a constant, negated by prefixes and primes.
    bool Factor(std::vector<Literal>& literals, bool& empty)
    {
        bool negated = false;
        while (Take("!") || Take("~") || Take("\u00ac")) {
            negated = !negated;
            SkipBlanks();
        }
        const std::size_t start = pos;
        // A constant leaves the literals unchanged and only decides emptiness: "0" gives one
        // false, negated false, so empty; "1'" gives one true, negated true, so empty; "!0" gives
        // negated true against one false, so it is not empty.
        if (pos < text.size() && (text[pos] == '0' || text[pos] == '1')) {
            const bool one = text[pos] == '1';
            ++pos;
            negated ^= Primes();
            empty = empty || one == negated;
            return true;
        }
        const std::optional<std::uint32_t> v = Name();
        if (!v) {
            // The recorded column is where the name should start, after any prefixes.
            pos = start;
            return Fail(AtEnd() ? "expected a name" : "expected a name of the function");
        }
        // Prefix and postfix parities combine by inequality: "!a'" flips twice and sets a to 1.
        Set(literals, *v, negated != Primes(), empty);
        return true;
    }

    // Reads one name: a whole word, or with split words a letter and its
    // digits ("ab'" is read as a, then b'). nullopt for an unknown name.
    std::optional<std::uint32_t> Name()
    {
        if (pos >= text.size() || !IsAsciiLetter(text[pos])) {
            return std::nullopt;
        }
        std::size_t end = pos + 1;
        // With split names the word is a letter and its digits, so "x12y" reads x12 and then y.
        while (end < text.size() &&
               (split ? IsAsciiDigit(text[end]) : IsAsciiWordChar(text[end]))) {
            ++end;
        }
        const std::optional<std::uint32_t> v = Lookup(text.substr(pos, end - pos));
        // On an unknown name pos stays put, so the failure column points at the word.
        if (v) {
            pos = end;
        }
        return v;
    }

    std::optional<std::uint32_t> Lookup(std::string_view word) const
    {
        // With duplicate names the first one's index is used.
        const auto it = std::find(names.begin(), names.end(), word);
        if (it == names.end()) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(it - names.begin());
    }

    // Sets variable v (negated or not); a clash makes the product empty.
    static void Set(std::vector<Literal>& literals, std::uint32_t v, bool negated, bool& empty)
    {
        const Literal want = negated ? Literal::kZero : Literal::kOne;
        // "a a'" makes the term empty, and the last literal stays stored; repeating the same
        // literal changes nothing.
        if (literals[v] != Literal::kFree && literals[v] != want) {
            empty = true;
        }
        literals[v] = want;
    }

    // Consumes postfix primes; true for an odd count.
    bool Primes()
    {
        bool odd = false;
        while (Take("'") || Take("\u2019")) {
            odd = !odd;
        }
        return odd;
    }

    void SkipBlanks()
    {
        // Only spaces and tabs are blanks; any other character, such as an inner newline, fails as
        // not a name.
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
            ++pos;
        }
    }
    bool AtEnd() const { return pos >= text.size(); }
    bool Peek(std::string_view token) const { return text.substr(pos).starts_with(token); }
    bool Take(std::string_view token)
    {
        if (!Peek(token)) {
            return false;
        }
        pos += token.size();
        return true;
    }
    // Only the first failure and its position are kept, since later ones follow from it.
    bool Fail(std::string reason)
    {
        if (failure.empty()) {
            failure = std::move(reason);
            failedAt = pos;
        }
        return false;
    }
    Answer Refused() const
    {
        Answer answer;
        // The column counts bytes from 1, so a multibyte character such as ∨ counts as three.
        answer.column = failedAt + 1;
        answer.reason = failure;
        return answer;
    }

    std::string_view text;
    const std::vector<std::string>& names;
    bool split;
    std::size_t pos = 0;
    std::size_t failedAt = 0;
    std::string failure;
};

}  // namespace

Answer ReadAnswer(std::string_view text, const std::vector<std::string>& names)
{
    // Only trailing CR and LF are dropped, so a line read with its ending still parses to the end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return AnswerReader(text, names).Read();
}

}  // namespace qmsop
