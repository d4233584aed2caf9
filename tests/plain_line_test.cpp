// SPDX-License-Identifier: MIT
// The quick reader of plain function lines against ReadFunction: whatever it
// reads, ReadFunction accepts without a warning and reads the same; what it
// declines includes every line that ReadFunction refuses or warns about.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "io/function.h"
#include "io/plain_line.h"
#include "io/report.h"

namespace {

using qmsop::BooleanFunction;

// ReadFunction's reading of `text`: the function when accepted without a
// warning, nothing otherwise.
bool ReadsPlainly(const std::string& text, BooleanFunction& func)
{
    std::istringstream in(text);
    const qmsop::ReadResult read = qmsop::ReadFunction(in, func);
    return read.accepted && read.readError.empty() && read.warnings.empty() &&
           read.moreWarnings == 0;
}

bool Same(const BooleanFunction& a, const BooleanFunction& b)
{
    return a.names == b.names && a.minterms == b.minterms && a.dontCares == b.dontCares;
}

TEST(PlainLineReader, ReadsPlainLinesAndDeclinesTheRest)
{
    const struct {
        std::string text;
        bool read;
    } cases[] = {
        {"f(a,b,c) = m(1,3,5,7) + d(0)\n", true},
        {"f(a,b,c) = m(1,3,5,7) + d(0)", true},  // the last line, without its newline
        {"f(a,b,c) = m(1,3,5,7)\n", true},
        {"F ( a,b ) = m ( 1,,3,) + D( )  \t\r\n", false},  // a blank inside the names
        {"F ( a,b) = m ( 1,,3,) + D( )  \t\r\n", true},
        {"f() = m(0)\n", true},
        {"f() = m()\n", true},
        {"f(x1,Y2) = m(003) + d()\n", true},
        {"f(a,b,c) = m(1,3,5,7)", false},      // refused: the line ends inside
        {"f(a,b,c) = m(1,3,5,7)\r\n", false},  // refused: a carriage return
        {"f(a,b,c) = M(1,3,5,7)\n", false},    // warns: M
        {"f(a,a) = m(1)\n", false},            // warns: a name twice
        {"f(a,b) = m(1,4)\n", false},          // warns: 4 is 2^2
        {"f(a,b) = m(1) + d(4)\n", false},     // warns: 4 is 2^2
        {"f(a,b) = m(1) + d(1)\n", false},     // warns: both
        {"f(a,b) = m(1x)\n", false},           // warns: trailing letters
        {"f(a,b) = m(x)\n", false},            // warns: not a number
        {"f(a,b) = m(1) + d(2) x\n", false},   // warns: text after
        {"f(a,b) = m(1) + d(2)\r\n", true},
        {"f(a,b) = m(1) + d(2)\r", false},        // warns: text after
        {"f(a,b) = m(1, 2)\n", false},            // refused: a blank inside
        {"f(a,b) = m(1)\nf(a) = m(1)\n", false},  // more than one line
        {"g(a) = m(1)\n", false},                 // refused
        {"f(a,b) = m(0000000001)\n", false},      // 10 digits: left to ReadFunction
    };
    qmsop::PlainLineReader reader;
    for (const auto& c : cases) {
        BooleanFunction quick;
        BooleanFunction full;
        const bool read = reader.Read(c.text, quick);
        EXPECT_EQ(read, c.read) << c.text;
        if (read) {
            ASSERT_TRUE(ReadsPlainly(c.text, full)) << c.text;
            EXPECT_TRUE(Same(quick, full)) << c.text;
        }
    }
}

// Random function lines, as written and then damaged by inserting, deleting
// or replacing characters of the grammar; the reader is reused throughout,
// as --all reuses it.
TEST(PlainLineReader, AgreesWithReadFunctionOnDamagedLines)
{
    std::mt19937 rng(42);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(rng);
    };
    const std::string alphabet = " \t\r\n,()+=fFmMdDab01239x";
    qmsop::PlainLineReader reader;
    BooleanFunction quick;  // reused
    int readCount = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        BooleanFunction func;
        const std::size_t numVars = pick(18);
        for (std::size_t v = 0; v < numVars; ++v) {
            // Now and then a name given twice.
            std::string name(1, static_cast<char>(pick(20) == 0 ? 'a' + pick(3) : 'A' + v));
            func.names.push_back(name);
        }
        // Numbers up to 2^n, now and then a little over.
        const std::uint64_t points = std::uint64_t{1} << std::min<std::size_t>(numVars, 12);
        const std::uint64_t over = pick(4) == 0 ? points / 8 + 1 : 0;
        for (std::size_t k = pick(20); k > 0; --k) {
            (pick(3) == 0 ? func.dontCares : func.minterms)
                .push_back(static_cast<std::uint32_t>(pick(points + over)));
        }
        std::string text = qmsop::EchoLine(func, "f") + (pick(8) == 0 ? "" : "\n");
        for (std::size_t edits = trial % 2 == 0 ? 0 : 1 + pick(3); edits > 0; --edits) {
            const std::size_t at = pick(text.size() + 1);
            const char c = alphabet[pick(alphabet.size())];
            switch (pick(3)) {
                case 0:
                    text.insert(at, 1, c);
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) {
                        text[at] = c;
                    }
                    break;
            }
        }
        BooleanFunction full;
        const bool plain = ReadsPlainly(text, full);
        if (reader.Read(text, quick)) {
            ++readCount;
            ASSERT_TRUE(plain) << text;
            ASSERT_TRUE(Same(quick, full)) << text;
        } else if (plain && full.numVars() <= 8 && trial % 2 == 0) {
            // An undamaged line that reads plainly, of few names: read here.
            ADD_FAILURE() << "declined: " << text;
        }
    }
    EXPECT_GT(readCount, 5000);
}

}  // namespace
