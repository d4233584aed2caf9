// SPDX-License-Identifier: MIT
// The multi-output run (the default for a PLA): PLA files through Run, their covers read back and
// checked per output (ON ⊆ result ⊆ ON ∪ DC) point by point with the PLA
// reader where the inputs are few, and by tautology with the cube engine at
// any width; products never more than the per-output run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cube/minimize.h"
#include "cube/plarows.h"
#include "io/pla.h"
#include "io/pla_parser.h"
#include "run/cli.h"
#include "run/run.h"

namespace qmsop {
namespace {

// The covers of a PLA text, read by the line parser into PlaRows.
class RowReader : public PlaCallbacks {
public:
    // The callbacks record the counts and the type from the header. The rows themselves are only
    // created at the first cube or at the end, so they are built from whatever the header has
    // given by then.
    Answer OnInputs(std::uint64_t count, PlaPlace /*place*/) override
    {
        n = static_cast<std::uint32_t>(count);
        return {};
    }
    Answer OnOutputs(std::uint64_t count, PlaPlace /*place*/) override
    {
        m = static_cast<std::uint32_t>(count);
        return {};
    }
    Answer OnType(PlaType read, PlaPlace /*place*/) override
    {
        type = read;
        return {};
    }
    Answer OnCube(const PlaCube& cube) override
    {
        Start();
        // The test expects Add to return false for every row of the files it reads.
        EXPECT_FALSE(rows->Add(cube.inputs, cube.outputs));
        return {};
    }
    Answer OnEnd(PlaPlace /*place*/, bool /*marked*/) override
    {
        // A file with no cube rows still gets its rows made here, from the header alone.
        Start();
        return {};
    }
    // Builds the rows once; later calls keep the rows already made.
    void Start()
    {
        if (!rows) {
            rows.emplace(n, m, type);
        }
    }

    std::uint32_t n = 0;
    std::uint32_t m = 0;
    PlaType type;
    std::optional<PlaRows> rows;
};

// When ParsePla never reached a cube or the end, rows is empty and three empty covers are
// returned.
PlaCovers CoversOf(const std::string& text)
{
    std::istringstream in(text);
    RowReader rows;
    EXPECT_TRUE(ParsePla(in, rows).accepted) << text;
    return rows.rows ? rows.rows->Finish() : PlaCovers{Cover({}), Cover({}), Cover({})};
}

std::string RunText(const std::string& pla, RunOptions options, RunStatus* status = nullptr)
{
    // The input is always read as a PLA, whatever options the caller passes; status, when given,
    // receives the run's result.
    options.input = InputFormat::kPla;
    std::istringstream in(pla);
    std::ostringstream out;
    const RunStatus got = Run(in, out, options);
    if (status != nullptr) {
        *status = got;
    }
    return out.str();
}

RunOptions MultiPla()
{
    // Only the PLA output format is set; the multi-output run is the default for PLA input.
    RunOptions options;
    options.format = OutputFormat::kPla;
    return options;
}

std::size_t ProductRows(const std::string& pla)
{
    std::istringstream in(pla);
    std::string line;
    // Counts the lines that are neither empty nor '.' directives, that is the cube rows. The
    // shared file's result "11- 11", "--1 10", "--0 01" counts 3.
    std::size_t rows = 0;
    while (std::getline(in, line)) {
        rows += !line.empty() && line[0] != '.';
    }
    return rows;
}

// Every output's points: ON ⊆ result ⊆ ON ∪ DC, by the minterm reader.
void ExpectPointByPoint(const std::string& original, const std::string& result)
{
    // Both texts go through the minterm reader, and binary_search relies on FunctionOf giving
    // sorted minterm and don't-care lists. Every wanted minterm must be kept, and every produced
    // one must be wanted or a don't-care.
    std::istringstream a(original);
    std::istringstream b(result);
    PlaFile given;
    PlaFile got;
    ASSERT_TRUE(ReadPla(a, given).accepted);
    ASSERT_TRUE(ReadPla(b, got).accepted) << result;
    ASSERT_EQ(given.outputs.size(), got.outputs.size());
    for (std::size_t o = 0; o < given.outputs.size(); ++o) {
        const BooleanFunction want = FunctionOf(given, o);
        const BooleanFunction have = FunctionOf(got, o);
        EXPECT_EQ(given.outputs[o].name, got.outputs[o].name);
        for (const std::uint32_t x : want.minterms) {
            EXPECT_TRUE(std::binary_search(have.minterms.begin(), have.minterms.end(), x))
                << "output " << o << " lost " << x;
        }
        for (const std::uint32_t x : have.minterms) {
            EXPECT_TRUE(std::binary_search(want.minterms.begin(), want.minterms.end(), x) ||
                        std::binary_search(want.dontCares.begin(), want.dontCares.end(), x))
                << "output " << o << " took " << x;
        }
    }
}

// Random rows over n inputs, each with a few literals, for outputs "1-~".
std::string RandomPla(std::uint32_t n, std::uint32_t m, std::size_t rows, const char* type,
                      unsigned seed)
{
    std::mt19937 rng(seed);
    std::string text =
        ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n.type " + type + "\n";
    for (std::size_t r = 0; r < rows; ++r) {
        // Each row starts all '-' and sets six random positions to 0 or 1. A position drawn twice
        // keeps its last value, so a row has at most six literals.
        std::string inputs(n, '-');
        for (int k = 0; k < 6; ++k) {
            inputs[rng() % n] = "01"[rng() % 2];
        }
        // One output is forced to '1', so no row is empty of outputs; each of the others becomes
        // '1' or '-' a quarter of the time and '~' half the time.
        std::string outputs(m, '~');
        outputs[rng() % m] = '1';
        for (char& c : outputs) {
            c = c == '~' ? "1-~~"[rng() % 4] : c;
        }
        text.append(inputs).append(1, ' ').append(outputs).append(1, '\n');
    }
    return text + ".e\n";
}

struct Case {
    const char* name;
    std::string pla;
};

std::vector<Case> Cases()
{
    // Handwritten files for each .type, plus random ones. wide40 and wide200 exceed eight inputs
    // and are checked only by the cube engine.
    return {
        {"f_shared", ".i 3\n.o 2\n.ilb a b c\n.ob f g\n.type f\n11- 11\n--1 10\n0-0 01\n.e\n"},
        {"fd", ".i 4\n.o 2\n.type fd\n1-0- 1-\n-11- 10\n0000 -1\n11-1 01\n.e\n"},
        {"fr", ".i 4\n.o 2\n.type fr\n11-- 10\n0--0 01\n00-1 00\n101- 01\n.e\n"},
        {"fdr", ".i 4\n.o 3\n.type fdr\n1--- 1-0\n01-- 011\n0011 -00\n000- 101\n.e\n"},
        {"r", ".i 3\n.o 1\n.type r\n1-0 0\n011 0\n.e\n"},
        {"bits", ".i 5\n.o 3\n.type fd\n00000 111\n11111 1-1\n1-1-1 01-\n0-0-0 110\n.e\n"},
        {"wide40", RandomPla(40, 3, 12, "fd", 1)},
        {"wide200", RandomPla(200, 4, 10, "f", 2)},
        {"random8_fd", RandomPla(8, 4, 40, "fd", 3)},
        {"random8_f", RandomPla(8, 5, 60, "f", 4)},
        {"random7_fd", RandomPla(7, 6, 50, "fd", 5)},
    };
}

// The (products, input literals) of a PLA text's cover.
std::pair<std::size_t, std::size_t> CostOf(const std::string& pla)
{
    // Counts the products and the input literals of the ON cover; the pair compares products
    // first, and literals only on a tie.
    const Cover cover = CoversOf(pla).on;
    std::size_t literals = 0;
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        literals += InputLiterals(cover.Shape(), cover[c]);
    }
    return {cover.Size(), literals};
}

TEST(MultiOutputRun, CoversEveryOutputWithinItsCareSet)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        RunStatus status = RunStatus::kRefused;
        const std::string result = RunText(c.pla, MultiPla(), &status);
        ASSERT_EQ(status, RunStatus::kAccepted);
        const PlaCovers given = CoversOf(c.pla);
        const PlaCovers got = CoversOf(result);
        // The result must keep the input and output counts and lie between the given ON set and ON
        // plus don't-cares. It is always written as type f, whatever type was read.
        ASSERT_EQ(got.on.Shape(), given.on.Shape());
        EXPECT_TRUE(IsCoverWithin(got.on, given.on, given.dc));
        EXPECT_NE(result.find(".type f\n"), std::string::npos);
        if (given.on.Shape().NumInputs() <= 8) {
            ExpectPointByPoint(c.pla, result);
        }
    }
}

TEST(MultiOutputRun, NeverMoreProductsThanEachOutputAlone)
{
    for (const Case& c : Cases()) {
        if (CoversOf(c.pla).on.Shape().NumInputs() > 8) {
            continue;  // the per-output run expands to minterms
        }
        SCOPED_TRACE(c.name);
        RunOptions alone;
        alone.format = OutputFormat::kPla;
        alone.perOutput = true;
        EXPECT_LE(ProductRows(RunText(c.pla, MultiPla())), ProductRows(RunText(c.pla, alone)));
    }
    // f = ab + c and g = ab + c': ab is written once, serving both.
    const std::string shared = ".i 3\n.o 2\n.ilb a b c\n.ob f g\n11- 11\n--1 10\n--0 01\n.e\n";
    const std::string result = RunText(shared, MultiPla());
    // Per output, f = ab + c and g = ab + c' need four rows; the shared run needs three, with the
    // row 11- marking both outputs.
    EXPECT_EQ(ProductRows(result), 3u) << result;
    EXPECT_NE(result.find("11- 11\n"), std::string::npos) << result;
}

// The improvement phase never makes the heuristic's cover worse, and its
// cover is checked point by point as the others are.
TEST(MultiOutputRun, ImprovementIsNeverWorseThanTheHeuristic)
{
    RunOptions heuristic = MultiPla();
    // Turning the improvement phase off gives the heuristic's cover for comparison.
    heuristic.improve = false;
    std::vector<Case> cases = Cases();
    for (unsigned seed = 10; seed < 40; ++seed) {
        // Thirty more random files, seeded 10 to 39, with 6 to 8 inputs, 2 to 5 outputs and 30 to
        // 59 rows.
        cases.push_back({"random", RandomPla(6 + seed % 3, 2 + seed % 4, 20 + seed, "fd", seed)});
    }
    std::size_t better = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.pla);
        const std::string improved = RunText(c.pla, MultiPla());
        const std::string alone = RunText(c.pla, heuristic);
        // Compared as (products, literals) pairs: the improved cover may not have more products,
        // and with equal products it may not have more literals.
        EXPECT_LE(CostOf(improved), CostOf(alone));
        better += CostOf(improved) < CostOf(alone) ? 1 : 0;
        if (CoversOf(c.pla).on.Shape().NumInputs() <= 8) {
            ExpectPointByPoint(c.pla, improved);
            ExpectPointByPoint(c.pla, alone);
        }
    }
    // The phase is no no-op: some of these heuristic covers are improved.
    EXPECT_GT(better, 0u);
}

TEST(MultiOutputRun, TextWritesOneLinePerOutputAtAnyWidth)
{
    RunOptions text;
    // The text form writes one line per output, then the products that serve several outputs.
    EXPECT_EQ(RunText(".i 3\n.o 2\n.ilb a b c\n.ob f g\n11- 11\n--1 10\n--0 01\n.e\n", text),
              "f(a,b,c) = ab + c\ng(a,b,c) = ab + c'\nshared product ab: f, g\n");
    // Unnamed inputs and outputs become x0, x1 and f0, f1. An output with no ON row prints 0, and
    // the row "--" makes f0 the constant 1.
    EXPECT_EQ(RunText(".i 2\n.o 2\n-- 10\n.e\n", text), "f0(x0,x1) = 1\nf1(x0,x1) = 0\n");
    // A row of 130 inputs with a 1 first and a 0 last gives the product x0x129'; only the start of
    // the head and the product are checked.
    std::string wide(130, '-');
    wide[129] = '0';
    wide[0] = '1';
    const std::string line = RunText(".i 130\n.o 1\n" + wide + " 1\n.e\n", text);
    EXPECT_EQ(line.substr(0, 13), "f(x0,x1,x2,x3");
    EXPECT_NE(line.find(") = x0x129'\n"), std::string::npos) << line.substr(line.size() - 40);
}

TEST(MultiOutputRun, RefusesABadFileAndWritesNothing)
{
    const std::vector<std::pair<std::string, std::string>> files = {
        {".i 2\n.o 1\n1x 1\n.e\n", "line 3, column 2"},
        {".i 2\n.o 2\n.ob s t\n.type fr\n1- 11\n-1 10\n11 00\n.e\n", "output t"},
    };
    for (const auto& [pla, reason] : files) {
        std::ostringstream messages;
        RunOptions options = MultiPla();
        options.messages = &messages;
        RunStatus status = RunStatus::kAccepted;
        // A refused file writes nothing to the output, and its message starts with "qmsop: ".
        EXPECT_EQ(RunText(pla, options, &status), "");
        EXPECT_EQ(status, RunStatus::kRefused);
        EXPECT_EQ(messages.str().rfind("qmsop: ", 0), 0u) << messages.str();
        EXPECT_NE(messages.str().find(reason), std::string::npos) << messages.str();
    }
}

TEST(MultiOutputRun, OptionsThatCannotGoTogetherAreUsageErrors)
{
    const std::vector<std::pair<std::vector<const char*>, const char*>> errors = {
        {{"qmsop", "--per-output", "--multi-output"}, "--per-output cannot be combined"},
        {{"qmsop", "--cube", "--exact"}, "--cube cannot be combined with --exact"},
        {{"qmsop", "-x", "--cube"}, "--cube cannot be combined with --exact"},
        {{"qmsop", "--cube", "--pos"}, "--cube cannot be combined with --pos"},
        {{"qmsop", "--pla-type=fx"}, "invalid argument 'fx' for '--pla-type' (f, fd, fr or fdr)"},
    };
    for (const auto& [words, error] : errors) {
        const ParsedCommandLine parsed =
            ParseCommandLine(static_cast<int>(words.size()), words.data());
        // Only the presence of each message text is checked, not the whole error.
        EXPECT_NE(parsed.error.find(error), std::string::npos) << parsed.error;
    }
    // --multi-output is the default for a PLA: accepted with every format.
    const std::vector<const char*> fine = {"qmsop", "--multi-output", "-f", "json", "--pos"};
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(fine.size()), fine.data());
    EXPECT_EQ(parsed.error, "");
    EXPECT_TRUE(parsed.warnings.empty());
    const std::vector<std::pair<std::vector<const char*>, const char*>> warned = {
        {{"qmsop", "--multi-output", "--input=expr"}, "--multi-output has no effect"},
        {{"qmsop", "--per-output", "--input=expr"}, "--per-output has no effect"},
        {{"qmsop", "--pla-type=fd"}, "--pla-type has no effect without --format=pla"},
        {{"qmsop", "--pla-type=fr", "-f", "pla", "--per-output"}, "no effect on the per-output"},
        {{"qmsop", "--no-improve", "--per-output"}, "--no-improve has no effect"},
        {{"qmsop", "--no-improve", "--input=expr"}, "--no-improve has no effect"},
        {{"qmsop", "--time-limit=1", "--input=expr"}, "--time-limit has no effect"},
    };
    // --time-limit bounds the improvement phase of a PLA: no warning.
    for (const std::vector<const char*>& words :
         {std::vector<const char*>{"qmsop", "--time-limit=1", "x.pla"},
          std::vector<const char*>{"qmsop", "--time-limit=1", "--input=pla"}}) {
        const ParsedCommandLine one =
            ParseCommandLine(static_cast<int>(words.size()), words.data());
        EXPECT_EQ(one.error, "");
        // The streamed front() is only evaluated when the expectation fails, that is when the list
        // is not empty.
        EXPECT_TRUE(one.warnings.empty()) << one.warnings.front();
    }
    for (const auto& [words, warning] : warned) {
        const ParsedCommandLine one =
            ParseCommandLine(static_cast<int>(words.size()), words.data());
        // Each listed combination must give exactly one warning, and that warning must contain the
        // expected text.
        ASSERT_EQ(one.warnings.size(), 1u) << words.back();
        EXPECT_NE(one.warnings[0].find(warning), std::string::npos) << one.warnings[0];
    }
}

// The peer's own check, where it is installed.
TEST(MultiOutputRun, EspressoVerifiesTheCovers)
{
    // command -v through the shell returns nonzero when the verifier is missing. With CI set to
    // "true" that is a failure; otherwise the test is skipped.
    if (std::system("command -v espresso >/dev/null 2>&1") != 0) {
        if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") {
            FAIL() << "espresso is not on PATH";
        }
        GTEST_SKIP() << "espresso is not on PATH: the peer's -Dverify check is skipped";
    }
    // The directory name carries the test run's random seed.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("qmsop_multi_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path original = dir / (std::string(c.name) + ".pla");
        const std::filesystem::path result = dir / (std::string(c.name) + ".out.pla");
        // Each ofstream is a temporary, closed at the end of its statement, so the files are
        // complete before the command reads them.
        std::ofstream(original) << c.pla;
        std::ofstream(result) << RunText(c.pla, MultiPla());
        // The paths are single-quoted for the shell. All of the verifier's output is discarded,
        // and only its exit status, which must be 0, is checked.
        const std::string command = "espresso -Dverify '" + original.string() + "' '" +
                                    result.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qmsop
