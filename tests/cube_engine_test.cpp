// SPDX-License-Identifier: MIT
// The positional cube engine against brute force: every point of every
// output of random covers of up to 10 inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "cube/irredundant.h"
#include "cube/pcube.h"
#include "cube/plarows.h"
#include "cube/urp.h"

namespace qmsop {
namespace {

using Words = std::vector<std::uint64_t>;

// True when the point (input i is bit i of x) of output j lies in the cube.
bool CubeHas(const CubeShape& shape, CubeView cube, std::uint32_t x, std::uint32_t j)
{
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        // Each input part is a two-bit mask: bit 0 admits value 0 and bit 1 admits value 1, so 3
        // is free and 0 admits nothing. For example, part 2 with bit i of x equal to 1 tests mask
        // 2 and passes, while the same part with that bit 0 tests mask 1 and fails.
        if ((InputPart(cube, i) & (1u << ((x >> i) & 1u))) == 0) {
            return false;
        }
    }
    // The output is checked only once every input part has admitted x.
    return HasOutput(shape, cube, j);
}

bool CoverHas(const Cover& cover, std::uint32_t x, std::uint32_t j)
{
    // The point is held when any single cube holds it, so an empty cover holds no point.
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        if (CubeHas(cover.Shape(), cover[i], x, j)) {
            return true;
        }
    }
    return false;
}

// A random cube: each input free with probability `freeShare`, else 0 or 1.
Words RandomCube(const CubeShape& shape, std::mt19937& rng, double freeShare)
{
    // The words start at zero, so no output is set until the loops below set it.
    Words cube(shape.Words(), 0);
    std::bernoulli_distribution free(freeShare);
    std::bernoulli_distribution coin(0.5);
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        // The part is never 0, so no drawn cube has an input that admits nothing: 3 is free, 2
        // admits only value 1 and 1 admits only value 0.
        SetInputPart(cube, i, free(rng) ? 3u : coin(rng) ? 2u : 1u);
    }
    // One output drawn for certain keeps the cube from being empty in its outputs. The range needs
    // at least one output, and every caller draws m from 1 upward.
    std::uniform_int_distribution<std::uint32_t> pick(0, shape.NumOutputs() - 1);
    SetOutput(shape, cube, pick(rng), true);
    // Each output is then added with chance one half, and this may hit the output already picked.
    for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
        if (coin(rng)) {
            SetOutput(shape, cube, j, true);
        }
    }
    return cube;
}

Cover RandomCover(const CubeShape& shape, std::mt19937& rng, std::size_t cubes, double freeShare)
{
    // With `cubes` equal to zero the result is an empty cover of the given shape.
    Cover cover(shape);
    for (std::size_t k = 0; k < cubes; ++k) {
        cover.Add(RandomCube(shape, rng, freeShare));
    }
    return cover;
}

// Random shapes and covers: from a few cubes of many literals to many cubes
// of few, up to 10 inputs and 3 outputs.
class RandomCovers : public ::testing::Test {
protected:
    template <typename Check>
    void ForEach(int count, Check check)
    {
        // A fixed seed makes every run draw the same shapes and covers, so a failing test number
        // repeats.
        std::mt19937 rng(20261211);
        for (int t = 0; t < count; ++t) {
            // n may be 0, and then the only point is x = 0. At most 10 inputs keep each
            // brute-force scan to 1024 points per output.
            const auto n = std::uniform_int_distribution<std::uint32_t>(0, 10)(rng);
            const auto m = std::uniform_int_distribution<std::uint32_t>(1, 3)(rng);
            const auto cubes = std::uniform_int_distribution<std::size_t>(0, 24)(rng);
            const double freeShare = std::uniform_real_distribution<double>(0.2, 0.8)(rng);
            const CubeShape shape(n, m);
            const Cover cover = RandomCover(shape, rng, cubes, freeShare);
            // The trace is attached to any assertion that fails inside `check`, naming the case
            // that broke.
            SCOPED_TRACE("test " + std::to_string(t) + ": " + std::to_string(n) + " inputs, " +
                         std::to_string(m) + " outputs, " + std::to_string(cubes) + " cubes");
            // `check` gets the same generator, so its draws continue this sequence and stay
            // repeatable too.
            check(cover, rng);
        }
    }
};

TEST_F(RandomCovers, ComplementHoldsExactlyThePointsOutside)
{
    ForEach(300, [](const Cover& cover, std::mt19937&) {
        const Cover complement = Complement(cover);
        const CubeShape& shape = cover.Shape();
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                // Not-equal for every point means the cover and its complement split the points
                // exactly, with no point in both and none in neither.
                ASSERT_NE(CoverHas(cover, x, j), CoverHas(complement, x, j)) << x << " " << j;
            }
        }
    });
}

TEST_F(RandomCovers, TautologyAgreesWithEveryPoint)
{
    int tautologies = 0;
    ForEach(600, [&](const Cover& cover, std::mt19937& rng) {
        const CubeShape& shape = cover.Shape();
        // Half the covers are completed with part of their complement, so that
        // about as many are tautologies as are not.
        Cover tested = cover;
        // Only about half the covers take the completion branch. The rest are tested as drawn, and
        // most of those fall short of a tautology.
        if (rng() % 2 == 0) {
            const Cover complement = Complement(cover);
            for (std::size_t i = 0; i < complement.Size(); ++i) {
                // Adding every complement cube would always make a tautology. Cube 0 is dropped
                // half the time so that some completed covers miss points.
                if (i != 0 || rng() % 2 == 0) {
                    tested.Add(complement[i]);
                }
            }
        }
        bool all = true;
        // Both loops stop at the first point the tested cover lacks.
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()) && all; ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs() && all; ++j) {
                all = CoverHas(tested, x, j);
            }
        }
        tautologies += all ? 1 : 0;
        ASSERT_EQ(Tautology(tested), all);
    });
    // These bounds check that the mix gave many of both outcomes, so neither answer of Tautology
    // went untested.
    EXPECT_GT(tautologies, 100);
    EXPECT_LT(tautologies, 500);
}

// The cover with every literal of input i turned to one value, chosen at
// random per input: a unate cover (the recursion's unate leaves).
Cover MadeUnate(const Cover& cover, std::mt19937& rng)
{
    const CubeShape& shape = cover.Shape();
    Cover result = cover;
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        // Value 1 admits only 0 and value 2 admits only 1, chosen once per input, so every cube
        // uses input i in the same single polarity.
        const unsigned value = rng() % 2 == 0 ? 1u : 2u;
        for (std::size_t k = 0; k < result.Size(); ++k) {
            // Free parts stay free. Only literals are forced to the input's chosen value.
            if (InputPart(result[k], i) != 3u) {
                SetInputPart(result[k], i, value);
            }
        }
    }
    return result;
}

TEST_F(RandomCovers, SupercubeOfComplementIsTheSmallestAroundThePointsOutside)
{
    ForEach(300, [](const Cover& given, std::mt19937& rng) {
        // Each cover is checked both as drawn and in its unate form.
        for (const Cover& cover : {given, MadeUnate(given, rng)}) {
            const CubeShape& shape = cover.Shape();
            Words expected(shape.Words(), 0);
            bool any = false;
            for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
                for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                    if (!CoverHas(cover, x, j)) {
                        any = true;
                        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
                            // Input i takes bit 2*(i%32) plus its value in word i/32, so each word
                            // holds 32 inputs. For example, input 33 at value 1 sets bit 3 of word
                            // 1. OR-ing every point outside gives the smallest cube around them.
                            expected[i / 32] |= std::uint64_t{1}
                                                << (2 * (i % 32) + ((x >> i) & 1u));
                        }
                        SetOutput(shape, expected, j, true);
                    }
                }
            }
            const auto super = SupercubeOfComplement(cover);
            // There is no supercube exactly when no point lies outside, that is, when the cover is
            // a tautology.
            ASSERT_EQ(super.has_value(), any);
            if (any) {
                EXPECT_EQ(*super, expected);
            }
        }
    });
}

TEST_F(RandomCovers, CofactorAgreesInsideTheCubeAndIsFreeOfItsLiterals)
{
    ForEach(300, [](const Cover& cover, std::mt19937& rng) {
        const CubeShape& shape = cover.Shape();
        const Words c = RandomCube(shape, rng, 0.6);
        const Cover cofactor = Cofactor(cover, c);
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                // Only points inside c are compared: outside c the cofactor may differ from the
                // cover.
                if (CubeHas(shape, c, x, j)) {
                    ASSERT_EQ(CoverHas(cofactor, x, j), CoverHas(cover, x, j)) << x << " " << j;
                }
            }
        }
        for (std::size_t k = 0; k < cofactor.Size(); ++k) {
            for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
                // Every input where c has a literal must be free in each cofactor cube.
                if (InputPart(c, i) != 3) {
                    ASSERT_EQ(InputPart(cofactor[k], i), 3u);
                }
            }
        }
        // c lies in the cover exactly when the cofactor is a tautology.
        bool inside = true;
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()) && inside; ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs() && inside; ++j) {
                inside = !CubeHas(shape, c, x, j) || CoverHas(cover, x, j);
            }
        }
        // The brute-force `inside` asks whether every point of c lies in the cover.
        EXPECT_EQ(CoversCube(cover, c), inside);
    });
}

// The reduction of a cube against the cubes not skipped: the smallest cube
// around the points of c that they leave out.
TEST_F(RandomCovers, SupercubeOutsideIsTheSmallestAroundThePointsOfTheCubeLeftOut)
{
    ForEach(300, [](const Cover& cover, std::mt19937& rng) {
        const CubeShape& shape = cover.Shape();
        const Words c = RandomCube(shape, rng, 0.7);
        std::vector<bool> skip(cover.Size());
        Cover kept(shape);
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            // Each cube is skipped with chance one in four. `kept` holds the rest in order, and
            // the brute-force scan uses only those.
            skip[i] = rng() % 4 == 0;
            if (!skip[i]) {
                kept.Add(cover[i]);
            }
        }
        Words expected(shape.Words(), 0);
        bool any = false;
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                // The expected cube is built from points of c that no kept cube holds, with the
                // same bit layout as in the supercube test above.
                if (CubeHas(shape, c, x, j) && !CoverHas(kept, x, j)) {
                    any = true;
                    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
                        expected[i / 32] |= std::uint64_t{1} << (2 * (i % 32) + ((x >> i) & 1u));
                    }
                    SetOutput(shape, expected, j, true);
                }
            }
        }
        // The index is built over the whole cover, skipped cubes included. The skip flags must
        // still exclude them in the indexed calls.
        const MeetIndex index(cover);
        // c is covered by the kept cubes exactly when no point of c was left out.
        EXPECT_EQ(CoversCube(cover, c, skip), !any);
        EXPECT_EQ(CoversCube(cover, c, skip, index), !any);
        const auto super = SupercubeOutside(cover, c, skip);
        ASSERT_EQ(super.has_value(), any);
        if (any) {
            EXPECT_EQ(*super, expected);
        }
        // The indexed and unindexed forms must give the same optional, either both empty or the
        // same cube.
        EXPECT_EQ(SupercubeOutside(cover, c, skip, index), super);
    });
}

// The index's queries against a scan of the cover, on shapes of several
// words (inputs and outputs past 64) and covers of several row words.
TEST(MeetIndex, FindsTheCubesThatMeetLieInsideOrLieNearAsAScanDoes)
{
    // A seed of its own keeps this test's draws apart from those of the fixture.
    std::mt19937 rng(20261213);
    for (int t = 0; t < 60; ++t) {
        // Up to 70 inputs runs past the 32 inputs of one word, and up to 70 outputs runs past 64.
        // With this many inputs the points cannot be enumerated, so the shown pair functions serve
        // as the reference.
        const auto n = std::uniform_int_distribution<std::uint32_t>(0, 70)(rng);
        const auto m = std::uniform_int_distribution<std::uint32_t>(1, 70)(rng);
        const auto cubes = std::uniform_int_distribution<std::size_t>(0, 150)(rng);
        // A higher free share than the fixture's makes more cubes meet, lie inside or lie near the
        // query.
        const double freeShare = std::uniform_real_distribution<double>(0.5, 0.95)(rng);
        const CubeShape shape(n, m);
        const Cover cover = RandomCover(shape, rng, cubes, freeShare);
        const MeetIndex index(cover);
        SCOPED_TRACE("test " + std::to_string(t) + ": " + std::to_string(n) + " inputs, " +
                     std::to_string(m) + " outputs, " + std::to_string(cubes) + " cubes");
        std::vector<std::size_t> found;
        for (int q = 0; q < 10; ++q) {
            // Queries: random cubes, and the cover's own cubes (distance 0).
            Words c = RandomCube(shape, rng, freeShare);
            // Odd queries copy one of the cover's own cubes, so at least that cube meets the
            // query, lies inside it and is at distance 0.
            if (q % 2 == 1 && !cover.Empty()) {
                const CubeView own = cover[rng() % cover.Size()];
                c.assign(own.begin(), own.end());
            }
            std::vector<std::size_t> meet;
            std::vector<std::size_t> inside;
            std::vector<std::size_t> near;
            // The scan records indices in ascending order without repeats. Since `found` is
            // compared with ==, the index must report them the same way.
            for (std::size_t i = 0; i < cover.Size(); ++i) {
                if (Intersects(shape, cover[i], c)) {
                    meet.push_back(i);
                }
                if (Contains(c, cover[i])) {
                    inside.push_back(i);
                }
                if (Distance(shape, cover[i], c) <= 1) {
                    near.push_back(i);
                }
            }
            // `found` is reused across the three queries, so each call must leave only its own
            // result in it for the comparisons to hold.
            index.Candidates(c, found);
            EXPECT_EQ(found, meet);
            index.Inside(c, found);
            EXPECT_EQ(found, inside);
            index.Near(c, found);
            EXPECT_EQ(found, near);
        }
    }
}

TEST_F(RandomCovers, PairOperationsAgreeWithThePoints)
{
    ForEach(400, [](const Cover& cover, std::mt19937& rng) {
        const CubeShape& shape = cover.Shape();
        const Words a = RandomCube(shape, rng, 0.5);
        const Words b = RandomCube(shape, rng, 0.5);
        bool bInA = true;
        bool meet = false;
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                const bool inA = CubeHas(shape, a, x, j);
                const bool inB = CubeHas(shape, b, x, j);
                // `bInA` stays true only if every point of b is also a point of a, which is what
                // Contains(a, b) is checked against.
                bInA = bInA && (!inB || inA);
                meet = meet || (inA && inB);
            }
        }
        EXPECT_EQ(Contains(a, b), bInA);
        EXPECT_EQ(Intersects(shape, a, b), meet);
        // Distance 0 must mean exactly that the cubes share a point.
        EXPECT_EQ(Distance(shape, a, b) == 0, meet);
        Words consensus(shape.Words());
        const std::uint32_t distance = Distance(shape, a, b);
        // Consensus reports success exactly when the cubes are at distance 0 or 1.
        ASSERT_EQ(Consensus(shape, a, b, consensus), distance <= 1);
        // The point checks run only at distance 1.
        if (distance == 1) {
            // The consensus lies in a ∪ b, in neither alone, and meets both.
            bool inUnion = true;
            for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
                for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                    inUnion = inUnion && (!CubeHas(shape, consensus, x, j) ||
                                          CubeHas(shape, a, x, j) || CubeHas(shape, b, x, j));
                }
            }
            EXPECT_TRUE(inUnion);
            EXPECT_FALSE(IsEmptyCube(shape, consensus));
            EXPECT_FALSE(Contains(a, consensus));
            EXPECT_FALSE(Contains(b, consensus));
            EXPECT_TRUE(Intersects(shape, a, consensus));
            EXPECT_TRUE(Intersects(shape, b, consensus));
        }
    });
}

TEST_F(RandomCovers, RemoveContainedKeepsThePointsAndNoCubeInsideAnother)
{
    ForEach(200, [](const Cover& cover, std::mt19937&) {
        Cover reduced = cover;
        // RemoveContained works in place on the copy, so `cover` stays as the reference.
        RemoveContained(reduced);
        const CubeShape& shape = cover.Shape();
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                ASSERT_EQ(CoverHas(reduced, x, j), CoverHas(cover, x, j));
            }
        }
        for (std::size_t a = 0; a < reduced.Size(); ++a) {
            for (std::size_t b = 0; b < reduced.Size(); ++b) {
                // Two equal cubes would each contain the other, so at most one of any duplicates
                // may remain.
                ASSERT_TRUE(a == b || !Contains(reduced[a], reduced[b]));
            }
        }
    });
}

// The cubes kept are the cover's, in order; with DC they hold the same
// points; each has a point that no other kept cube and no DC cube holds.
TEST_F(RandomCovers, IrredundantCoverKeepsThePointsAndNoCubeTheOthersCover)
{
    ForEach(300, [](const Cover& f, std::mt19937& rng) {
        const CubeShape& shape = f.Shape();
        // Overlapping cubes and a few don't-cares, so that many are redundant.
        Cover more = f;
        // The appended cubes have the same count as f and a higher free share, so they often
        // overlap f's cubes.
        more.Append(RandomCover(shape, rng, f.Size(), 0.6));
        // DC has zero to two cubes and is given few free inputs, so it covers only a few points.
        const Cover d = RandomCover(shape, rng, rng() % 3, 0.3);
        const Cover result = IrredundantCover(more, d);
        std::size_t at = 0;
        for (std::size_t i = 0; i < result.Size(); ++i) {
            // `at` only moves forward, so each result cube must match a later position of `more`
            // than the one before. Duplicates match successive copies.
            while (at < more.Size() &&
                   !std::equal(result[i].begin(), result[i].end(), more[at].begin())) {
                ++at;
            }
            ASSERT_LT(at, more.Size()) << "cube " << i << " is not the cover's, in order";
            ++at;
        }
        std::vector<bool> own(result.Size(), false);
        for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
            for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                const bool dc = CoverHas(d, x, j);
                // The result may drop or add points only where DC holds them.
                ASSERT_EQ(CoverHas(more, x, j) || dc, CoverHas(result, x, j) || dc)
                    << x << " " << j;
                std::vector<std::size_t> holding;
                // DC points are skipped, so a point in DC never makes a cube needed.
                for (std::size_t i = 0; i < result.Size() && !dc; ++i) {
                    if (CubeHas(shape, result[i], x, j)) {
                        holding.push_back(i);
                    }
                }
                // A point held by exactly one result cube shows that this cube cannot be dropped.
                if (holding.size() == 1) {
                    own[holding.front()] = true;
                }
            }
        }
        for (std::size_t i = 0; i < result.Size(); ++i) {
            EXPECT_TRUE(own[i]) << "cube " << i << " is covered by the others";
        }
    });
}

// Three hundred inputs and seventy outputs: the parts past the first words.
// With no more than 14 cubes, every subset of the cover is tried: the
// irredundant cover has the fewest cubes of any subset that, with DC, holds
// the cover's points (its matrix is exact and small enough to be solved).
TEST_F(RandomCovers, IrredundantCoverHasTheFewestCubesOfAnySubset)
{
    ForEach(300, [](const Cover& given, std::mt19937& rng) {
        const CubeShape& shape = given.Shape();
        // Covers over 6 inputs are skipped to bound the cost of the subset search.
        if (shape.NumInputs() > 6) {
            return;
        }
        Cover f(shape);
        // At most 7 cubes, doubled by the append below, caps f at 14 cubes and so at 16384
        // subsets.
        for (std::size_t i = 0; i < given.Size() && i < 7; ++i) {
            f.Add(given[i]);
        }
        f.Append(RandomCover(shape, rng, f.Size(), 0.6));
        const Cover d = RandomCover(shape, rng, rng() % 3, 0.3);
        // Bit i of `subset` chooses f[i]. The subset holds when every point of f outside DC lies
        // in a chosen cube.
        const auto holds = [&](std::uint32_t subset) {
            for (std::uint32_t x = 0; x < (1u << shape.NumInputs()); ++x) {
                for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
                    if (CoverHas(d, x, j) || !CoverHas(f, x, j)) {
                        continue;
                    }
                    bool held = false;
                    for (std::size_t i = 0; i < f.Size() && !held; ++i) {
                        held = ((subset >> i) & 1u) != 0 && CubeHas(shape, f[i], x, j);
                    }
                    if (!held) {
                        return false;
                    }
                }
            }
            return true;
        };
        // The whole of f always holds, so `fewest` starts at its size.
        std::size_t fewest = f.Size();
        for (std::uint32_t subset = 0; subset < (1u << f.Size()); ++subset) {
            const auto size = static_cast<std::size_t>(std::popcount(subset));
            // The size test comes first, so `holds` runs only for subsets that would lower the
            // count.
            if (size < fewest && holds(subset)) {
                fewest = size;
            }
        }
        EXPECT_EQ(IrredundantCover(f, d).Size(), fewest);
    });
}

TEST(CubeEngine, WideShapesKeepEveryInputAndOutput)
{
    // 300 inputs fill ten 32-input words, and 70 outputs run past 64, so input 299 and outputs 64
    // and 69 sit past the first words.
    const CubeShape shape(300, 70);
    Cover cover(shape);
    // Pattern position k is input k, with '-' for a free input. It must match the literals given
    // to the second cube.
    std::string pattern(300, '-');
    pattern[0] = '1';
    pattern[299] = '0';
    pattern[150] = '1';
    // One free cube on output 69 makes that output hold every point.
    AddCube(cover, Cube(std::vector<Literal>(300, Literal::kFree)), {69});
    std::vector<Literal> literals(300, Literal::kFree);
    literals[0] = Literal::kOne;
    literals[150] = Literal::kOne;
    literals[299] = Literal::kZero;
    // The second cube has three literals and three outputs, so output 0 and output 64 hold only
    // its points.
    AddCube(cover, Cube(literals), {0, 64, 69});
    EXPECT_EQ(ToCube(shape, cover[1]).Pattern(), pattern);
    EXPECT_EQ(InputLiterals(shape, cover[1]), 3u);
    EXPECT_EQ(OutputCount(shape, cover[1]), 3u);
    // Output 0 holds only the second cube's points, so the cover is not a tautology.
    EXPECT_FALSE(Tautology(cover));

    // Output 0 is one cube: its complement is one cube per literal.
    const Cover complement = Complement(cover);
    std::size_t forOutput0 = 0;
    for (std::size_t i = 0; i < complement.Size(); ++i) {
        forOutput0 += HasOutput(shape, complement[i], 0) ? 1 : 0;
        // Output 69 already holds every point, so no complement cube may carry it.
        EXPECT_FALSE(HasOutput(shape, complement[i], 69));
    }
    // The complement of a cube with three literals is three cubes, each negating one literal.
    EXPECT_EQ(forOutput0, 3u);

    Cover whole = cover;
    whole.Append(complement);
    EXPECT_TRUE(Tautology(whole));
    // A cover covers each of its own cubes.
    EXPECT_TRUE(CoversCube(cover, cover[1]));
    const auto super = SupercubeOfComplement(cover);
    ASSERT_TRUE(super.has_value());
    // Output 69 has no point outside the cover, so the supercube leaves it out. Output 64 has
    // points outside, so the supercube keeps it.
    EXPECT_FALSE(HasOutput(shape, *super, 69));
    EXPECT_TRUE(HasOutput(shape, *super, 64));
    // The points outside take both values at every input, so the supercube is free everywhere.
    EXPECT_EQ(InputLiterals(shape, *super), 0u);
}

// The PLA rows of each type: which set each output character joins.
TEST(PlaRows, EachTypeTakesItsSets)
{
    struct Case {
        PlaType type;
        std::size_t on;
        std::size_t dc;
        std::size_t off;
    };
    // Rows: "10 1-0~", "0- ~~~1".
    const Case cases[] = {
        {PlaType::kF, 2, 0, 0},
        {PlaType::kFd, 2, 1, 0},
        {PlaType::kFr, 2, 0, 1},
        {PlaType::kFdr, 2, 1, 1},
    };
    for (const Case& c : cases) {
        // There are 2 inputs and 4 outputs. The type decides which of the row's output sets are
        // collected.
        PlaRows rows(2, 4, c.type);
        ASSERT_FALSE(rows.Add("10", "1-0~").has_value());
        ASSERT_FALSE(rows.Add("0-", "~~~1").has_value());
        const PlaCovers covers = rows.Finish();
        // Each row puts one '1', so ON gets one cube per row. The r types gain one OFF cube from
        // row one's '0', and the d types one DC cube from its '-'.
        EXPECT_EQ(covers.on.Size(), c.on);
        EXPECT_EQ(covers.off.Size(), c.off);
        // DC size is checked only for these types: for the r types DC also gains the points
        // outside every set, so its size is not fixed here.
        if (c.type == PlaType::kFd || c.type == PlaType::kF) {
            EXPECT_EQ(covers.dc.Size(), c.dc);
        }
        const CubeShape& shape = covers.on.Shape();
        // Row one's inputs "10" come back as the pattern of the first ON cube.
        EXPECT_EQ(ToCube(shape, covers.on[0]).Pattern(), "10");
        // The ON cube carries only the outputs marked '1' in its row: output 0, and not output 1,
        // which is '-'.
        EXPECT_TRUE(HasOutput(shape, covers.on[0], 0));
        EXPECT_FALSE(HasOutput(shape, covers.on[0], 1));
        if (c.type == PlaType::kFr || c.type == PlaType::kFdr) {
            // Every point outside ON, DC and OFF is a don't-care: point x=00 of
            // output 2 is none of them, point 10 of output 2 is OFF.
            EXPECT_TRUE(CoverHas(covers.dc, 0b00, 2));
            // Bit i of x is input i, so x = 0b01 is row one's inputs "10", and its output 2 is
            // '0', which is OFF.
            EXPECT_FALSE(CoverHas(covers.dc, 0b01, 2));
            // Row one marks output 1 with '-', so x = 0b01 is DC for output 1.
            EXPECT_EQ(CoverHas(covers.dc, 0b01, 1), true);
        }
    }
}

TEST(PlaRows, RefusesCharactersAndLengthsAtTheirOffset)
{
    struct Case {
        const char* inputs;
        const char* outputs;
        std::size_t offset;
    };
    const Case cases[] = {
        {"1x0", "10", 1}, {"10", "10", 2},  {"1000", "10", 3},
        {"100", "1", 4},  {"100", "1a", 4}, {"100", "101", 5},
    };
    for (const Case& c : cases) {
        PlaRows rows(3, 2, PlaType::kFd);
        // The offset counts the input characters and then the output characters as one run: with 3
        // inputs, output character k is at offset 3 + k.
        const auto bad = rows.Add(c.inputs, c.outputs);
        ASSERT_TRUE(bad.has_value()) << c.inputs << " " << c.outputs;
        // For example, "100" with "1a" fails at offset 4, the output character at index 1. "10"
        // fails at 2, where its missing third input should be.
        EXPECT_EQ(*bad, c.offset) << c.inputs << " " << c.outputs;
    }
    PlaRows rows(3, 2, PlaType::kFd);
    // '2' among the inputs and '4' among the outputs are accepted.
    EXPECT_FALSE(rows.Add("2-0", "4~").has_value());
}

}  // namespace
}  // namespace qmsop
