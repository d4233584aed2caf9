// SPDX-License-Identifier: MIT
// Tests of the {0,1/2}-cuts of the exact cover's LP: the odd cycles give
// their classical cut, and on seeded random covering programs every cut,
// of rank 1 or built on earlier cuts, holds at every 0-1 point that
// satisfies the rows (checked over all 2^n points) and is violated where it
// was separated.
#include "cover/zero_half.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using qmsop::cover::IntegerRow;
using qmsop::cover::SeparateZeroHalf;

IntegerRow CoveringRow(const std::vector<std::uint32_t>& variables)
{
    return {variables, std::vector<std::int64_t>(variables.size(), 1), 1};
}

// True when the 0-1 point `bits` satisfies `row`.
bool Holds(const IntegerRow& row, std::uint32_t bits)
{
    std::int64_t activity = 0;
    for (std::size_t e = 0; e < row.variable.size(); ++e) {
        activity += ((bits >> row.variable[e]) & 1u) != 0 ? row.coefficient[e] : 0;
    }
    return activity >= row.rhs;
}

// Cycles of odd length at x = 1/2: half the sum of the rows, rounded up, is
// "the cycle's variables sum to at least (length + 1) / 2".
TEST(ZeroHalf, OddCyclesGiveTheirCut)
{
    for (const std::uint32_t length : {3u, 5u, 7u}) {
        SCOPED_TRACE("cycle of " + std::to_string(length));
        std::vector<IntegerRow> rows;
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint32_t next = (i + 1) % length;
            rows.push_back(CoveringRow({std::min(i, next), std::max(i, next)}));
        }
        const std::vector<double> x(length, 0.5);
        const std::vector<IntegerRow> cuts = SeparateZeroHalf(rows, x, 10);
        ASSERT_EQ(cuts.size(), 1u);
        EXPECT_EQ(cuts[0].rhs, (length + 1) / 2);
        EXPECT_EQ(cuts[0].variable.size(), length);
        EXPECT_EQ(cuts[0].coefficient, std::vector<std::int64_t>(length, 1));
    }
    // An even cycle at 1/2 has no violated cut; the same odd cycle at an
    // integer point neither.
    const std::vector<IntegerRow> square = {CoveringRow({0, 1}), CoveringRow({1, 2}),
                                            CoveringRow({2, 3}), CoveringRow({0, 3})};
    EXPECT_TRUE(SeparateZeroHalf(square, std::vector<double>(4, 0.5), 10).empty());
    const std::vector<IntegerRow> triangle = {CoveringRow({0, 1}), CoveringRow({1, 2}),
                                              CoveringRow({0, 2})};
    EXPECT_TRUE(SeparateZeroHalf(triangle, std::vector<double>{1, 1, 0}, 10).empty());
}

// Random covering programs over up to 12 variables at random fractional
// points, three rounds each (later rounds combine earlier cuts): every cut
// has nonnegative coefficients and a positive right-hand side, is violated
// by at least the asked amount, and cuts off no 0-1 point of the rows.
TEST(ZeroHalf, CutsHoldForEveryCoverOfRandomPrograms)
{
    std::mt19937 rng(20261213);
    std::uint32_t found = 0;
    std::uint32_t ofCuts = 0;
    for (std::uint32_t trial = 0; trial < 300; ++trial) {
        const std::uint32_t n = 4 + trial % 9;
        const std::uint32_t numRows = n + rng() % (2 * n);
        std::vector<IntegerRow> original;
        for (std::uint32_t j = 0; j < numRows; ++j) {
            std::vector<std::uint32_t> variables;
            for (std::uint32_t i = 0; i < n; ++i) {
                if (rng() % 3 == 0) {
                    variables.push_back(i);
                }
            }
            if (variables.empty()) {
                variables.push_back(rng() % n);
            }
            original.push_back(CoveringRow(variables));
        }
        std::vector<double> x(n);
        for (double& value : x) {
            const std::uint32_t kind = rng() % 6;
            value = kind == 0 ? 0.0 : kind == 1 ? 1.0 : kind == 2 ? 0.5 : (rng() % 1000) / 1000.0;
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::vector<IntegerRow> rows = original;
        for (std::uint32_t round = 0; round < 3; ++round) {
            const std::size_t before = rows.size();
            const std::vector<IntegerRow> cuts = SeparateZeroHalf(rows, x, 20, 0.01);
            for (const IntegerRow& cut : cuts) {
                EXPECT_GE(cut.rhs, 1);
                double activity = 0;
                for (std::size_t e = 0; e < cut.variable.size(); ++e) {
                    ASSERT_LT(cut.variable[e], n);
                    EXPECT_GT(cut.coefficient[e], 0);
                    activity += static_cast<double>(cut.coefficient[e]) * x[cut.variable[e]];
                }
                EXPECT_LE(activity, static_cast<double>(cut.rhs) - 0.01 + 1e-9);
                for (std::uint32_t bits = 0; bits < (1u << n); ++bits) {
                    bool feasible = true;
                    for (const IntegerRow& row : original) {
                        feasible = feasible && Holds(row, bits);
                    }
                    ASSERT_TRUE(!feasible || Holds(cut, bits)) << "the cut removes point " << bits;
                }
                ++found;
                ofCuts += round > 0 ? 1 : 0;
            }
            rows.insert(rows.end(), cuts.begin(), cuts.end());
            if (rows.size() == before) {
                break;
            }
        }
    }
    EXPECT_GT(found, 100u);
    EXPECT_GT(ofCuts, 10u);
}

// The cuts come most violated first, each once, and asking for fewer gives
// the first of them: the separation never holds more than it returns, so the
// choice among many candidate cuts must not depend on how many are asked for.
TEST(ZeroHalf, FewerCutsAreTheFirstOfMore)
{
    std::mt19937 rng(1213);
    std::uint32_t compared = 0;
    for (std::uint32_t trial = 0; trial < 200; ++trial) {
        const std::uint32_t n = 10 + trial % 30;
        std::vector<IntegerRow> rows;
        for (std::uint32_t j = 0; j < 2 * n; ++j) {
            std::vector<std::uint32_t> variables;
            for (std::uint32_t i = 0; i < n; ++i) {
                if (rng() % 4 == 0) {
                    variables.push_back(i);
                }
            }
            variables.push_back(rng() % n);
            std::sort(variables.begin(), variables.end());
            variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
            rows.push_back(CoveringRow(variables));
        }
        std::vector<double> x(n);
        for (double& value : x) {
            value = rng() % 3 == 0 ? 0.5 : (rng() % 1000) / 1000.0;
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::vector<IntegerRow> all = SeparateZeroHalf(rows, x, 100000);
        std::vector<double> violation;
        for (std::size_t k = 0; k < all.size(); ++k) {
            violation.push_back(-Slack(all[k], x));
            if (k > 0) {
                EXPECT_GE(violation[k - 1], violation[k]);
            }
            for (std::size_t l = 0; l < k; ++l) {
                EXPECT_FALSE(all[l].variable == all[k].variable &&
                             all[l].coefficient == all[k].coefficient)
                    << "cut " << k << " repeats cut " << l;
            }
        }
        for (const std::size_t few : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
            const std::vector<IntegerRow> first = SeparateZeroHalf(rows, x, few);
            ASSERT_EQ(first.size(), std::min(few, all.size()));
            for (std::size_t k = 0; k < first.size(); ++k) {
                EXPECT_EQ(first[k].variable, all[k].variable);
                EXPECT_EQ(first[k].coefficient, all[k].coefficient);
                EXPECT_EQ(first[k].rhs, all[k].rhs);
            }
            compared += all.size() > few ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 50u);
}

}  // namespace
