// SPDX-License-Identifier: MIT
#include "run/cube_function.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "cube/minimize.h"
#include "cube/truth_table_minimize.h"
#include "run/per_output_cover.h"

namespace qmsop {

namespace {

// The numbers of `values` by their lowest n bits, ascending, without repeats.
std::vector<std::uint32_t> Within(std::vector<std::uint32_t> values, std::uint32_t n)
{
    if (n < 32) {
        const std::uint32_t mask = (std::uint32_t{1} << n) - 1;
        for (std::uint32_t& v : values) {
            v &= mask;
        }
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// One cube per point (variable i weighs 2^(n-1-i)), serving the one output.
Cover PointCover(const CubeShape& shape, const std::vector<std::uint32_t>& points)
{
    Cover cover(shape);
    cover.Reserve(points.size());
    const std::uint32_t n = shape.NumInputs();
    std::vector<std::uint64_t> words(shape.Words(), 0);
    for (const std::uint32_t point : points) {
        std::fill(words.begin(), words.end(), 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t shift = n - 1 - i;
            const bool one = shift < 32 && ((point >> shift) & 1u) != 0;
            SetInputPart(words, i, one ? 2u : 1u);
        }
        SetOutput(shape, words, 0, true);
        cover.Add(words);
    }
    return cover;
}

Cover CoverOfCubes(const CubeShape& shape, const std::vector<Cube>& cubes)
{
    Cover cover(shape);
    for (const Cube& cube : cubes) {
        AddCube(cover, cube, {0});
    }
    return cover;
}

}  // namespace

CubeFunctionCover CubeCoverOf(const BooleanFunction& func)
{
    const std::uint32_t n = func.numVars();
    const CubeShape shape(n, 1);
    const std::vector<std::uint32_t> minterms = Within(func.minterms, n);
    const std::vector<std::uint32_t> given = Within(func.dontCares, n);
    std::vector<std::uint32_t> dontCares;
    // The iterator form: the page's emscripten (libc++ 14) has no ranges one.
    std::set_difference(given.begin(), given.end(), minterms.begin(), minterms.end(),
                        std::back_inserter(dontCares));
    const bool onTable = n <= kTruthTableMaxVars;
    CubeFunctionCover result;
    result.cover = Cover(shape);
    std::optional<Cover> on;
    std::optional<Cover> dc;
    if (n == 0) {
        result.method = "greedy";  // the constant 1 of no variables, or nothing
    }
    if (onTable) {
        std::optional<std::vector<Cube>> cubes = TruthTableMinimize(n, minterms, dontCares);
        result.cover = CoverOfCubes(shape, cubes.value_or(std::vector<Cube>{}));
    } else {
        on = PointCover(shape, minterms);
        dc = PointCover(shape, dontCares);
        std::optional<Cover> cover = Minimize(*on, *dc);
        result.cover = cover ? std::move(*cover) : *on;  // the minterms themselves, checked below
    }
    if (n != 0 && n <= kCompareGreedyVars) {
        BooleanFunction within = func;
        within.minterms = minterms;
        within.dontCares = dontCares;
        Cover greedy = CoverOfCubes(shape, GreedyCubes(within));
        const auto cost = [](const Cover& c) { return std::pair(c.Size(), LiteralsOf(c)); };
        if (cost(greedy) < cost(result.cover)) {
            result.cover = std::move(greedy);
            result.method = "greedy";
        }
    }
    if (onTable) {
        std::vector<Cube> cubes;
        for (std::size_t c = 0; c < result.cover.Size(); ++c) {
            cubes.push_back(ToCube(shape, result.cover[c]));
        }
        result.verified = IsTruthTableCover(n, minterms, dontCares, cubes);
    } else {
        result.verified = IsCoverWithin(result.cover, *on, *dc);
    }
    return result;
}

}  // namespace qmsop
