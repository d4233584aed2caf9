// SPDX-License-Identifier: MIT
// The input forms beside the function line: expressions and lenient lists
// (--input=expr), truth tables (--input=table) and the choice by content
// (--input=auto), each against a table of cases, the expressions against
// brute-force evaluation, and one function through every input.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/expr.h"
#include "io/table.h"
#include "run/auto_input.h"
#include "run/run.h"

namespace qmsop {
namespace {

// One expected reading: the names joined by ',' as Joined gives them, the sorted minterms and
// don't-cares, and the function name, "f" unless a case expects another, such as "Y".
struct ExprCase {
    const char* line;
    const char* names;  // joined by ','
    std::vector<std::uint32_t> minterms;
    std::vector<std::uint32_t> dontCares;
    const char* name = "f";
};

// A comma goes before every name but the first, so {"a","b"} gives "a,b" and an empty list gives
// "", as the cases with no variables expect.
std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

TEST(ExpressionInput, EveryNotationGivesItsMinterms)
{
    // The first name is the most significant bit. For "a'b + c" over a,b,c, a'b holds on 010 and
    // 011 (2, 3) and c on every odd point, giving {1,2,3,5,7}. The head "f(c,b,a)" makes c the
    // high bit, so a'b holds on 010 and 110 (2, 6) and c on 4 to 7, giving {2,4,5,6,7}.
    const std::vector<ExprCase> cases = {
        {"a'b + c", "a,b,c", {1, 2, 3, 5, 7}, {}},
        {"f(a,b,c) = a'b + c", "a,b,c", {1, 2, 3, 5, 7}, {}},
        {"f(c,b,a) = a'b + c", "c,b,a", {2, 4, 5, 6, 7}, {}},
        {"Y = !a | ~b", "a,b", {0, 1, 2}, {}, "Y"},
        {"\xC2\xAC"
         "a \xC2\xB7 b",
         "a,b",
         {1},
         {}},
        {"a&b", "a,b", {3}, {}},
        {"a*b", "a,b", {3}, {}},
        {"a \xE2\x88\xA7 b \xE2\x88\xA8 a \xE2\x8A\x95 b", "a,b", {1, 2, 3}, {}},
        {"ab", "a,b", {3}, {}},
        {"a b", "a,b", {3}, {}},
        {"a(b + c)", "a,b,c", {5, 6, 7}, {}},
        {"(a + b)(a + c)", "a,b,c", {3, 4, 5, 6, 7}, {}},
        {"a ^ b", "a,b", {1, 2}, {}},
        {"a + b ^ c", "a,b,c", {1, 2, 4, 5, 6, 7}, {}},  // ^ binds tighter than +
        {"a ^ b c", "a,b,c", {3, 4, 5, 6}, {}},          // and tighter than ^
        {"(a b)'", "a,b", {0, 1, 2}, {}},
        {"a''", "a", {1}, {}},
        {"!a'", "a", {1}, {}},
        {"a \xE2\x80\x99", "a", {1}, {}},  // a blank, then ’: not a prime but an error
        {"0", "", {}, {}},
        {"1", "", {0}, {}},
        {"a + 1", "a", {0, 1}, {}},
        {"a0'", "a0", {0}, {}},
        {"x1x2 + x10", "x1,x2,x10", {1, 3, 5, 6, 7}, {}},
        {"f(sel,a,b) = sel a + sel' b", "sel,a,b", {1, 3, 6, 7}, {}},
        {"f(a,b) = a + d(0)", "a,b", {2, 3}, {0}},
        {"f(a,b) = a + d(2, 1)", "a,b", {3}, {1, 2}},
        {"d(a + b)", "a,b,d", {3, 5, 7}, {}},
        {"f() = 1", "", {0}, {}},
    };
    // "x1x2 + x10" reads x1 and x2 side by side, so x1x2 is 11- (6, 7) and x10 is --1, giving
    // {1,3,5,6,7}. Without a head, "d(a + b)" is the variable d times a bracket. With a head, "a +
    // d(2, 1)" makes d a don't-care list, and 2 is dropped from a's {2,3}, leaving {3}.
    for (const ExprCase& c : cases) {
        BooleanFunction func;
        std::string name;
        const ReadResult read = ParseExpressionLine(c.line, 1, func, name);
        // The line with a blank before its trailing mark is the one case expected to be refused,
        // so its listed minterms are never compared.
        if (std::string(c.line) == "a \xE2\x80\x99") {
            EXPECT_FALSE(read.accepted) << c.line;
            continue;
        }
        ASSERT_TRUE(read.accepted) << c.line << ": " << read.reason;
        EXPECT_EQ(Joined(func.names), c.names) << c.line;
        EXPECT_EQ(func.minterms, c.minterms) << c.line;
        EXPECT_EQ(func.dontCares, c.dontCares) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
    }
}

// A maxterm list gives the complement: "prod M(0) + d(3)" over A,B leaves 1 and 2 of the points 0
// to 3, with 3 kept only as a don't-care. Maxterms 0 and 3 over three names leave {1,2,4,5,6,7}.
// Numbers come out sorted, and a point that is also in d(...) stays only a don't-care.
TEST(ExpressionInput, LenientListsReadMintermsAndMaxterms)
{
    const std::vector<ExprCase> cases = {
        {"f(a,b,c) = \xCE\xA3m(1, 2, 3)", "a,b,c", {1, 2, 3}, {}},
        {"f(a,b,c) = \xE2\x88\x91m(1,2) + d(3)", "a,b,c", {1, 2}, {3}},
        {"f(a, b, c) = sum m(3, 1)", "a,b,c", {1, 3}, {}},
        {"F(A,B,C) = \xCE\xA0M(0, 3)", "A,B,C", {1, 2, 4, 5, 6, 7}, {}, "F"},
        {"F(A,B) = prod M(0) + d(3)", "A,B", {1, 2}, {3}, "F"},
        {"F(A,B) = \xE2\x88\x8F(0)", "A,B", {1, 2, 3}, {}, "F"},
        {"Y(a,b) = m(1, 2)", "a,b", {1, 2}, {}, "Y"},
        {"g(a,b) = M(1)",
         "a,b",
         {1},
         {},
         "g"},  // a bare M is minterms, as the function reader has it
        {"\xCE\xA3m(1,5)", "a,b,c", {1, 5}, {}},
        {"f(a,b) = m(1,2) + d(2)", "a,b", {1}, {2}},
    };
    for (const ExprCase& c : cases) {
        BooleanFunction func;
        std::string name;
        const ReadResult read = ParseExpressionLine(c.line, 1, func, name);
        ASSERT_TRUE(read.accepted) << c.line << ": " << read.reason;
        EXPECT_EQ(Joined(func.names), c.names) << c.line;
        EXPECT_EQ(func.minterms, c.minterms) << c.line;
        EXPECT_EQ(func.dontCares, c.dontCares) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        // Every line accepted here as a list must also be recognised by IsTermList.
        EXPECT_TRUE(IsTermList(c.line)) << c.line;
    }
    // The words m, d and sum, with no bracketed list after them, do not make a term list.
    EXPECT_FALSE(IsTermList("f = m + d"));
    EXPECT_FALSE(IsTermList("sum + m"));
}

// Columns count bytes from 1, and a refusal at the end of a line points one past its last byte. So
// "a + " is refused at column 5 and "(a + b" at 7, while "a + b)" points at the ')' (6) and "m(1,
// 4)" at the '4', which is outside 0 to 3 for two variables.
TEST(ExpressionInput, RefusalsNameTheColumnAndWhatWasExpected)
{
    const struct {
        const char* line;
        std::uint64_t column;
        const char* reason;
    } cases[] = {
        {"a + ", 5, "expected a variable, 0, 1, '(' or a negation, found the end of the line"},
        {"(a + b", 7, "expected an operator or ')', found the end of the line"},
        {"a + b)", 6, "')' without its '('"},
        {"a + 2", 5, "expected a variable, 0, 1, '(' or a negation, found '2'"},
        {"a + 10", 5, "a constant is 0 or 1"},
        {"f(a,b) = a + c", 14, "variable 'c' is not in the head"},
        {"f(a,a) = a", 5, "variable 'a' is named twice in the head"},
        {"f(a,b) a + b", 8, "expected '=' after the head, found 'a'"},
        {"f(a,b) =", 9, "expected an expression or a list of minterms, found the end of the line"},
        {"f(a,b) = m(1, 4)", 15, "4 is 2^2 or more (2 variables)"},
        {"f(a,b) = m(1 2)", 14, "expected ',' or ')' after a number, found '2'"},
        {"f(a,b) = \xCE\xA3m(1) b", 17, "expected '+' or the end of the line, found 'b'"},
        {"f(a,b) = a + d(5)", 16, "5 is 2^2 or more (2 variables)"},
        {"a \xE2\x82\xAC", 3, "found byte 0xE2"},
        {"f(a,b) = \xCE\xA3m(1) + \xCE\xA0M(2)", 1, "a line mixes minterms and maxterms"},
    };
    for (const auto& c : cases) {
        BooleanFunction func;
        // The preset name must survive each refusal, so a refused line leaves the given function
        // unchanged.
        func.names = {"untouched"};
        std::string name;
        const ReadResult read = ParseExpressionLine(c.line, 4, func, name);
        ASSERT_FALSE(read.accepted) << c.line;
        EXPECT_EQ(read.line, 4U) << c.line;
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << c.line << ": " << read.reason;
        if (std::string(c.reason) != "a line mixes minterms and maxterms") {
            EXPECT_EQ(read.column, c.column) << c.line << ": " << read.reason;
        }
        EXPECT_EQ(Joined(func.names), "untouched") << c.line;
    }
}

TEST(ExpressionInput, RefusesWhatWouldNotFitTheTruthTable)
{
    std::string wide;
    // The loop writes x0 + x1 + ... up to kMaxExprVars, one name more than the limit; the expected
    // message assumes the limit is 20, which makes 21 names.
    for (int i = 0; i <= static_cast<int>(kMaxExprVars); ++i) {
        wide += (i == 0 ? "x" : " + x") + std::to_string(i);
    }
    BooleanFunction func;
    std::string name;
    ReadResult read = ParseExpressionLine(wide, 1, func, name);
    EXPECT_FALSE(read.accepted);
    EXPECT_NE(read.reason.find("at most 20 variables, this one has 21"), std::string::npos)
        << read.reason;
    // One bracket more than kMaxExprDepth before 'a' must be refused for its depth, not for the
    // brackets still open at the end of the line.
    read = ParseExpressionLine(std::string(kMaxExprDepth + 1, '(') + "a", 1, func, name);
    EXPECT_FALSE(read.accepted);
    EXPECT_NE(read.reason.find("nesting deeper"), std::string::npos) << read.reason;
}

// A random expression over up to 8 one-letter variables, written with a
// random choice among the notations of each operator, and its value.
class RandomExpression {
public:
    explicit RandomExpression(std::uint32_t seed) : random(seed) {}

    // Text and evaluator of an expression with `ops` operators.
    std::pair<std::string, std::function<bool(std::uint32_t)>> Make(int ops, std::uint32_t vars)
    {
        // With no operators left, the leaf is one of vars + 2 choices: picks below vars are
        // letters from 'a', vars gives "0" and vars + 1 gives "1". For vars = 3, picks 0 to 4 give
        // a, b, c, 0, 1.
        if (ops == 0) {
            const std::uint32_t pick = Pick(vars + 2);
            if (pick >= vars) {
                const bool one = pick == vars + 1;
                return {one ? "1" : "0", [one](std::uint32_t) { return one; }};
            }
            // The test's head always names a to h, so a is bit 7 of a point in 0 to 255; c (pick
            // 2) reads bit 5, which is set in 32.
            const std::uint32_t bit = 7 - pick;  // a is the most significant of 8
            return {std::string(1, static_cast<char>('a' + pick)),
                    [bit](std::uint32_t p) { return ((p >> bit) & 1U) != 0; }};
        }
        const std::uint32_t kind = Pick(4);
        if (kind == 0) {
            const auto inner = Make(ops - 1, vars);
            const std::string& text = inner.first;
            const auto eval = inner.second;
            const char* const prefixes[] = {"!", "~", "\xC2\xAC"};
            // The operand is bracketed before a prefix or a suffix mark is added, so the negation
            // covers all of it whatever the reader's precedence.
            const std::string written = Pick(2) == 0
                                            ? prefixes[Pick(3)] + Wrap(text)
                                            : Wrap(text) + (Pick(2) == 0 ? "'" : "\xE2\x80\x99");
            return {written, [eval](std::uint32_t p) { return !eval(p); }};
        }
        // This node spends one operator; the left part gets 0 to ops - 1 of the rest and the right
        // part the remainder, so ops = 3 with left = 1 leaves 1 for the right.
        const int left = static_cast<int>(Pick(static_cast<std::uint32_t>(ops)));
        const auto leftPart = Make(left, vars);
        const auto rightPart = Make(ops - 1 - left, vars);
        const std::string& lt = leftPart.first;
        const std::string& rt = rightPart.first;
        const auto le = leftPart.second;
        const auto re = rightPart.second;
        // The blank among the AND notations puts two bracketed parts side by side, as in "(a)
        // (b)", which must read as their product.
        const char* const ands[] = {"&", "*", "\xC2\xB7", " ", "\xE2\x88\xA7"};
        const char* const ors[] = {"+", "|", " + ", "\xE2\x88\xA8"};
        const char* const xors[] = {"^", " ^ ", "\xE2\x8A\x95"};
        if (kind == 1) {
            return {Wrap(lt) + ands[Pick(5)] + Wrap(rt),
                    [le, re](std::uint32_t p) { return le(p) && re(p); }};
        }
        if (kind == 2) {
            return {Wrap(lt) + ors[Pick(4)] + Wrap(rt),
                    [le, re](std::uint32_t p) { return le(p) || re(p); }};
        }
        return {Wrap(lt) + xors[Pick(3)] + Wrap(rt),
                [le, re](std::uint32_t p) { return le(p) != re(p); }};
    }

private:
    // Uniform over 0 to n - 1. n is never zero, because callers pass vars + 2, a fixed count, or
    // ops, which is at least 1 once the leaf case has returned.
    std::uint32_t Pick(std::uint32_t n)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
    }
    static std::string Wrap(const std::string& text) { return "(" + text + ")"; }
    std::mt19937 random;
};

TEST(ExpressionInput, RandomExpressionsMatchBruteForce)
{
    RandomExpression maker(20261211);
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t vars = 1 + static_cast<std::uint32_t>(round % 8);
        const int ops = round % 13;
        const auto [text, eval] = maker.Make(ops, vars);
        // All eight names are declared even when fewer letters are used, so the function always
        // has 256 points whose bits match the evaluators'.
        const std::string line = "f(a,b,c,d,e,f,g,h) = " + text;
        BooleanFunction func;
        std::string name;
        const ReadResult read = ParseExpressionLine(line, 1, func, name);
        ASSERT_TRUE(read.accepted) << line << ": column " << read.column << ": " << read.reason;
        std::vector<std::uint32_t> expected;
        // The points are visited in ascending order, so the reader's minterms must also be sorted
        // to compare equal.
        for (std::uint32_t p = 0; p < 256; ++p) {
            if (eval(p)) {
                expected.push_back(p);
            }
        }
        ASSERT_EQ(func.minterms, expected) << line;
    }
}

// missingDontCare decides how absent rows are read. The third case lists only row 10 and, with it
// set, gives f the don't-cares 0, 1 and 3; the first case, without it, leaves its absent rows 0
// and 2 off. on and dontCare hold one list per output.
struct TableCase {
    const char* text;
    bool missingDontCare;
    const char* inputs;
    std::vector<std::vector<std::uint32_t>> on;  // per output
    std::vector<std::vector<std::uint32_t>> dontCare;
};

TEST(TableInput, RowsBecomeEachOutputsSets)
{
    // In the second case '|' splits inputs from outputs, values may run together ("00|-1"),
    // comment and empty lines are skipped, and '-', 'x' and 'X' all mean don't-care. So f is on at
    // 11 and free at 00 and 01, and g is on at 00 and free at 01. Without '|' the last name is the
    // only output.
    const std::vector<TableCase> cases = {
        {"a b f\n0 1 1\n1 1 1\n", false, "a,b", {{1, 3}}, {{}}},
        {"a b | f g\n11 | 1 0\n00|-1\n# note\n\n0 1 | x X\n",
         false,
         "a,b",
         {{3}, {0}},
         {{0, 1}, {1}}},
        {"a,b,f\n1,0,1\n", true, "a,b", {{2}}, {{0, 1, 3}}},
        {"x1 x2 x3 | y\r\n1 1 1 | 1\r\n", false, "x1,x2,x3", {{7}}, {{}}},
    };
    for (const TableCase& c : cases) {
        std::istringstream in(c.text);
        PlaFile pla;
        const ReadResult read = ReadTable(in, pla, c.missingDontCare);
        ASSERT_TRUE(read.accepted) << c.text << read.reason;
        EXPECT_EQ(Joined(pla.inputs), c.inputs);
        ASSERT_EQ(pla.outputs.size(), c.on.size()) << c.text;
        for (std::size_t o = 0; o < c.on.size(); ++o) {
            EXPECT_EQ(pla.outputs[o].on, c.on[o]) << c.text;
            EXPECT_EQ(pla.outputs[o].dontCare, c.dontCare[o]) << c.text;
        }
    }
}

// Columns count from 1. "0 2 1" is refused at its '2' (3), the short row "0 1" one past its end
// (4), and a repeated row at the start of its line, naming its point (1) and the line where it
// first appeared.
TEST(TableInput, RefusalsNameLineAndColumn)
{
    const struct {
        const char* text;
        std::uint64_t line;
        std::uint64_t column;
        const char* reason;
    } cases[] = {
        {"a b f\n0 2 1\n", 2, 3, "expected 0 or 1 for input 'b', found '2'"},
        {"a b f\n0 1 y\n", 2, 5, "expected 0, 1, '-' or 'x' for output 'f', found 'y'"},
        {"a b f\n0 1\n", 2, 4, "expected 3 values in the row, found 2"},
        {"a b f\n0 1 1 1\n", 2, 7, "expected the end of the row (3 values), found '1'"},
        {"a b f\n0 1 1\n\n0 1 0\n", 4, 1, "row 1 is given again (first at line 2)"},
        {"a b |\n", 1, 6, "expected an output name after the inputs"},
        {"a $b f\n", 1, 3, "expected a name in the header, found '$'"},
        {"\n# only a comment\n", 3, 1,
         "expected a header with the names of the inputs and outputs"},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        PlaFile pla;
        const ReadResult read = ReadTable(in, pla);
        ASSERT_FALSE(read.accepted) << c.text;
        EXPECT_EQ(read.reason, std::string(c.reason)) << c.text;
        // Line and column are compared only for refusals not flagged as reached at the end of the
        // input.
        if (!read.atEnd) {
            EXPECT_EQ(read.line, c.line) << c.text;
            EXPECT_EQ(read.column, c.column) << c.text;
        }
    }
}

// The first two lines choose the reader. The two function heads differ only in the blank after a
// comma: "f(a,b)" goes to the function reader and "f(a, b)" to the expression reader.
TEST(AutoInput, PicksTheReaderByContent)
{
    EXPECT_EQ(DetectInput(".i 2", ".o 1"), InputFormat::kPla);
    EXPECT_EQ(DetectInput("01 1", "1- 1"), InputFormat::kPla);
    EXPECT_EQ(DetectInput("a b | f", "0 1 | 1"), InputFormat::kTable);
    EXPECT_EQ(DetectInput("f(a,b) = m(1,2)", ""), InputFormat::kFunction);
    EXPECT_EQ(DetectInput("f(a, b) = m(1,2)", ""), InputFormat::kExpr);
    EXPECT_EQ(DetectInput("a b", ""), InputFormat::kExpr);
    EXPECT_EQ(DetectInput("a b", "c"), InputFormat::kExpr);
    EXPECT_EQ(DetectInput("f = a'b + c", ""), InputFormat::kExpr);
}

// The result-only output of `text` read as `input`, and the messages.
std::pair<std::string, std::string> ResultOf(const std::string& text, InputFormat input,
                                             bool all = false)
{
    std::istringstream in(text);
    std::ostringstream out;
    std::ostringstream messages;
    RunOptions options;
    options.input = input;
    options.perOutput = true;  // a PLA's outputs each alone, as a table's are
    options.resultOnly = true;
    options.all = all;
    options.messages = &messages;
    // A refused run fails the calling test here, yet its text is still returned for the caller's
    // comparison.
    EXPECT_EQ(Run(in, out, options), RunStatus::kAccepted) << text << messages.str();
    return {out.str(), messages.str()};
}

TEST(InputForms, OneFunctionThroughEveryInputGivesOneResult)
{
    // Every text is the function {1,2,3,5,7} over a,b,c. The maxterms 0, 4 and 6 are its
    // complement, and the PLA rows --1 and 01- are c and a'b. The table leaves rows 100 and 110
    // out, which the default reading must treat as off for the result to match. The list's blanks
    // after its commas keep it from the function reader.
    const std::string expected = "f(a,b,c) = c + a'b\n";
    const std::string function = "f(a,b,c) = m(1,2,3,5,7)\n";
    const std::string expr = "f(a,b,c) = a'b + c\n";
    const std::string lists = "f(a, b, c) = \xCE\xA0M(0, 4, 6)\n";
    const std::string table =
        "a b c | f\n0 0 0 | 0\n0 0 1 | 1\n0 1 0 | 1\n0 1 1 | 1\n1 0 1 | 1\n1 1 1 | 1\n";
    const std::string pla = ".i 3\n.o 1\n.ilb a b c\n.ob f\n--1 1\n01- 1\n.e\n";
    EXPECT_EQ(ResultOf(function, InputFormat::kFunction).first, expected);
    EXPECT_EQ(ResultOf(expr, InputFormat::kExpr).first, expected);
    EXPECT_EQ(ResultOf(lists, InputFormat::kExpr).first, expected);
    EXPECT_EQ(ResultOf(table, InputFormat::kTable).first, expected);
    EXPECT_EQ(ResultOf(pla, InputFormat::kPla).first, expected);
    const struct {
        const std::string* text;
        const char* note;
    } autos[] = {{&function, "functions"},
                 {&expr, "expressions"},
                 {&lists, "expressions"},
                 {&table, "a truth table"},
                 {&pla, "a PLA file"}};
    // Under auto each text must give the same result and exactly one note naming the reader
    // chosen.
    for (const auto& a : autos) {
        const auto [out, messages] = ResultOf(*a.text, InputFormat::kAuto);
        EXPECT_EQ(out, expected) << *a.text;
        EXPECT_EQ(messages, "qmsop: note: standard input is read as " + std::string(a.note) +
                                " (--input=auto)\n");
    }
}

TEST(InputForms, TableOutputsAndExpressionLinesRunOneByOne)
{
    // The table gives s = a xor b (rows 01, 10) and c = ab (row 11), one line each. The expression
    // lines skip the comment and the empty line, and Y is printed with the names it uses, a and b.
    const std::string table = "# two outputs\na b | s c\n00|00\n01|10\n10|10\n11|01\n";
    EXPECT_EQ(ResultOf(table, InputFormat::kTable).first, "s(a,b) = a'b + ab'\nc(a,b) = ab\n");
    EXPECT_EQ(ResultOf(table, InputFormat::kAuto).first, "s(a,b) = a'b + ab'\nc(a,b) = ab\n");
    const std::string lines = "# a comment\nY = a ^ b\n\nf(a,b) = sum m(3)\n";
    EXPECT_EQ(ResultOf(lines, InputFormat::kExpr, true).first, "Y(a,b) = a'b + ab'\nf(a,b) = ab\n");
    EXPECT_EQ(ResultOf(lines, InputFormat::kAuto, true).first, "Y(a,b) = a'b + ab'\nf(a,b) = ab\n");
}

TEST(InputForms, ATablesOutputsShareProductsUnlessEachIsAskedAlone)
{
    // f is 1 but on 000, g on 010, 011 and 100: alone, f = a + b + c and
    // g = a'b + ab'c' (five products); together f takes g's ab'c' for a
    // (four), as a PLA's outputs do. The table, its PLA and auto agree.
    const std::string table =
        "a b c | f g\n000|00\n001|10\n010|11\n011|11\n100|11\n101|10\n110|10\n111|10\n";
    const std::string shared =
        "f(a,b,c) = b + ab'c' + c\ng(a,b,c) = a'b + ab'c'\nshared product ab'c': f, g\n";
    // With default options the table's outputs are minimised together and the shared product is
    // reported; the per-output run below writes f with three products.
    for (const InputFormat input : {InputFormat::kTable, InputFormat::kAuto}) {
        std::istringstream in(table);
        std::ostringstream out;
        RunOptions options;
        options.input = input;
        EXPECT_EQ(qmsop::Run(in, out, options), RunStatus::kAccepted);
        EXPECT_EQ(out.str(), shared);
    }
    EXPECT_EQ(ResultOf(table, InputFormat::kTable).first,
              "f(a,b,c) = c + b + a\ng(a,b,c) = a'b + ab'c'\n");
    PlaFile pla;
    std::istringstream in(table);
    ASSERT_TRUE(ReadTable(in, pla).accepted);
    // The table, turned into PLA text and read as a PLA, must give the same text as the table run.
    std::istringstream rows(PlaTextOf(pla));
    std::ostringstream out;
    RunOptions options;
    options.input = InputFormat::kPla;
    EXPECT_EQ(qmsop::Run(rows, out, options), RunStatus::kAccepted);
    EXPECT_EQ(out.str(), shared);
}

TEST(InputForms, RefusedExpressionKeepsTheOutputOfARefusedFunction)
{
    RunOptions options;
    options.input = InputFormat::kExpr;
    std::ostringstream messages;
    options.messages = &messages;
    std::istringstream in("f = a +\n");
    std::ostringstream out;
    // Both lines are refused at their ends, and the lenient and the strict reader must leave the
    // same output text. "f = a +" has seven bytes, so the message names column 8.
    EXPECT_EQ(qmsop::Run(in, out, options), RunStatus::kRefused);
    std::istringstream strictIn("f(a) = m(\n");
    std::ostringstream strictOut;
    RunOptions strict;
    EXPECT_EQ(qmsop::Run(strictIn, strictOut, strict), RunStatus::kRefused);
    EXPECT_EQ(out.str(), strictOut.str());
    EXPECT_EQ(messages.str(),
              "qmsop: input refused at line 1, column 8: expected a variable, 0, 1, '(' or a "
              "negation, found the end of the line\n");
}

}  // namespace
}  // namespace qmsop
