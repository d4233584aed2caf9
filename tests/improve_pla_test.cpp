// SPDX-License-Identifier: MIT
// The improvement phase of a PLA's multi-output cover: the start's bound
// (independent care points) against the proven minimum on random PLAs, the
// phase skipped when the bound reaches the start's products, the listing's
// work units, and the phase's result the same on a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "cover/deadline.h"
#include "cube/care_regions.h"
#include "cube/minimize.h"
#include "cube/plarows.h"
#include "cube/primes.h"
#include "cube/urp.h"
#include "run/exact_pla.h"
#include "run/improve_pla.h"
#include "run/per_output_cover.h"
#include "run/start_bound.h"

namespace qmsop {
namespace {

// A random PLA of type fd: each row's inputs 0, 1 or -, its outputs 1 (ON),
// - (DC) or 0.
PlaCovers RandomCovers(std::mt19937& rng, std::uint32_t n, std::uint32_t m, std::string& text)
{
    PlaRows rows(n, m, PlaType::kFd);
    const std::uint32_t cubes = 1 + rng() % (3 * n);
    for (std::uint32_t c = 0; c < cubes; ++c) {
        std::string inputs;
        for (std::uint32_t i = 0; i < n; ++i) {
            inputs += "--01"[rng() % 4];
        }
        std::string outputs;
        for (std::uint32_t o = 0; o < m; ++o) {
            outputs += "111-0"[rng() % 5];
        }
        EXPECT_FALSE(rows.Add(inputs, outputs));
        text += inputs + " " + outputs + "\n";
    }
    return rows.Finish();
}

bool SameCubes(const Cover& a, const Cover& b)
{
    if (a.Size() != b.Size()) {
        return false;
    }
    for (std::size_t c = 0; c < a.Size(); ++c) {
        if (!std::equal(a[c].begin(), a[c].end(), b[c].begin())) {
            return false;
        }
    }
    return true;
}

// Random PLAs of 2 to 7 inputs and 1 to 4 outputs: the bound, from the
// heuristic's cover and from the ON-set's own cubes, is never above the
// proven minimum; where it reaches the heuristic's products the phase keeps
// that cover as it is (and the search would find no fewer products); the
// phase is never worse than its start, and the same on a second run.
TEST(ImprovePla, StartBoundNeverAboveTheMinimumAndSkipsKeepTheStart)
{
    std::mt19937 rng(18);
    int skipped = 0;
    int searched = 0;
    for (int round = 0; round < 150; ++round) {
        const std::uint32_t n = 2 + static_cast<std::uint32_t>(round % 6);
        const std::uint32_t m = 1 + static_cast<std::uint32_t>(rng() % 4);
        std::string text;
        const PlaCovers covers = RandomCovers(rng, n, m, text);
        SCOPED_TRACE(text);
        const Cover start = Minimize(covers.on, covers.dc).value();
        ExactPlaOptions exactOptions;
        exactOptions.timeLimitSeconds = 0;
        const ExactPlaResult exact =
            ExactMultiOutputCover(covers.on, covers.dc, start, exactOptions);
        ASSERT_TRUE(exact.exact.proven) << exact.certificate;

        Cover care = covers.on;
        care.Append(covers.dc);
        const Cover off = Complement(care);
        EXPECT_LE(IndependentPointsBound(covers.dc, off, start), exact.exact.products);
        EXPECT_LE(IndependentPointsBound(covers.dc, off, covers.on), exact.exact.products);

        ImproveOptions options;
        options.timeLimitSeconds = 0;
        options.startBound = true;
        const ImproveResult result = ImproveCover(covers.on, covers.dc, start, options);
        EXPECT_TRUE(IsCoverWithin(result.cover, covers.on, covers.dc));
        EXPECT_LE(result.cover.Size(), start.Size());
        EXPECT_LE(result.bound, exact.exact.products);
        EXPECT_TRUE(
            SameCubes(ImproveCover(covers.on, covers.dc, start, options).cover, result.cover));
        options.startBound = false;
        const ImproveResult searchedResult = ImproveCover(covers.on, covers.dc, start, options);
        if (result.bound >= start.Size()) {
            ++skipped;
            EXPECT_TRUE(SameCubes(result.cover, start));
            EXPECT_FALSE(result.improved);
            EXPECT_EQ(result.primes, 0U);
            EXPECT_EQ(searchedResult.cover.Size(), start.Size());
        } else {
            ++searched;
            EXPECT_TRUE(SameCubes(result.cover, searchedResult.cover));
        }
        if (HasFailure()) {
            return;
        }
    }
    // Both paths are taken.
    EXPECT_GT(skipped, 0);
    EXPECT_GT(searched, 0);
}

// The listing's work units: a listing that spends some stops at a smaller
// unit limit, its deadline ended by work; the phase then keeps its start.
TEST(ImprovePla, ListingUnitsEndTheListingAndThePhaseKeepsItsStart)
{
    std::mt19937 rng(22);
    int limited = 0;
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const PlaCovers covers = RandomCovers(rng, 6, 3, text);
        SCOPED_TRACE(text);
        Cover care = covers.on;
        care.Append(covers.dc);
        Deadline unlimited;
        ASSERT_TRUE(MultiOutputPrimes(care, 100000, unlimited));
        if (unlimited.units() == 0) {
            continue;
        }
        ++limited;
        Deadline limit;
        limit.SetUnitLimit(unlimited.units() - 1);
        EXPECT_FALSE(MultiOutputPrimes(care, 100000, limit));
        EXPECT_EQ(limit.EndedBy(), BudgetEnd::kWork);
        Deadline enough;
        enough.SetUnitLimit(unlimited.units());
        EXPECT_TRUE(MultiOutputPrimes(care, 100000, enough));

        const Cover start = Minimize(covers.on, covers.dc).value();
        ImproveOptions options;
        options.timeLimitSeconds = 0;
        options.startBound = false;
        options.startAsOn = false;  // the units above are ON's listing's
        options.listingUnits = 1;
        const ImproveResult result = ImproveCover(covers.on, covers.dc, start, options);
        EXPECT_EQ(result.primes, 0U);
        EXPECT_TRUE(SameCubes(result.cover, start));
    }
    EXPECT_GT(limited, 0);
}

// True when every column of `a` holds some column of `b` (a set of primes
// meeting every column of `b` then meets every column of `a`).
bool EachHoldsOneOf(const CareColumns& a, const CareColumns& b)
{
    return std::all_of(a.rows.begin(), a.rows.end(), [&](const std::vector<std::uint32_t>& column) {
        return std::any_of(
            b.rows.begin(), b.rows.end(), [&](const std::vector<std::uint32_t>& other) {
                return std::includes(column.begin(), column.end(), other.begin(), other.end());
            });
    });
}

// The start standing for ON (ImproveOptions::startAsOn): the same primes,
// columns that ask the same of a cover, and a phase whose cover checks and
// is never worse than its start, with or without it.
TEST(ImprovePla, StartForOnListsTheSamePrimesAndColumns)
{
    std::mt19937 rng(31);
    int halved = 0;
    for (int round = 0; round < 80; ++round) {
        const std::uint32_t n = 3 + static_cast<std::uint32_t>(round % 5);
        const std::uint32_t m = 1 + static_cast<std::uint32_t>(rng() % 4);
        std::string text;
        const PlaCovers covers = RandomCovers(rng, n, m, text);
        SCOPED_TRACE(text);
        const Cover start = Minimize(covers.on, covers.dc).value();
        Cover care = covers.on;
        care.Append(covers.dc);
        Cover startCare = start;
        startCare.Append(covers.dc);
        Deadline unlimited;
        const std::optional<Cover> primes = MultiOutputPrimes(care, 100000, unlimited);
        const std::optional<Cover> startPrimes = MultiOutputPrimes(startCare, 100000, unlimited);
        ASSERT_TRUE(primes && startPrimes);
        EXPECT_TRUE(SameCubes(*primes, *startPrimes));
        const std::optional<CareColumns> columns =
            CareRegionColumns(*primes, covers.on, covers.dc, 100000, unlimited);
        const std::optional<CareColumns> startColumns =
            CareRegionColumns(*primes, start, covers.dc, 100000, unlimited);
        ASSERT_TRUE(columns && startColumns);
        EXPECT_TRUE(EachHoldsOneOf(*columns, *startColumns));
        EXPECT_TRUE(EachHoldsOneOf(*startColumns, *columns));

        const auto cost = [](const Cover& c) { return std::pair(c.Size(), LiteralsOf(c)); };
        halved += kStartAsOnShare * start.Size() <= covers.on.Size() ? 1 : 0;
        ImproveOptions options;
        options.timeLimitSeconds = 0;
        for (const bool startAsOn : {true, false}) {
            options.startAsOn = startAsOn;
            const ImproveResult result = ImproveCover(covers.on, covers.dc, start, options);
            EXPECT_TRUE(IsCoverWithin(result.cover, covers.on, covers.dc));
            EXPECT_LE(cost(result.cover), cost(start));
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(halved, 0);  // the start stood for ON in some rounds
}

// Hand-worked covers of two inputs, the bound taken from the ON-set's own
// cubes: f = a xor b needs its 2 points 10 f, 01 f apart; with g = a and b
// the point 11 g is apart from both; a + b given as three cubes gives 2
// (the third cube has no point of its own).
TEST(ImprovePla, StartBoundOnSmallCovers)
{
    struct Case {
        const char* name;
        std::uint32_t outputs;
        const char* rows;  // "inputs outputs" rows of type f, ';' between rows
        std::size_t bound;
    };
    const Case cases[] = {
        {"xor", 1, "10 1;01 1", 2},
        {"xor and and", 2, "10 10;01 10;11 01", 3},
        {"or as three cubes", 1, "1- 1;01 1;11 1", 2},
        {"one cube", 1, "-- 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string rows = c.rows;
        PlaRows builder(2, c.outputs, PlaType::kF);
        std::size_t from = 0;
        while (from <= rows.size()) {
            const std::size_t end = std::min(rows.find(';', from), rows.size());
            const std::string row = rows.substr(from, end - from);
            EXPECT_FALSE(builder.Add(row.substr(0, 2), row.substr(3)));
            from = end + 1;
        }
        const PlaCovers covers = builder.Finish();
        Cover care = covers.on;
        care.Append(covers.dc);
        EXPECT_EQ(IndependentPointsBound(covers.dc, Complement(care), covers.on), c.bound);
    }
}

}  // namespace
}  // namespace qmsop
