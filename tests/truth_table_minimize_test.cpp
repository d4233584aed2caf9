// SPDX-License-Identifier: MIT
// The truth-table heuristic against brute force: on random functions of up
// to 10 variables every cover is right on every point, prime and
// irredundant, and --cube's cover of them is no larger than the greedy one;
// the constant and tiny functions in a table; the check refuses wrong covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "cube/truth_table_minimize.h"
#include "io/function.h"
#include "run/cube_function.h"
#include "run/per_output_cover.h"

namespace qmsop {
namespace {

enum class Value : std::uint8_t { kOff, kOn, kDontCare };

struct Function {
    std::uint32_t n = 0;
    std::vector<std::uint32_t> on;
    std::vector<std::uint32_t> dc;
    std::vector<Value> value;  // per point
};

// Each point draws one uniform r in [0,1): below onShare it is ON, below onShare + dcShare it is a
// don't-care, otherwise OFF. For example, with onShare 0.5 and dcShare 0.1, r = 0.55 gives a
// don't-care and r = 0.7 gives OFF. The on and dc lists come out ascending because x only grows.
Function RandomFunction(std::uint32_t n, double onShare, double dcShare, std::mt19937& rng)
{
    Function f;
    f.n = n;
    // The table has 2^n entries, indexed by point number, all OFF until drawn.
    f.value.assign(std::size_t{1} << n, Value::kOff);
    std::uniform_real_distribution<double> roll(0, 1);
    for (std::uint32_t x = 0; x < f.value.size(); ++x) {
        const double r = roll(rng);
        if (r < onShare) {
            f.on.push_back(x);
            f.value[x] = Value::kOn;
        } else if (r < onShare + dcShare) {
            f.dc.push_back(x);
            f.value[x] = Value::kDontCare;
        }
    }
    return f;
}

// The cube with variable v made free.
Cube Raised(const Cube& cube, std::uint32_t v)
{
    // v must be below the cube's width; only that literal changes, so the result holds the
    // original cube's points and their neighbours across v.
    std::vector<Literal> literals = cube.Literals();
    literals[v] = Literal::kFree;
    return Cube(std::move(literals));
}

// Scans all 2^n points; don't-care points never count, so a cube may freely contain them.
bool MeetsOff(const Function& f, const Cube& cube)
{
    for (std::uint32_t x = 0; x < f.value.size(); ++x) {
        if (f.value[x] == Value::kOff && cube.Contains(x)) {
            return true;
        }
    }
    return false;
}

// Every ON point covered, no OFF point, each cube prime and needed.
void ExpectPrimeIrredundantCover(const Function& f, const std::vector<Cube>& cubes)
{
    // covers[x] counts the cubes holding point x; the redundancy check below uses it to find ON
    // points that a single cube alone covers.
    std::vector<std::uint32_t> covers(f.value.size(), 0);
    for (const Cube& cube : cubes) {
        ASSERT_EQ(cube.numVars(), f.n);
        EXPECT_FALSE(MeetsOff(f, cube)) << cube.Pattern();
        // Primality: freeing any fixed literal must reach an OFF point, else a larger implicant
        // exists and the cube is not prime.
        for (std::uint32_t v = 0; v < f.n; ++v) {
            if (cube[v] != Literal::kFree) {
                EXPECT_TRUE(MeetsOff(f, Raised(cube, v)))
                    << cube.Pattern() << " not prime at " << v;
            }
        }
        for (std::uint32_t x = 0; x < f.value.size(); ++x) {
            covers[x] += cube.Contains(x) ? 1 : 0;
        }
    }
    for (const std::uint32_t x : f.on) {
        EXPECT_GE(covers[x], 1u) << "point " << x << " uncovered";
    }
    // A cube is needed only if some ON point has covers == 1 and lies in it; a cube holding only
    // don't-cares or shared points fails.
    for (const Cube& cube : cubes) {
        bool needed = false;
        for (const std::uint32_t x : f.on) {
            needed = needed || (covers[x] == 1 && cube.Contains(x));
        }
        EXPECT_TRUE(needed) << cube.Pattern() << " is redundant";
    }
    // The hand-written checks above and the library's IsTruthTableCover must agree on the same
    // cover.
    EXPECT_TRUE(IsTruthTableCover(f.n, f.on, f.dc, cubes));
}

TEST(TruthTableMinimize, RandomFunctionsGetPrimeIrredundantCoversNoLargerThanGreedy)
{
    // A fixed seed makes every trial reproducible.
    std::mt19937 rng(18);
    for (int trial = 0; trial < 120; ++trial) {
        // n cycles through 1..10, onShare through 0.2, 0.5, 0.8 by trial mod 3, and even trials
        // get a 0.1 don't-care share; e.g. trial 4 has 5 variables, onShare 0.5, dcShare 0.1.
        const std::uint32_t n = 1 + static_cast<std::uint32_t>(trial % 10);
        const double onShare = trial % 3 == 0 ? 0.2 : trial % 3 == 1 ? 0.5 : 0.8;
        const Function f = RandomFunction(n, onShare, trial % 2 == 0 ? 0.1 : 0.0, rng);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ", " << n << " variables");
        const std::optional<std::vector<Cube>> cubes = TruthTableMinimize(n, f.on, f.dc);
        ASSERT_TRUE(cubes);
        ExpectPrimeIrredundantCover(f, *cubes);

        // The same function as a BooleanFunction named v0, v1, ... runs the --cube path, whose
        // cover size is bounded by the greedy one's.
        BooleanFunction func;
        for (std::uint32_t v = 0; v < n; ++v) {
            func.names.push_back(std::string(1, 'v').append(std::to_string(v)));
        }
        func.minterms = f.on;
        func.dontCares = f.dc;
        const CubeFunctionCover chosen = CubeCoverOf(func);
        EXPECT_TRUE(chosen.verified);
        EXPECT_LE(chosen.cover.Size(), GreedyCubes(func).size());
    }
}

TEST(TruthTableMinimize, ConstantsAndTinyFunctions)
{
    // Expected patterns are compared as sorted lists, so the order in which cubes come back does
    // not matter.
    struct Case {
        std::uint32_t n;
        std::vector<std::uint32_t> on;
        std::vector<std::uint32_t> dc;
        std::vector<std::string> patterns;
    };
    // With 0 variables the only point is 0 and the empty pattern is the constant-1 cube; the
    // parity row has no two adjacent ON points, so each minterm is its own prime.
    const std::vector<Case> cases = {
        {0, {}, {}, {}},                             // 0
        {0, {0}, {}, {""}},                          // 1
        {0, {}, {0}, {}},                            // all don't-care
        {0, {0}, {0}, {""}},                         // ON wins over DC
        {1, {0}, {}, {"0"}},                         // a'
        {1, {1}, {0}, {"-"}},                        // 1 with the don't-care
        {1, {0, 1}, {}, {"-"}},                      // 1
        {1, {}, {0, 1}, {}},                         // all don't-care
        {4, {}, {}, {}},                             // constant 0
        {4, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {}},    // nothing to cover
        {3, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {"---"}},  // constant 1
        {3, {1, 3, 5, 7}, {0}, {"--1"}},
        {3, {0, 3, 5, 6}, {}, {"011", "101", "110", "000"}},  // parity: essentials only
        {7, {0, 127}, {}, {"0000000", "1111111"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " variables, " << c.on.size() << " ON");
        const std::optional<std::vector<Cube>> cubes = TruthTableMinimize(c.n, c.on, c.dc);
        ASSERT_TRUE(cubes);
        std::vector<std::string> patterns;
        for (const Cube& cube : *cubes) {
            patterns.push_back(cube.Pattern());
        }
        std::sort(patterns.begin(), patterns.end());
        std::vector<std::string> want = c.patterns;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(patterns, want);
        EXPECT_TRUE(IsTruthTableCover(c.n, c.on, c.dc, *cubes));
    }
    // One variable past the width limit yields an empty optional rather than a cover.
    EXPECT_FALSE(TruthTableMinimize(kTruthTableMaxVars + 1, {}, {}));
}

TEST(TruthTableMinimize, TheCheckRefusesAMissingPointAnOffPointAndAWrongWidth)
{
    // The ON points 1, 3, 5 and the don't-care 7 are exactly the odd points, which "--1" covers,
    // first variable most significant.
    const std::vector<std::uint32_t> on = {1, 3, 5};
    const std::vector<std::uint32_t> dc = {7};
    // Any character other than '0' or '1' becomes a free literal.
    const auto cube = [](const char* pattern) {
        std::vector<Literal> literals;
        for (const char* p = pattern; *p != '\0'; ++p) {
            literals.push_back(*p == '0'   ? Literal::kZero
                               : *p == '1' ? Literal::kOne
                                           : Literal::kFree);
        }
        return Cube(std::move(literals));
    };
    EXPECT_TRUE(IsTruthTableCover(3, on, dc, {cube("--1")}));
    // "0-1" holds only points 1 and 3.
    EXPECT_FALSE(IsTruthTableCover(3, on, dc, {cube("0-1")}));               // 5 missing
    EXPECT_FALSE(IsTruthTableCover(3, on, dc, {cube("--1"), cube("000")}));  // 0 is OFF
    EXPECT_FALSE(IsTruthTableCover(3, on, dc, {cube("-1")}));                // two variables
}

}  // namespace
}  // namespace qmsop
