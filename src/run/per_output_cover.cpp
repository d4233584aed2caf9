// SPDX-License-Identifier: MIT
#include "run/per_output_cover.h"

#include <map>
#include <string>
#include <utility>

#include "tabulation/mccluskey.h"
#include "tabulation/quine.h"

namespace qmsop {

namespace {

// Marks every point of each cube of `cover` that has output `o` in `points`
// (input i weighs 2^(n-1-i)). O(cubes · 2^free).
void MarkPoints(const Cover& cover, std::uint32_t o, std::vector<bool>& points)
{
    const CubeShape& shape = cover.Shape();
    const std::uint32_t n = shape.NumInputs();
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        if (!HasOutput(shape, cover[c], o) || IsEmptyCube(shape, cover[c])) {
            continue;
        }
        std::uint32_t fixed = 0;
        std::uint32_t free = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Input 0 is the most significant bit of a point. For n = 3, input 0 weighs 4 and
            // input 2 weighs 1.
            const std::uint32_t weight = std::uint32_t{1} << (n - 1 - i);
            const unsigned part = InputPart(cover[c], i);
            // A part of 3 adds the input to the free bits. A part of 2 sets it in the fixed bits.
            // Any other part leaves that bit 0.
            if (part == 3) {
                free |= weight;
            } else if (part == 2) {
                fixed |= weight;
            }
        }
        std::uint32_t subset = 0;
        // Starting from 0, the step (subset - free) & free visits each subset of the free bits
        // once and wraps back to 0. For free = 0b101 it yields 0, 1, 4, 5, so the points are
        // fixed|0, fixed|1, fixed|4 and fixed|5.
        do {
            points[fixed | subset] = true;
            subset = (subset - free) & free;
        } while (subset != 0);
    }
}

}  // namespace

std::vector<Cube> GreedyCubes(const BooleanFunction& func)
{
    Quine quine;
    quine.func = func;
    TabulationOptions tabulation;
    // No tabulation report is written here, so each column can be freed once the next is built.
    tabulation.releaseColumns = true;
    quine.FindPrimeImplicants(tabulation);
    McCluskey chart(quine);
    chart.Solve();
    std::vector<Cube> cubes = chart.products();
    // When the chart gives no product for a function of no variables that has a minterm, one cube
    // stands for the constant 1.
    if (cubes.empty() && func.numVars() == 0 && !func.minterms.empty()) {
        cubes.emplace_back();  // the constant 1 of no variables
    }
    return cubes;
}

std::optional<Cover> PerOutputCover(const Cover& on, const Cover& dc, std::uint32_t maxInputs)
{
    const CubeShape& shape = on.Shape();
    const std::uint32_t n = shape.NumInputs();
    if (n == 0 || n > maxInputs) {
        return std::nullopt;
    }
    BooleanFunction func;
    for (std::uint32_t i = 0; i < n; ++i) {
        func.names.push_back(std::string(1, 'x').append(std::to_string(i)));
    }
    // Each distinct product, by its pattern, with the outputs it serves.
    std::map<std::string, std::pair<Cube, std::vector<std::uint32_t>>> products;
    std::vector<std::string> order;
    const std::size_t size = std::size_t{1} << n;
    for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
        std::vector<bool> onPoints(size);
        std::vector<bool> dcPoints(size);
        MarkPoints(on, o, onPoints);
        MarkPoints(dc, o, dcPoints);
        func.minterms.clear();
        func.dontCares.clear();
        // A point marked as a don't-care goes only to dontCares, even when an ON cube also covers
        // it.
        for (std::uint32_t x = 0; x < size; ++x) {
            if (dcPoints[x]) {
                func.dontCares.push_back(x);
            } else if (onPoints[x]) {
                func.minterms.push_back(x);
            }
        }
        for (const Cube& cube : GreedyCubes(func)) {
            std::string pattern = cube.Pattern();
            // Only the first cube seen for a pattern is kept, and each later output with that
            // pattern appends its index. If outputs 0 and 2 both choose pattern P, P serves
            // outputs {0, 2}.
            auto [at, added] = products.try_emplace(pattern, cube, std::vector<std::uint32_t>{});
            at->second.second.push_back(o);
            if (added) {
                order.push_back(std::move(pattern));
            }
        }
    }
    Cover cover(shape);
    // Cubes are added in first-seen order, grouped by output, rather than in the map's sorted
    // pattern order.
    for (const std::string& pattern : order) {
        const auto& [cube, outputs] = products.at(pattern);
        AddCube(cover, cube, outputs);
    }
    return cover;
}

std::size_t LiteralsOf(const Cover& cover)
{
    std::size_t literals = 0;
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        // Only input literals are counted; outputs add nothing.
        literals += InputLiterals(cover.Shape(), cover[c]);
    }
    return literals;
}

}  // namespace qmsop
