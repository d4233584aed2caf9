// SPDX-License-Identifier: MIT
// Minimize: the run as a value for programs that call the library. A function
// (names, minterms, don't-cares), a function line or a PLA text goes in; the
// outputs come back with their products as cubes and as text, the prime
// implicants, the result line and, for the exact cover, the certificate. No
// caller parses the program's text output.
//
//   qmsop::RunOptions options;
//   options.cover = qmsop::CoverMode::kExact;
//   const qmsop::MinimizeResult r = qmsop::Minimize({{"a", "b", "c"}, {1, 3, 5, 7}, {0}}, options);
//   // r.outputs[0].result == "f(a,b,c) = c"
//   // r.outputs[0].products[0].pattern == "--1", .text == "c"
//   // r.outputs[0].certificate->text == "minimum: 1 product, 1 literal (proven)"
//
// Every input goes through the program's own readers, so it is accepted,
// warned about and refused exactly as the command line does; a refusal comes
// back as a value (accepted false and the message), never as an exception.
// Of the options only cover, timeLimitSeconds, strict, name and stop (and
// input, by MinimizeLine) are looked at; the others belong to the text
// formats of qmsop::Run.
//
// Cost: that of the tabulation and cover of each output (as qmsop::Run
// without the report), plus the products' text. Invariant: the products and
// the result line are those that `qmsop --result-only` (with --exact when
// asked) prints for the same input and options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/options.h"

namespace qmsop {

// A function given as values: the first name is the most significant bit.
struct MinimizeInput {
    std::vector<std::string> names;
    std::vector<std::uint32_t> minterms;
    std::vector<std::uint32_t> dontCares;
};

// One product (or prime implicant) of an output.
struct MinimizeProduct {
    std::string pattern;  // one character per input, first input first: '0', '1', '-'
    std::string text;     // as the result line writes it: "a'c"; empty for the constant 1
    std::uint32_t literals = 0;
};

// The exact cover's certificate: the cover's size and a proven lower bound.
struct MinimizeCertificate {
    std::uint32_t products = 0;
    std::uint32_t literals = 0;
    std::uint32_t productBound = 0;  // no cover has fewer products
    bool proven = false;             // the cover is a minimum
    bool timeLimitReached = false;
    std::string text;  // the certificate line: "minimum: 2 products, 4 literals (proven)"
};

// One minimised output.
struct MinimizeOutput {
    std::string name;                                // "f", or the PLA output's name
    std::vector<std::string> inputs;                 // the input names, most significant first
    std::vector<MinimizeProduct> products;           // the chosen cover, in the result's order
    std::vector<MinimizeProduct> primeImplicants;    // PI#1, PI#2, ... of the chart
    std::string result;                              // the result line: "f(a,b,c) = c"
    std::optional<MinimizeCertificate> certificate;  // with CoverMode::kExact
};

// The outcome of one call: every output, or the refusal.
struct MinimizeResult {
    bool accepted = false;
    std::string message;                  // the refusal, without "qmsop: "
    std::vector<std::string> warnings;    // the reader's warnings, without "qmsop: warning: "
    std::vector<MinimizeOutput> outputs;  // one for a function, one per output of a PLA
};

// The function line of `input`, as the program reads it, with its line end:
// "f(a,b,c) = m(1,3,5,7) + d(0)\n". O(names + numbers).
std::string FunctionLineOf(const MinimizeInput& input);

// Minimises the function `input`. Cost: one function line built and read,
// then the tabulation and the cover.
MinimizeResult Minimize(const MinimizeInput& input, const RunOptions& options = {});

// Minimises one function line: "f(a,b,c) = m(1,3,5,7) + d(0)"
// (options.input == InputFormat::kExpr: an expression line, "f = a'b + c").
MinimizeResult MinimizeLine(std::string_view line, const RunOptions& options = {});

// Minimises every output of a PLA text (.i, .o, cube lines, .e), each on its
// own, in output order.
MinimizeResult MinimizePla(std::string_view text, const RunOptions& options = {});

}  // namespace qmsop
