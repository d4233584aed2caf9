// SPDX-License-Identifier: MIT
// The reader of a student's answer to --check: a sum of products over the
// function's names, kept product by product.
//
//   a'b + c      a'b+c      ~a b | c      a&!b + 1
//
// Terms are joined by + | or ∨; the factors of a term stand side by side or
// are joined by & * · or ∧; a factor is a name or the constants 0 and 1,
// negated by a prefix ! ~ ¬ or a postfix ' ’ (each flips it). When every
// name is one letter with an optional digit suffix (x1, y12), a word is
// split into such names ("ab'c" is a·b'·c), as --input=expr does.
//
// Cost: linear in the text times the names. Invariant: every accepted
// product has one literal per variable, in name order; a term with a name
// and its negation, or with 0, is the empty product.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cube/cube.h"

namespace qmsop {

// One term of an answer.
struct AnswerTerm {
    Cube cube;           // its literals (meaningless when empty)
    bool empty = false;  // the term is 0: a name and its negation, or 0
};

// The answer read, or where and why it was refused.
struct Answer {
    bool accepted = false;
    std::vector<AnswerTerm> terms;
    std::uint64_t column = 1;  // of a refusal, in bytes from 1
    std::string reason;
};

// Reads `text` as a sum of products over `names`.
Answer ReadAnswer(std::string_view text, const std::vector<std::string>& names);

}  // namespace qmsop
