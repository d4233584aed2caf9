// SPDX-License-Identifier: MIT
// The writers of a multi-output cover and the checks around them, through
// qmsop::Run: golden files of every format (tests/golden-shared), random
// multi-output PLAs read back point by point from the PLA (every --pla-type)
// and JSON documents, never more products than --per-output, a corrupted
// cover refused before it is written, and --cube on single functions.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cube/minimize.h"
#include "cube/plarows.h"
#include "io/pla.h"
#include "io/pla_parser.h"
#include "run/multi_output.h"
#include "run/run.h"
#include "support/test_support.h"

namespace qmsop {
namespace {

namespace fs = std::filesystem;

// The directory comes from the build. Each case NAME.pla sits beside its NAME.out.* files and an
// optional NAME.err file.
const fs::path kCases = QMSOP_SHARED_GOLDEN_DIR;

// Everything one Run leaves behind: the written text, the messages stream and the returned status.
struct Output {
    std::string out;
    std::string messages;
    RunStatus status;
};

// The options are taken by value so that the messages pointer can be set on this copy. Input and
// output are string streams, so no files are touched.
Output RunOn(const std::string& input, RunOptions options)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream messages;
    options.messages = &messages;
    const RunStatus status = Run(in, out, options);
    return {out.str(), messages.str(), status};
}

// PLA input in the given format and --pla-type. The type defaults to f, and the callers that write
// text, Verilog or JSON keep that default.
RunOptions PlaOptions(OutputFormat format, PlaType type = PlaType::kF)
{
    RunOptions options;
    options.input = InputFormat::kPla;
    options.format = format;
    options.plaType = type;
    return options;
}

// ------------------------------------------------------------ golden files

struct GoldenFormat {
    // Appended to the case name to form the golden file's name; only the PLA rows vary the type.
    const char* suffix;
    OutputFormat format;
    PlaType type;
};

const GoldenFormat kGoldenFormats[] = {
    {".out.txt", OutputFormat::kText, PlaType::kF},
    {".out.pla", OutputFormat::kPla, PlaType::kF},
    {".out.fd.pla", OutputFormat::kPla, PlaType::kFd},
    {".out.fr.pla", OutputFormat::kPla, PlaType::kFr},
    {".out.v", OutputFormat::kVerilog, PlaType::kF},
    {".out.json", OutputFormat::kJson, PlaType::kF},
};

// The stem of "x.out.fd.pla" is "x.out.fd", which contains ".out", so golden outputs are skipped
// and only inputs like "x.pla" give names. The names are sorted so the order does not depend on
// the directory's iteration order.
std::vector<std::string> GoldenCases()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kCases)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".pla" && stem.find(".out") == std::string::npos) {
            names.push_back(stem);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every case NAME.pla in each format equals NAME.out.*, its messages NAME.err
// (empty when there is none). QMSOP_UPDATE_GOLDEN=1 rewrites the files of
// tests/golden-shared instead.
TEST(SharedCoverGolden, EachFormatMatchesItsGoldenFile)
{
    // Update mode is on whenever the variable is set at all, whatever its value, because only its
    // presence is tested.
    const bool update = std::getenv("QMSOP_UPDATE_GOLDEN") != nullptr;
    const std::vector<std::string> names = GoldenCases();
    // Without this assertion, an empty or misplaced directory would pass without checking
    // anything.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string input = test::ReadFile(kCases / (name + ".pla"));
        const fs::path errFile = kCases / (name + ".err");
        for (const GoldenFormat& f : kGoldenFormats) {
            SCOPED_TRACE(name + f.suffix);
            RunOptions options = PlaOptions(f.format, f.type);
            // Gives the run the name of the case's input file.
            options.inputName = name + ".pla";
            const Output run = RunOn(input, options);
            const fs::path expected = kCases / (name + f.suffix);
            if (update) {
                // Binary mode writes the bytes as they are, with no newline translation. In update
                // mode the files are rewritten and nothing is compared.
                std::ofstream(expected, std::ios::binary) << run.out;
                if (!run.messages.empty()) {
                    std::ofstream(errFile, std::ios::binary) << run.messages;
                }
                continue;
            }
            ASSERT_TRUE(fs::exists(expected)) << expected;
            EXPECT_EQ(run.out, test::ReadFile(expected));
            // A case with no .err file expects no messages and acceptance; any .err content means
            // the run must be refused.
            const std::string messages = fs::exists(errFile) ? test::ReadFile(errFile) : "";
            EXPECT_EQ(run.messages, messages);
            EXPECT_EQ(run.status, messages.empty() ? RunStatus::kAccepted : RunStatus::kRefused);
        }
    }
}

// A PLA that --input=auto finds, or a *.pla FILE, runs the same way: its
// outputs together.
TEST(SharedCoverGolden, AutoInputRunsAPlaWithSharedProducts)
{
    const std::string pla = test::ReadFile(kCases / "two_shared.pla");
    RunOptions options;
    options.input = InputFormat::kAuto;
    const Output run = RunOn(pla, options);
    EXPECT_EQ(run.out, test::ReadFile(kCases / "two_shared.out.txt"));
    // Reading the PLA through --input=auto must add only this note and must write the same text as
    // the golden run, which used --input=pla.
    EXPECT_EQ(run.messages, "qmsop: note: standard input is read as a PLA file (--input=auto)\n");
    // With perOutput each output is minimized alone, so the report must not mention a shared
    // product.
    options.perOutput = true;
    EXPECT_EQ(RunOn(pla, options).out.find("shared product"), std::string::npos);
}

// ------------------------------------------------- random PLAs, point by point

// Random rows over n inputs, with '1', '-' and '~' outputs, of `type`.
std::string RandomPla(std::uint32_t n, std::uint32_t m, std::size_t rows, const char* type,
                      std::mt19937& rng)
{
    // The header gives .i, .o and the type; the rows follow, and .e is added at the end.
    std::string text =
        ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n.type " + type + "\n";
    // Off rows are used only for types with an off-set, fr and fdr. The caller passes n ≥ 2, which
    // rng() % n and inputs[0] need.
    const bool offs = std::string(type).find('r') != std::string::npos;
    for (std::size_t r = 0; r < rows; ++r) {
        std::string inputs(n, '-');
        // There are 1 + n/2 draws at random positions, which may repeat. A row therefore fixes at
        // most that many inputs and leaves the rest as '-'.
        for (std::uint32_t k = 0; k < 1 + n / 2; ++k) {
            inputs[rng() % n] = "01"[rng() % 2];
        }
        // With an off-set, a row is all '0' or has none, and the first input
        // keeps the off rows apart from the others: no point is given 1 and 0.
        const bool off = offs && rng() % 3 == 0;
        // With an off-set, one row in three is an off row. Its first input is 0 and every other
        // row's first input is 1, so no point is both on and off.
        if (offs) {
            inputs[0] = off ? '0' : '1';
        }
        std::string outputs(m, '~');
        for (char& c : outputs) {
            // In an off row each output is '0' or '~' with equal odds. In other rows each output
            // is '1' a quarter of the time, '-' a quarter and '~' half.
            c = off ? "0~"[rng() % 2] : "1-~~"[rng() % 4];
        }
        text.append(inputs).append(1, ' ').append(outputs).append(1, '\n');
    }
    return text + ".e\n";
}

// What each output of a PLA is at each point: 1, 0, or -1 for a don't-care.
std::vector<std::vector<int>> PointValues(const std::string& pla)
{
    std::istringstream in(pla);
    PlaFile file;
    // A refusal fails the test through the EXPECT but does not stop the function.
    const ReadResult read = ReadPla(in, file);
    EXPECT_TRUE(read.accepted) << DescribeRefusal(read) << "\n" << pla;
    const std::uint32_t n = static_cast<std::uint32_t>(file.inputs.size());
    std::vector<std::vector<int>> values;
    for (std::size_t o = 0; o < file.outputs.size(); ++o) {
        const BooleanFunction f = FunctionOf(file, o);
        // One table per output, with 2^n entries that start at 0. Don't-cares are written after
        // minterms, so a point in both lists ends as -1.
        std::vector<int> value(std::size_t{1} << n, 0);
        for (const std::uint32_t x : f.minterms) {
            value[x] = 1;
        }
        for (const std::uint32_t x : f.dontCares) {
            value[x] = -1;
        }
        values.push_back(std::move(value));
    }
    return values;
}

// The written cover agrees with the original wherever the original cares.
void ExpectAgrees(const std::vector<std::vector<int>>& want,
                  const std::vector<std::vector<int>>& got, const std::string& context)
{
    ASSERT_EQ(want.size(), got.size()) << context;
    for (std::size_t o = 0; o < want.size(); ++o) {
        for (std::size_t x = 0; x < want[o].size(); ++x) {
            // Points the original leaves as don't-care are skipped. Elsewhere only "is 1" is
            // compared, so a point the written cover calls a don't-care counts as 0.
            if (want[o][x] >= 0) {
                ASSERT_EQ(got[o][x] == 1, want[o][x] == 1)
                    << "output " << o << " point " << x << "\n"
                    << context;
            }
        }
    }
}

// The type-f PLA of a JSON document's products, read back as any PLA.
std::string PlaOfJson(const std::string& json, std::uint32_t n, std::uint32_t m)
{
    // The document must be accepted and verified. Each product gives one type-f row: its cube,
    // then '1' in the columns of its listed outputs and '0' elsewhere. For example, with m = 3,
    // cube "1-0" with outputs [0,2] becomes "1-0 101".
    rapidjson::Document doc;
    doc.Parse(json.c_str());
    EXPECT_FALSE(doc.HasParseError()) << json;
    EXPECT_TRUE(doc["accepted"].GetBool());
    EXPECT_TRUE(doc["verified"].GetBool());
    std::string pla = ".i " + std::to_string(n) + "\n.o " + std::to_string(m) + "\n.type f\n";
    for (const auto& product : doc["products"].GetArray()) {
        std::string outputs(m, '0');
        for (const auto& o : product["outputs"].GetArray()) {
            outputs[o.GetUint()] = '1';
        }
        pla += std::string(product["cube"].GetString()) + " " + outputs + "\n";
    }
    return pla + ".e\n";
}

// Counts the lines that are not directives and contain '1' or '~' anywhere. A row such as "1-0 10"
// is counted, but "0-0 00" is not.
std::size_t Products(const std::string& pla)
{
    std::size_t rows = 0;
    std::istringstream in(pla);
    for (std::string line; std::getline(in, line);) {
        rows += !line.empty() && line[0] != '.' && line.find_first_of("1~") != std::string::npos;
    }
    return rows;
}

TEST(SharedCoverRandom, EveryWriterIsRightOnEveryPointAndNeverLosesToEachOutputAlone)
{
    // With seed 18, n runs from 2 to 10 by trial % 9, and the input types cycle through f, fd, fr
    // and fdr by trial % 4.
    std::mt19937 rng(18);
    const char* types[] = {"f", "fd", "fr", "fdr"};
    for (int trial = 0; trial < 60; ++trial) {
        const std::uint32_t n = 2 + static_cast<std::uint32_t>(trial % 9);
        const std::uint32_t m = 1 + static_cast<std::uint32_t>(rng() % 5);
        const std::string pla = RandomPla(n, m, 3 + rng() % 14, types[trial % 4], rng);
        SCOPED_TRACE(pla);
        // The values of the input PLA are computed once and then compared against the output of
        // each of the four written types.
        const std::vector<std::vector<int>> want = PointValues(pla);
        for (const PlaType type : {PlaType::kF, PlaType::kFd, PlaType::kFr, PlaType::kFdr}) {
            const Output run = RunOn(pla, PlaOptions(OutputFormat::kPla, type));
            ASSERT_EQ(run.status, RunStatus::kAccepted) << run.messages;
            // The written PLA goes back through the same reader, so each written --pla-type is
            // turned back into point values before the comparison.
            ExpectAgrees(want, PointValues(run.out), run.out);
        }
        const Output json = RunOn(pla, PlaOptions(OutputFormat::kJson));
        ASSERT_EQ(json.status, RunStatus::kAccepted) << json.messages;
        // The JSON products are checked by rebuilding them as a type-f PLA with the same n and m.
        ExpectAgrees(want, PointValues(PlaOfJson(json.out, n, m)), json.out);

        RunOptions alone = PlaOptions(OutputFormat::kPla);
        alone.perOutput = true;
        // The shared cover of the default run must have no more product rows than the run that
        // minimizes each output alone.
        EXPECT_LE(Products(RunOn(pla, PlaOptions(OutputFormat::kPla)).out),
                  Products(RunOn(pla, alone).out));
    }
}

// --------------------------------------------------- the check before writing

// The covers of a PLA text, as the run reads them.
class RowReader : public PlaCallbacks {
public:
    // Records the count from .i; the rows are built later, by Start.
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
    Answer OnCube(const PlaCube& cube) override
    {
        // The row table is created on the first cube, by which point .i and .o, which come before
        // the rows in this input, have set n and m.
        Start();
        // Every row of the input used below is expected to make Add return false.
        EXPECT_FALSE(rows->Add(cube.inputs, cube.outputs));
        return {};
    }
    Answer OnEnd(PlaPlace /*place*/, bool /*marked*/) override
    {
        // OnEnd creates the table too, so that Finish can be called even on a file with no rows.
        Start();
        return {};
    }
    void Start()
    {
        if (!rows) {
            // Type fd, so the '-' in the output of the row "0-- -0" is read as a don't-care.
            rows.emplace(n, m, PlaType::kFd);
        }
    }

    std::uint32_t n = 0;
    std::uint32_t m = 0;
    std::optional<PlaRows> rows;
};

TEST(SharedCoverCheck, ACoverThatFailsItsCheckIsNeverWritten)
{
    std::istringstream in(".i 3\n.o 2\n11- 11\n--1 10\n--0 01\n0-- -0\n.e\n");
    RowReader reader;
    ASSERT_TRUE(ParsePla(in, reader).accepted);
    const PlaCovers covers = reader.rows->Finish();
    // The minimized cover of the on-set and don't-care set that was read; it has to exist for the
    // corrupted copies below.
    const std::optional<Cover> good = Minimize(covers.on, covers.dc);
    ASSERT_TRUE(good);

    Cover dropped = *good;  // loses a product: some ON point is left out
    std::vector<bool> keep(dropped.Size(), true);
    keep[0] = false;
    dropped.Keep(keep);
    Cover widened = *good;  // a product over every point: takes OFF points
    widened.AddUniverse();
    Cover shape(CubeShape(3, 3));  // another shape altogether
    shape.AddUniverse();

    // Each bad cover goes to each of four writers, and every one must refuse it before writing
    // anything.
    for (const Cover* bad : {&dropped, &widened, &shape}) {
        for (const OutputFormat format : {OutputFormat::kText, OutputFormat::kPla,
                                          OutputFormat::kVerilog, OutputFormat::kJson}) {
            MultiOutputAnswer answer;
            answer.shared.inputs = {"a", "b", "c"};
            answer.shared.outputs = {"f", "g", "h"};
            answer.shared.cover = *bad;
            RunOptions options = PlaOptions(format);
            std::ostringstream messages;
            options.messages = &messages;
            std::ostringstream out;
            RunStats stats;
            // The messages check uses rfind at position 0 as a test that the messages begin with
            // the internal error text; exactly one refusal must be counted.
            EXPECT_EQ(WriteCheckedCover(out, answer, covers, options, stats), RunStatus::kRefused);
            EXPECT_EQ(stats.refused, 1u);
            EXPECT_EQ(messages.str().rfind("qmsop: internal error: the multi-output cover fails "
                                           "its check against the input's care set",
                                           0),
                      0u)
                << messages.str();
            // JSON still writes a document, but it says accepted false and lists no products. The
            // other writers write nothing at all.
            if (format == OutputFormat::kJson) {
                EXPECT_NE(out.str().find("\"accepted\":false"), std::string::npos) << out.str();
                EXPECT_EQ(out.str().find("\"products\":[{"), std::string::npos) << out.str();
            } else {
                EXPECT_EQ(out.str(), "");
            }
        }
    }
    // The unchanged cover, with the input's two output names, is accepted and written as text that
    // includes a result line for f.
    MultiOutputAnswer answer;
    answer.shared.inputs = {"a", "b", "c"};
    answer.shared.outputs = {"f", "g"};
    answer.shared.cover = *good;
    std::ostringstream out;
    RunStats stats;
    EXPECT_EQ(WriteCheckedCover(out, answer, covers, PlaOptions(OutputFormat::kText), stats),
              RunStatus::kAccepted);
    EXPECT_NE(out.str().find("f(a,b,c) = "), std::string::npos);
}

// ------------------------------------------------------------------ --cube

// "a0,a1,..." or "1,5,..." : the items joined by commas.
template <typename Item>
std::string Joined(std::uint32_t count, Item item)
{
    // Calls item(k) for each k below count and puts commas between the results; a count of 0 gives
    // "".
    std::string text;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (k != 0) {
            text += ',';
        }
        text += item(k);
    }
    return text;
}

// For example, n = 2, on {1,2} and dc {} give "f(a0,a1) = m(1,2) + d()\n".
std::string FunctionLine(std::uint32_t n, const std::vector<std::uint32_t>& on,
                         const std::vector<std::uint32_t>& dc)
{
    const auto size = [](const std::vector<std::uint32_t>& v) {
        return static_cast<std::uint32_t>(v.size());
    };
    return "f(" +
           Joined(n,
                  [](std::uint32_t v) { return std::string(1, 'a').append(std::to_string(v)); }) +
           ") = m(" + Joined(size(on), [&](std::uint32_t k) { return std::to_string(on[k]); }) +
           ") + d(" + Joined(size(dc), [&](std::uint32_t k) { return std::to_string(dc[k]); }) +
           ")\n";
}

TEST(CubeOption, EachFunctionIsRightOnEveryPointAndNoLargerThanTheGreedyCover)
{
    // With seed 4, n runs from 1 to 10 by trial % 10.
    std::mt19937 rng(4);
    for (int trial = 0; trial < 80; ++trial) {
        const std::uint32_t n = 1 + static_cast<std::uint32_t>(trial % 10);
        std::vector<std::uint32_t> on;
        std::vector<std::uint32_t> dc;
        std::vector<int> want(std::size_t{1} << n, 0);
        for (std::uint32_t x = 0; x < want.size(); ++x) {
            // A roll of 0 to 3 makes a minterm (40%), a roll of 4 makes a don't-care (10%), and
            // the rest are off. want records the same values for ExpectAgrees.
            const unsigned roll = rng() % 10;
            if (roll < 4) {
                on.push_back(x);
                want[x] = 1;
            } else if (roll == 4) {
                dc.push_back(x);
                want[x] = -1;
            }
        }
        const std::string line = FunctionLine(n, on, dc);
        SCOPED_TRACE(line);
        RunOptions cube;
        // --cube written as a PLA so that PointValues can read it back.
        cube.cover = CoverMode::kCube;
        cube.format = OutputFormat::kPla;
        const Output written = RunOn(line, cube);
        ASSERT_EQ(written.status, RunStatus::kAccepted) << written.messages;
        ExpectAgrees({want}, PointValues(written.out), written.out);
        RunOptions greedy;
        greedy.format = OutputFormat::kPla;
        // The --cube run must have no more product rows than the default greedy run on the same
        // line.
        EXPECT_LE(Products(written.out), Products(RunOn(line, greedy).out));

        // The same line is run in JSON and rebuilt as a one-output PLA.
        cube.format = OutputFormat::kJson;
        const Output json = RunOn(line, cube);
        ExpectAgrees({want}, PointValues(PlaOfJson(json.out, n, 1)), json.out);
    }
}

TEST(CubeOption, ResultLinesAndManyVariablesWithoutTabulation)
{
    RunOptions options;
    options.cover = CoverMode::kCube;
    // The result line of the default run's form, also without --result-only.
    EXPECT_EQ(RunOn("f(a,b,c) = m(1,3,5,7) + d(0)\n", options).out, "f(a,b,c) = c\n");
    options.resultOnly = true;
    // With --result-only, the constant-one line and the constant-zero line both end with nothing
    // after " = ".
    EXPECT_EQ(RunOn("f(a,b) = m(0,1,2,3)\n", options).out, "f(a,b) = \n");
    EXPECT_EQ(RunOn("f(a,b) = m()\n", options).out, "f(a,b) = \n");
    // 30 variables, two points a distance 1 apart: one product, no 2^30 table.
    std::string names = "a0";
    for (int v = 1; v < 30; ++v) {
        names.append(",a").append(std::to_string(v));
    }
    const Output wide = RunOn("f(" + names + ") = m(6,7) + d(1)\n", options);
    EXPECT_EQ(wide.status, RunStatus::kAccepted) << wide.messages;
    EXPECT_NE(wide.out.find(") = a0'a1'"), std::string::npos) << wide.out;
    EXPECT_EQ(wide.out.find(" + "), std::string::npos) << wide.out;
    EXPECT_NE(wide.out.find("a27a28\n"), std::string::npos) << wide.out;
}

}  // namespace
}  // namespace qmsop
