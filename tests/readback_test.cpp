// SPDX-License-Identifier: MIT
// Every output format read back and compared point by point with the input:
// a table of functions and PLA files in each format, greedy and exact, sum
// and product, one function and --all; then random small functions. The
// read-back library itself is checked on hand-written outputs first, so that
// a fault it reports is the program's.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/readback.h"

namespace {

using qmsop::CoverMode;
using qmsop::InputFormat;
using qmsop::OutputFormat;
using qmsop::RunOptions;
namespace readback = qmsop::readback;

// --------------------------------------------------- the readers themselves

struct ReaderCase {
    // Becomes the generated test's name through the lambda at the end of the instantiation, so
    // each label must be unique and made only of letters, digits and underscores.
    const char* label;
    OutputFormat format;
    // Passed to readback::Read along with the text. The product-of-sums cases set it, where the
    // program's text and Markdown forms may also show a complement line that the reader passes
    // over.
    bool pos;
    // The whole output as the program would write it, including any echo line or complement line
    // that comes before the result.
    const char* text;
    const char* values;  // output 1's value on points 0, 1, ...; "" when refused
};

class Readers : public testing::TestWithParam<ReaderCase> {};

// Each case reads one hand-written text with one reader. An empty values string means the reader
// must refuse. Otherwise the read must succeed without ambiguity, and the first output read must
// give exactly the expected string.
TEST_P(Readers, ReadTheValueOnEveryPoint)
{
    const ReaderCase& c = GetParam();
    const readback::Outputs back = readback::Read(c.format, c.text, c.pos);
    // Refusal is checked only through a non-empty error, so a case that expects refusal says
    // nothing about which outputs were read.
    if (std::string(c.values).empty()) {
        EXPECT_FALSE(back.error.empty()) << "read: " << c.text;
        return;
    }
    ASSERT_EQ(back.error, "");
    // An ambiguous read fails the case even when its values would match, so the reader has to
    // settle on a single reading.
    ASSERT_FALSE(back.ambiguous);
    ASSERT_FALSE(back.outputs.empty());
    std::string values;
    // Values are indexed by point number, with the first variable as the most significant bit. For
    // "ab' + c", point 4 is a=1, b=0, c=0, where ab' holds. Character 4 is therefore '1', and the
    // whole string is 01011101.
    for (const bool v : back.outputs.front().values) {
        values += v ? '1' : '0';
    }
    EXPECT_EQ(values, c.values);
}

// More worked cases follow the same indexing. Under .type r, the single row "00 0" makes point 0
// off and leaves the other three on, which gives 0111. The JSON cube "-1" gives 0101 in sop form
// but 1010 in pos form, so a pos cube marks the points where f is 0. The refused cases use an
// unknown variable c, a PLA with no .e, an output that feeds itself, two modules with one name, a
// Result line that is no function, and a constant given together with cubes.
INSTANTIATE_TEST_SUITE_P(
    Formats, Readers,
    testing::Values(
        ReaderCase{"sop", OutputFormat::kText, false, "f(a,b,c) = ab' + c\n", "01011101"},
        ReaderCase{"sop_with_echo", OutputFormat::kText, false,
                   "f(a,b) = m(1) + d()\n[PI]\nf(a,b) = a'b\n", "0100"},
        ReaderCase{"empty_product_is_one", OutputFormat::kText, false, "f(a,b) = a'b' + \n",
                   "1111"},
        ReaderCase{"names_made_of_names", OutputFormat::kText, false, "f(a,ab,b) = ab'b\n",
                   "01000100"},
        ReaderCase{"pos", OutputFormat::kText, true, "f(a,b,c) = (a + b')(c)\n", "01000101"},
        ReaderCase{"pos_complement_line_passed_over", OutputFormat::kText, true,
                   "f'(a,b) = a'\nf(a,b) = (a)\n", "0011"},
        ReaderCase{"unknown_name", OutputFormat::kText, false, "f(a,b) = ac\n", ""},
        ReaderCase{"pla_f", OutputFormat::kPla, false,
                   ".i 2\n.o 1\n.ilb a b\n.ob f\n.type f\n.p 1\n1- 1\n.e\n", "0011"},
        ReaderCase{"pla_r", OutputFormat::kPla, false, ".i 2\n.o 1\n.type r\n.p 1\n00 0\n.e\n",
                   "0111"},
        ReaderCase{"pla_without_end", OutputFormat::kPla, false, ".i 1\n.o 1\n1 1\n", ""},
        ReaderCase{"verilog", OutputFormat::kVerilog, false,
                   "module f(input wire a, input wire \\1b , output wire f);\n"
                   "  assign f = (a & ~\\1b ) | ~(a | \\1b );\nendmodule\n",
                   "1010"},
        ReaderCase{"verilog_constant", OutputFormat::kVerilog, false,
                   "module f(input wire a, output wire f);\n  assign f = 1'b1;\nendmodule\n", "11"},
        ReaderCase{"verilog_loop", OutputFormat::kVerilog, false,
                   "module f(input wire a, output wire f);\n  assign f = a & f;\nendmodule\n", ""},
        ReaderCase{"verilog_two_modules_one_name", OutputFormat::kVerilog, false,
                   "module f(output wire f);\n  assign f = 1'b0;\nendmodule\n"
                   "module f(output wire f);\n  assign f = 1'b0;\nendmodule\n",
                   ""},
        ReaderCase{"json_sop", OutputFormat::kJson, false,
                   R"({"accepted":true,"function":{"name":"f","variables":[{"name":"a"},)"
                   R"({"name":"b"}]},"result":{"form":"sop","constant":null,"cubes":["-1"]}})"
                   "\n",
                   "0101"},
        ReaderCase{"json_pos", OutputFormat::kJson, false,
                   R"({"accepted":true,"function":{"name":"f","variables":[{"name":"a"},)"
                   R"({"name":"b"}]},"result":{"form":"pos","constant":null,"cubes":["-1"]}})"
                   "\n",
                   "1010"},
        ReaderCase{"markdown_sop_escaped", OutputFormat::kMarkdown, false,
                   "### f(a\\_1,b) = m(1) + d()\n\n**Result:** f(a\\_1,b) = a\\_1'b\n\n", "0100"},
        ReaderCase{"markdown_constant_one", OutputFormat::kMarkdown, false,
                   "**Result:** f(a) = 1\n", "11"},
        ReaderCase{"markdown_pos_after_complement", OutputFormat::kMarkdown, true,
                   "**Result:** f'(a,b) = ab, so f(a,b) = (a' + b')\n", "1110"},
        ReaderCase{"markdown_not_a_result", OutputFormat::kMarkdown, false, "**Result:** nothing\n",
                   ""},
        ReaderCase{"json_constant_against_cubes", OutputFormat::kJson, false,
                   R"({"accepted":true,"function":{"name":"f","variables":[]},)"
                   R"("result":{"form":"sop","constant":0,"cubes":[""]}})"
                   "\n",
                   ""}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.label; });

// Minterm 9 is 0b1001; keeping its two low bits folds it onto point 1 and sets outOfRange. The
// don't-care 1 is also a minterm, so it is dropped, which leaves {2}. Compare returns "" on
// agreement, otherwise a description of the first point where the output differs from the
// function.
TEST(Compare, NamesTheFirstPointOutside)
{
    qmsop::BooleanFunction func;
    func.names = {"a", "b"};
    func.minterms = {1, 9};  // 9 is past 2^2: the point 1, by its lowest bits
    func.dontCares = {2, 1};
    const readback::Expected want = readback::ExpectedOf(func);
    EXPECT_EQ(want.on, (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(want.dontCare, (std::vector<std::uint32_t>{2}));
    EXPECT_TRUE(want.outOfRange);
    // The values are for points 0 to 3. Point 1 is on, point 2 is a don't-care that may read
    // either way, and points 0 and 3 are off, so {0,1,1,0} agrees.
    readback::Output got{"f", {"a", "b"}, {false, true, true, false}};
    EXPECT_EQ(readback::Compare(want, got), "");
    got.values = {false, false, true, false};
    // Point 1 read as 0 misses a minterm. Point 2 reading 1 earlier and 0 here is never reported,
    // because it is a don't-care.
    EXPECT_EQ(readback::Compare(want, got), "is 0 at point 1, a minterm");
    got.values = {false, true, false, true};
    // Point 3 is neither a minterm nor a don't-care, so reading 1 there is reported as off the
    // function.
    EXPECT_EQ(readback::Compare(want, got), "is 1 at point 3, off the function");
}

// ------------------------------------------------------ the program's runs

struct Input {
    const char* label;
    const char* text;
    // Marks the text as a PLA file, which makes OptionsOf pick InputFormat::kPla; otherwise the
    // text is read as function lines.
    bool pla = false;
};

// Runs, reads back and compares; a disagreement fails the test.
void ReadsBack(const std::string& input, const RunOptions& options)
{
    // CheckRun runs the program on the input, reads the output back and returns the first
    // disagreement it finds. An empty string is a pass, and any other string is printed together
    // with the input.
    const std::string fault = readback::CheckRun(input, options);
    EXPECT_EQ(fault, "") << "input:\n" << input;
}

// There are 21 function inputs and 7 PLA inputs. They cover constants, zero variables, repeated
// and overlapping numbers, numbers out of range, names that are prefixes of other names, Verilog
// keywords and digits used as names, several lines in one input, and refused inputs, which are
// read back as well.
const Input kInputs[] = {
    {"worked_example", "f(a,b,c) = m(1,3,5,7) + d(0)\n"},
    {"four_vars", "f(a,b,c,d) = m(0,1,2,5,6,7,8,9,10,14) + d()\n"},
    {"greedy_not_minimal", "f(a,b,c) = m(0,1,2,5,6,7)\n"},
    {"dont_cares_only", "f(a,b) = m() + d(1,2)\n"},
    {"constant_zero", "f(a,b) = m()\n"},
    {"constant_one", "f(a,b) = m(0,1,2,3)\n"},
    {"constant_one_by_dont_cares", "f(a,b) = m(0) + d(1,2,3)\n"},
    {"one_variable", "f(x) = m(0)\n"},
    {"no_variables_zero", "f() = m()\n"},
    {"no_variables_one", "f() = m(0)\n"},
    {"repeats_and_overlaps", "f(a,b,c) = m(1,3,3,5) + d(3,4,4)\n"},
    {"out_of_range", "f(a,b) = m(1,7)\n"},
    {"names_made_of_names", "f(a,ab,b,ba) = m(1,6,9,12,15)\n"},
    {"same_name_twice", "f(a,a) = m(1)\n"},
    {"verilog_keywords", "f(and,module,wire,f) = m(3,5,6,9)\n"},
    {"digit_names", "f(1,2,3) = m(2,4,7)\n"},
    {"eight_vars", "f(a,b,c,d,e,g,h,i) = m(0,3,17,34,77,128,200,255) + d(1,2,254)\n"},
    {"refused", "f(a,b) = m(1, 2)\n"},
    {"lines_same_names", "f(a,b) = m(1)\n\n# a comment\nf(a,b) = m(0,3) + d(2)\n"},
    {"lines_other_names", "f(a,b,c) = m(1)\nf(x,y) = m(1)\n"},
    {"lines_with_refusal", "f(a,b) = m(1)\nf(a b) = m(1)\nf(a,b) = m(2)\n"},
    {"pla_two_outputs",
     ".i 3\n.o 2\n.ilb a b c\n.ob s t\n.p 4\n1-0 1-\n--1 10\n000 ~1\n11- 01\n.e\n", true},
    {"pla_type_fr", ".i 3\n.o 1\n.type fr\n101 1\n0-1 1\n11- 0\n000 0\n.e\n", true},
    {"pla_type_r", ".i 2\n.o 1\n.type r\n00 0\n.e\n", true},
    {"pla_default_names", ".i 4\n.o 1\n1-0- 1\n0011 1\n--11 -\n.e\n", true},
    {"pla_output_named_like_input", ".i 2\n.o 1\n.ilb a f\n.ob f\n01 1\n10 1\n.e\n", true},
    {"pla_no_inputs", ".i 0\n.o 1\n 1\n.e\n", true},
    {"pla_refused", ".i 2\n.o 1\n012 1\n.e\n", true},
};

// The five formats every run case is written in. RunCaseName indexes its own name table by a
// format's integer value, so that table has to follow the enum's order rather than this array's.
constexpr OutputFormat kFormats[] = {OutputFormat::kText, OutputFormat::kJson, OutputFormat::kPla,
                                     OutputFormat::kVerilog, OutputFormat::kMarkdown};

using RunCase = std::tuple<Input, OutputFormat, CoverMode, bool, bool>;

// The tuple is read as input, format, cover, form (pos) and --all. The five-second limit stops a
// slow exact cover from holding up the whole table.
RunOptions OptionsOf(const RunCase& c)
{
    RunOptions options;
    options.input = std::get<0>(c).pla ? InputFormat::kPla : InputFormat::kFunction;
    options.perOutput = true;  // the read-back knows the per-output formats
    options.format = std::get<1>(c);
    options.cover = std::get<2>(c);
    options.timeLimitSeconds = 5;
    options.pos = std::get<3>(c);
    options.all = std::get<4>(c);
    return options;
}

class EveryFormat : public testing::TestWithParam<RunCase> {};

TEST_P(EveryFormat, ReadsBackAsTheInput)
{
    const RunOptions options = OptionsOf(GetParam());
    // Each case runs once with its options as given, with the input taken from the tuple.
    ReadsBack(std::get<0>(GetParam()).text, options);
    // The report and the result line alone are read the same way.
    if (options.format == OutputFormat::kText) {
        // A copy with resultOnly set, so that the short output is checked against the same input
        // and the same other options.
        RunOptions resultOnly = options;
        resultOnly.resultOnly = true;
        ReadsBack(std::get<0>(GetParam()).text, resultOnly);
    }
}

std::string RunCaseName(const testing::TestParamInfo<RunCase>& info)
{
    // Indexed by static_cast<int>(format). For example, a PLA input run exactly as a sum is named
    // label_format_exact_sop, with no _all suffix, because PLA cases never set it.
    static const char* const kFormatNames[] = {"text",    "json",  "pla",
                                               "verilog", "latex", "markdown"};
    const RunCase& c = info.param;
    return std::string(std::get<0>(c).label) + "_" +
           kFormatNames[static_cast<int>(std::get<1>(c))] +
           (std::get<2>(c) == CoverMode::kExact ? "_exact" : "_greedy") +
           (std::get<3>(c) ? "_pos" : "_sop") + (std::get<4>(c) ? "_all" : "");
}

// Every input in every format, greedy and exact, sum and product; function
// lines also with --all (which does not apply to a PLA file).
std::vector<RunCase> EveryRunCase()
{
    // The loop gives 21 function inputs × 5 formats × 2 covers × 2 forms × 2 settings of --all,
    // which is 840 cases. The 7 PLA inputs add 7 × 5 × 2 × 2 = 140, for 980 cases in all.
    std::vector<RunCase> cases;
    for (const Input& input : kInputs) {
        for (const OutputFormat format : kFormats) {
            for (const CoverMode cover : {CoverMode::kGreedy, CoverMode::kExact}) {
                for (const bool pos : {false, true}) {
                    cases.emplace_back(input, format, cover, pos, false);
                    // The --all variant is added only for function lines.
                    if (!input.pla) {
                        cases.emplace_back(input, format, cover, pos, true);
                    }
                }
            }
        }
    }
    return cases;
}

// Test names stay unique because every label in kInputs differs and the suffixes spell out the
// other four fields.
INSTANTIATE_TEST_SUITE_P(Table, EveryFormat, testing::ValuesIn(EveryRunCase()), RunCaseName);

// Random functions of 0 to 7 variables, each in every format, both covers
// and both forms; and random --all inputs of lines over the same names.
TEST(RandomFunctions, ReadBackInEveryFormat)
{
    // The fixed seed makes each round's random function the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(23);
    for (int round = 0; round < 60; ++round) {
        // n is from 0 to 7, so there are 1U << n points, at most 128; n = 0 gives "f() = m(" and
        // the single point 0.
        const std::uint32_t n = random() % 8;
        std::string input = "f(";
        for (std::uint32_t v = 0; v < n; ++v) {
            if (v != 0) {
                input += ',';
            }
            input += static_cast<char>('a' + v);
        }
        // For n = 3 the head is "f(a,b,c) = m(". The input string is then cleared and reused to
        // gather the lines, all of which share this head and so have the same names.
        const std::string head = input + ") = m(";
        input.clear();
        const int lines = 1 + static_cast<int>(random() % 3);
        for (int line = 0; line < lines; ++line) {
            std::string on;
            std::string dc;
            for (std::uint32_t p = 0; p < (1U << n); ++p) {
                // A pick of 0 sends the point to the don't-cares and 1 to the minterms; 2 and 3
                // leave it off. Each point lands in at most one list, so the random lines never
                // overlap.
                const std::uint32_t pick = random() % 4;
                std::string& list = pick == 0 ? dc : on;
                if (pick <= 1) {
                    if (!list.empty()) {
                        list += ',';
                    }
                    list += std::to_string(p);
                }
            }
            input.append(head).append(on).append(") + d(").append(dc).append(")\n");
        }
        for (const OutputFormat format : kFormats) {
            for (const CoverMode cover : {CoverMode::kGreedy, CoverMode::kExact}) {
                for (const bool pos : {false, true}) {
                    RunOptions options;
                    options.format = format;
                    options.cover = cover;
                    options.pos = pos;
                    // --all is set only when there is more than one line, so single lines are
                    // checked the way a plain run reads them.
                    options.all = lines > 1;
                    SCOPED_TRACE(input);
                    ReadsBack(input, options);
                    // The test stops at the first failing run, so that one bad function does not
                    // flood the log with failures from the remaining formats and rounds.
                    if (HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

}  // namespace
