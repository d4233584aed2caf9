// SPDX-License-Identifier: MIT
// The small-function path against the tabulation and the chart: the same
// prime implicants in the same order and the same cover, on seeded random
// functions; and through qmsop::Run, the result lines that --result-only
// writes against those of the full report, byte for byte, with the same
// messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "api/minimize.h"
#include "cube/cube.h"
#include "io/function.h"
#include "io/report.h"
#include "io/solution.h"
#include "run/run.h"
#include "tabulation/mccluskey.h"
#include "tabulation/quine.h"
#include "tabulation/small.h"

namespace {

using qmsop::BooleanFunction;

// A random function of `numVars` variables: each point a minterm, a
// don't-care or neither, with densities drawn per function; sometimes
// shuffled, with numbers listed twice, numbers that are both, and (with
// `outOfRange`) numbers of 2^n or more.
BooleanFunction RandomFunction(std::mt19937& rng, std::uint32_t numVars, bool outOfRange)
{
    BooleanFunction func;
    for (std::uint32_t v = 0; v < numVars; ++v) {
        func.names.push_back(std::string(1, static_cast<char>('a' + v)));
    }
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double on = unit(rng);
    const double dc = unit(rng) * (1.0 - on) * 0.5;
    const std::uint32_t points = 1u << numVars;
    const auto pick = [&](std::uint32_t below) {
        return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(rng);
    };
    // Past 8 variables a few dozen points, so that the full report stays short.
    const std::uint32_t scale = numVars > 8 ? points / 64 : 1;
    for (std::uint32_t p = pick(scale); p < points; p += 1 + pick(2 * scale - 1)) {
        const double r = unit(rng);
        if (r < on) {
            func.minterms.push_back(p);
        } else if (r < on + dc) {
            func.dontCares.push_back(p);
        }
    }
    const std::uint32_t extras = pick(8) < 3 ? pick(4) : 0;  // repeats and overlaps
    for (std::uint32_t k = 0; k < extras; ++k) {
        auto& list = pick(2) == 0 ? func.minterms : func.dontCares;
        list.push_back(pick(points));
    }
    if (outOfRange && pick(4) == 0) {
        (pick(2) == 0 ? func.minterms : func.dontCares).push_back(points + pick(3 * points));
    }
    if (pick(3) == 0) {
        std::shuffle(func.minterms.begin(), func.minterms.end(), rng);
        std::shuffle(func.dontCares.begin(), func.dontCares.end(), rng);
    }
    return func;
}

std::string PatternOf(qmsop::SmallCube cube, std::uint32_t numVars)
{
    std::string pattern;
    for (std::uint32_t v = 0; v < numVars; ++v) {
        const std::uint32_t bit = 1u << (numVars - 1 - v);
        pattern += (cube.mask & bit) != 0 ? '-' : (cube.value & bit) != 0 ? '1' : '0';
    }
    return pattern;
}

TEST(SmallMinimiser, GivesTheTabulationsPrimesInOrderAndTheChartsCover)
{
    std::mt19937 rng(20261213);
    qmsop::SmallMinimiser small;  // reused, as the run reuses it
    for (int trial = 0; trial < 3000; ++trial) {
        const std::uint32_t numVars = 1 + trial % qmsop::kSmallMaxVars;
        BooleanFunction func = RandomFunction(rng, numVars, false);
        if (func.minterms.empty()) {
            func.minterms.push_back(0);
        }
        qmsop::Quine quine;
        quine.func = func;
        qmsop::TabulationOptions options;
        options.releaseColumns = true;
        quine.FindPrimeImplicants(options);
        qmsop::McCluskey chart(quine);
        chart.Solve();

        ASSERT_TRUE(small.Minimise(func)) << func;
        std::vector<std::string> expected;
        for (const qmsop::Implicant* prime : chart.primeImplicants()) {
            expected.push_back(qmsop::CubeOf(*prime, numVars).Pattern());
        }
        std::vector<std::string> got;
        for (const qmsop::SmallCube cube : small.primeImplicants()) {
            got.push_back(PatternOf(cube, numVars));
        }
        ASSERT_EQ(got, expected) << func;
        std::vector<std::uint32_t> chosen(chart.chosen().rbegin(), chart.chosen().rend());
        ASSERT_EQ(std::vector<std::uint32_t>(small.chosen().begin(), small.chosen().end()), chosen)
            << func;
        std::string line;
        small.AppendSumOfProducts(line, func.names);
        ASSERT_EQ(line, chart.expression()) << func;
    }
}

// The library's value call takes the small path too: the same products,
// prime implicants and result line as the tabulation and the chart give.
TEST(SmallMinimiser, GivesTheLibrarysCallItsResult)
{
    std::mt19937 rng(99);
    for (int trial = 0; trial < 800; ++trial) {
        const std::uint32_t numVars = 1 + trial % qmsop::kSmallMaxVars;
        BooleanFunction func = RandomFunction(rng, numVars, false);
        const qmsop::MinimizeResult result =
            qmsop::Minimize({func.names, func.minterms, func.dontCares});
        ASSERT_TRUE(result.accepted) << func;
        ASSERT_EQ(result.outputs.size(), 1u);
        const qmsop::MinimizeOutput& output = result.outputs[0];

        qmsop::Quine quine;
        quine.func = func;
        quine.FindPrimeImplicants();
        qmsop::McCluskey chart(quine);
        chart.Solve();
        const qmsop::Solution solution{func, quine, chart, "f", false};
        EXPECT_EQ(output.result, qmsop::ResultLine(solution)) << func;
        EXPECT_EQ(output.inputs, func.names);
        const auto same = [&](const std::vector<qmsop::MinimizeProduct>& got,
                              const std::vector<qmsop::Cube>& cubes) {
            ASSERT_EQ(got.size(), cubes.size()) << func;
            for (std::size_t k = 0; k < cubes.size(); ++k) {
                std::string text;
                qmsop::AppendProduct(text, cubes[k], func.names);
                EXPECT_EQ(got[k].pattern, cubes[k].Pattern()) << func;
                EXPECT_EQ(got[k].text, text) << func;
                EXPECT_EQ(got[k].literals, cubes[k].NumLiterals()) << func;
            }
        };
        std::vector<qmsop::Cube> primes;
        for (const qmsop::Implicant* prime : chart.primeImplicants()) {
            primes.push_back(qmsop::CubeOf(*prime, numVars));
        }
        same(output.primeImplicants, primes);
        same(output.products, qmsop::ResultCubes(solution));
    }
}

TEST(SmallMinimiser, DeclinesWhatIsNotASmallFunction)
{
    const struct {
        std::vector<std::string> names;
        std::vector<std::uint32_t> minterms;
        std::vector<std::uint32_t> dontCares;
    } cases[] = {
        {{}, {0}, {}},                                             // no variables
        {{"a", "b"}, {}, {1}},                                     // no minterm
        {{"a", "b"}, {1, 4}, {}},                                  // a minterm of 2^n
        {{"a", "b"}, {1}, {7}},                                    // a don't-care beyond
        {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {1}, {}},  // too many variables
    };
    qmsop::SmallMinimiser small;
    for (const auto& c : cases) {
        const BooleanFunction func{c.names, c.minterms, c.dontCares};
        EXPECT_FALSE(small.Minimise(func)) << func;
        EXPECT_TRUE(small.primeImplicants().empty()) << func;
        EXPECT_TRUE(small.chosen().empty()) << func;
    }
}

// The result lines of a default report: the lines that close a function's
// block, "f(...) = ..." between empty lines, not its echo line.
std::string ResultLinesOf(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string results;
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
        if (lines[i - 1].empty() && lines[i + 1].empty() && lines[i].rfind("f(", 0) == 0 &&
            lines[i].find(" = m(") == std::string::npos) {
            results += lines[i] + '\n';
        }
    }
    return results;
}

struct Outcome {
    std::string out;
    std::string messages;
    qmsop::RunStatus status;
    qmsop::RunStats stats;
};

Outcome RunText(const std::string& input, bool all, bool resultOnly)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream messages;
    qmsop::RunOptions options;
    options.all = all;
    options.resultOnly = resultOnly;
    options.messages = &messages;
    Outcome outcome;
    outcome.status = qmsop::Run(in, out, options, &outcome.stats);
    outcome.out = out.str();
    outcome.messages = messages.str();
    return outcome;
}

// Lines of 0 to 12 variables, small and not, with the edge cases of the
// reader: repeats, overlaps, numbers out of range, an empty minterm list,
// a refusal, blank and comment lines.
std::string RandomLines(std::mt19937& rng, int count)
{
    std::string text =
        "# functions\n\nf() = m(0)\nf() = m()\nf(a) = m()\nf(a,b) = m(0,1,2,3)\n"
        "f(a,b) = m(1,1) + d(1)\nf(a,a) = m(1,2)\nF(a,b)=M(3)\nf(a,b) = m(1, 2)\n";
    for (int k = 0; k < count; ++k) {
        const auto numVars = static_cast<std::uint32_t>(k % 13);
        text += qmsop::EchoLine(RandomFunction(rng, numVars, true), "f") + "\n";
    }
    return text;
}

TEST(SmallMinimiser, RunWritesTheFullReportsResultLines)
{
    std::mt19937 rng(7);
    const std::string input = RandomLines(rng, 400);
    const Outcome report = RunText(input, true, false);
    const Outcome result = RunText(input, true, true);
    EXPECT_EQ(result.out, ResultLinesOf(report.out));
    EXPECT_EQ(result.messages, report.messages);
    EXPECT_EQ(result.status, report.status);
    EXPECT_EQ(result.stats.functions, report.stats.functions);
    EXPECT_EQ(result.stats.refused, report.stats.refused);
    EXPECT_EQ(result.stats.warnings, report.stats.warnings);

    // One function per run, as without --all, read by the full reader: the
    // same result lines, and the default reports of --all one after another.
    std::istringstream lines(input);
    std::string reports;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const Outcome one = RunText(line + "\n", false, true);
        const Outcome full = RunText(line + "\n", false, false);
        ASSERT_EQ(one.out, ResultLinesOf(full.out)) << line;
        ASSERT_EQ(one.messages, full.messages) << line;
        ASSERT_EQ(one.stats.primeImplicants, full.stats.primeImplicants) << line;
        ASSERT_EQ(one.stats.chosenRows, full.stats.chosenRows) << line;
        reports += full.out;
    }
    EXPECT_EQ(report.out, reports);
}

}  // namespace
