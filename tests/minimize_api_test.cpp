// SPDX-License-Identifier: MIT
// The value call of api/minimize.h against the door qmsop::Run: the same
// result lines and certificates on random functions, cubes that cover exactly
// the function, prime implicants that are implicants, PLA outputs, warnings
// and refusals as values.
#include "api/minimize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run/run.h"

namespace qmsop {
namespace {

// True when `pattern` ('0', '1', '-' per variable, first most significant)
// holds the point.
bool Holds(const std::string& pattern, std::uint32_t point)
{
    // Pattern position v is tested against bit n - 1 - v of the point, so the first character is
    // the most significant: "0-0" holds on 0 and 2 but not on 1.
    const auto n = static_cast<std::uint32_t>(pattern.size());
    for (std::uint32_t v = 0; v < n; ++v) {
        const char bit = ((point >> (n - 1 - v)) & 1U) != 0 ? '1' : '0';
        if (pattern[v] != '-' && pattern[v] != bit) {
            return false;
        }
    }
    return true;
}

// The numbers joined by ",".
std::string Joined(const std::vector<std::uint32_t>& numbers)
{
    // With an empty list the text stays "", so the built line may read "m()" or "d()", which the
    // run must accept.
    std::string text;
    for (const std::uint32_t number : numbers) {
        if (!text.empty()) {
            text.push_back(',');
        }
        text.append(std::to_string(number));
    }
    return text;
}

// What `qmsop --result-only` (with --exact when asked) prints for the line.
std::string RunResultOnly(const std::string& line, bool exact)
{
    RunOptions options;
    options.resultOnly = true;
    options.cover = exact ? CoverMode::kExact : CoverMode::kGreedy;
    std::istringstream in(line);
    std::ostringstream out;
    // Run's status is not checked; only the printed text is compared.
    Run(in, out, options);
    return out.str();
}

TEST(MinimizeApi, RandomFunctionsMatchTheRunAndCoverExactly)
{
    std::mt19937 random(2026);
    // Each trial draws 1 to 7 variables and sets every point off, on or don't-care with equal
    // odds; odd trials use the exact cover.
    for (int trial = 0; trial < 150; ++trial) {
        const std::uint32_t n = 1 + random() % 7;
        MinimizeInput input;
        for (std::uint32_t v = 0; v < n; ++v) {
            input.names.push_back(std::string(1, static_cast<char>('a' + v)));
        }
        std::vector<int> kind(std::size_t{1} << n);  // 0 off, 1 on, 2 don't-care
        for (std::uint32_t p = 0; p < kind.size(); ++p) {
            kind[p] = static_cast<int>(random() % 3);
            if (kind[p] == 1) {
                input.minterms.push_back(p);
            } else if (kind[p] == 2) {
                input.dontCares.push_back(p);
            }
        }
        const bool exact = trial % 2 == 1;
        RunOptions options;
        options.cover = exact ? CoverMode::kExact : CoverMode::kGreedy;
        const MinimizeResult result = Minimize(input, options);
        ASSERT_TRUE(result.accepted) << result.message;
        ASSERT_EQ(result.outputs.size(), 1U);
        const MinimizeOutput& output = result.outputs[0];

        // Only in exact mode does the run print the certificate line after the result, so the
        // value's result and certificate text must equal that output line by line.
        std::string expected = output.result + '\n';
        if (exact) {
            ASSERT_TRUE(output.certificate.has_value());
            expected += output.certificate->text + '\n';
            EXPECT_EQ(output.certificate->products, output.products.size());
        }
        // The same function is written as a function line for the run to read, with numbers
        // ascending as they were pushed.
        std::string line = "f(" + input.names[0];
        for (std::uint32_t v = 1; v < n; ++v) {
            line += "," + input.names[v];
        }
        line += ") = m(" + Joined(input.minterms) + ") + d(" + Joined(input.dontCares) + ")\n";
        EXPECT_EQ(expected, RunResultOnly(line, exact)) << line;

        // A point that is off or on must be covered exactly when it is on, don't-cares are free,
        // and no prime implicant may hold an off point.
        for (std::uint32_t p = 0; p < kind.size(); ++p) {
            bool covered = false;
            for (const MinimizeProduct& product : output.products) {
                covered = covered || Holds(product.pattern, p);
            }
            if (kind[p] != 2) {
                EXPECT_EQ(covered, kind[p] == 1) << line << " point " << p;
            }
            for (const MinimizeProduct& prime : output.primeImplicants) {
                EXPECT_FALSE(Holds(prime.pattern, p) && kind[p] == 0) << line << prime.pattern;
            }
        }
    }
}

TEST(MinimizeApi, ProductsAsPatternsAndText)
{
    RunOptions options;
    options.cover = CoverMode::kExact;
    // Over a,b,c, ON is {0,1,2,5} and the don't-cares are {6,7}. a'c' (0-0) covers 0 and 2 and b'c
    // (-01) covers 1 and 5, which makes two products with four literals; the don't-cares only
    // widen the primes.
    const MinimizeResult result = Minimize({{"a", "b", "c"}, {0, 1, 2, 5}, {6, 7}}, options);
    ASSERT_TRUE(result.accepted);
    const MinimizeOutput& output = result.outputs[0];
    // With no name given, the output is called "f".
    EXPECT_EQ(output.name, "f");
    EXPECT_EQ(output.inputs, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> products;
    for (const MinimizeProduct& product : output.products) {
        products.push_back(product.pattern + " " + product.text + " " +
                           std::to_string(product.literals));
    }
    EXPECT_EQ(products, (std::vector<std::string>{"0-0 a'c' 2", "-01 b'c 2"})) << output.result;
    std::vector<std::string> primes;
    for (const MinimizeProduct& prime : output.primeImplicants) {
        primes.push_back(prime.pattern);
    }
    // PI#1 ... PI#6 of the chart report: 0,2 0,1 1,5 2,6 5,7 6,7.
    EXPECT_EQ(primes, (std::vector<std::string>{"0-0", "00-", "-01", "-10", "1-1", "11-"}));
    EXPECT_EQ(output.certificate->text, "minimum: 2 products, 4 literals (proven)");
    EXPECT_TRUE(output.certificate->proven);
}

TEST(MinimizeApi, PlaOutputsLinesWarningsAndRefusals)
{
    // s is on at 01 and 10 and t at 10 and 11, so s = x'y + xy' and t = x; without the exact cover
    // no certificate is given.
    const MinimizeResult pla =
        MinimizePla(".i 2\n.o 2\n.ilb x y\n.ob s t\n01 10\n10 11\n11 01\n.e\n");
    ASSERT_TRUE(pla.accepted) << pla.message;
    ASSERT_EQ(pla.outputs.size(), 2U);
    EXPECT_EQ(pla.outputs[0].result, "s(x,y) = x'y + xy'");
    EXPECT_EQ(pla.outputs[1].result, "t(x,y) = x");
    EXPECT_FALSE(pla.outputs[0].certificate.has_value());

    // Point 1 is both listed and a don't-care. The warning points at the '1' inside d(...), column
    // 21, and strict mode turns it into a refusal that names --strict.
    const MinimizeResult line = MinimizeLine("f(a,b) = m(1,3) + d(1)\n");
    ASSERT_TRUE(line.accepted);
    EXPECT_EQ(line.outputs[0].result, "f(a,b) = b");
    EXPECT_EQ(line.warnings,
              std::vector<std::string>{"line 1, column 21: 1 is both a minterm and a don't-care"});

    RunOptions strict;
    strict.strict = true;
    const MinimizeResult refusedByStrict = MinimizeLine("f(a,b) = m(1,3) + d(1)\n", strict);
    EXPECT_FALSE(refusedByStrict.accepted);
    EXPECT_NE(refusedByStrict.message.find("--strict"), std::string::npos);

    // A name with a blank is refused as input and gives no outputs; an 'x' in a PLA's input part
    // is refused too.
    const MinimizeResult badName = Minimize({{"a b"}, {1}, {}});
    EXPECT_FALSE(badName.accepted);
    EXPECT_TRUE(badName.outputs.empty());
    EXPECT_NE(badName.message.find("input refused"), std::string::npos) << badName.message;

    const MinimizeResult badPla = MinimizePla(".i 2\n.o 1\n0x 1\n.e\n");
    EXPECT_FALSE(badPla.accepted);
    EXPECT_FALSE(badPla.message.empty());
}

}  // namespace
}  // namespace qmsop
