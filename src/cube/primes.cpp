// SPDX-License-Identifier: MIT
#include "cube/primes.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace qmsop {

namespace {

// The input to split on: the binate one that most cubes bind, else the
// unate one that most bind; `zeros`/`ones` count the cubes that ask 0 / 1.
struct Split {
    std::uint32_t input = 0;
    std::size_t zeros = 0;
    std::size_t ones = 0;
    bool found = false;
};

Split ChooseInput(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::size_t> zeros(shape.NumInputs(), 0);
    std::vector<std::size_t> ones(shape.NumInputs(), 0);
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(cover[c], i);
            zeros[i] += part == 1 ? 1 : 0;
            ones[i] += part == 2 ? 1 : 0;
        }
    }
    Split best;
    bool bestBinate = false;
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        const std::size_t bound = zeros[i] + ones[i];
        if (bound == 0) {
            continue;
        }
        const bool binate = zeros[i] != 0 && ones[i] != 0;
        if (!best.found || (binate && !bestBinate) ||
            (binate == bestBinate && bound > best.zeros + best.ones)) {
            best = {i, zeros[i], ones[i], true};
            bestBinate = binate;
        }
    }
    return best;
}

// The cubes of `cover` that admit `value` (1: x = 0, 2: x = 1) at `input`,
// with the input raised.
Cover CofactorAt(const Cover& cover, std::uint32_t input, unsigned value)
{
    Cover out(cover.Shape());
    out.Reserve(cover.Size());
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        if ((InputPart(cover[c], input) & value) != 0) {
            out.Add(cover[c]);
            SetInputPart(out[out.Size() - 1], input, 3);
        }
    }
    return out;
}

class PrimeMaker {
public:
    PrimeMaker(std::size_t maxPrimes, Deadline& deadline)
        : maxPrimes(maxPrimes), deadline(deadline)
    {
    }

    // The primes of `cover` (no empty cube, none contained in another).
    std::optional<Cover> Of(const Cover& cover)
    {
        if (deadline.Expired()) {
            return std::nullopt;
        }
        if (cover.Size() <= 1) {
            return cover;
        }
        const CubeShape& shape = cover.Shape();
        const Split split = ChooseInput(cover);
        if (!split.found) {
            return Union(cover);
        }
        Cover low = CofactorAt(cover, split.input, 1);
        Cover high = CofactorAt(cover, split.input, 2);
        RemoveContained(low);
        RemoveContained(high);
        std::optional<Cover> lowPrimes = Of(low);
        if (!lowPrimes) {
            return std::nullopt;
        }
        std::optional<Cover> highPrimes = Of(high);
        if (!highPrimes) {
            return std::nullopt;
        }
        Cover result(shape);
        // Where F is unate in x, the primes of one cofactor are implicants
        // of the other: they stand free in x, and there is no product term.
        const bool binate = split.zeros != 0 && split.ones != 0;
        Append(result, *lowPrimes, split.input, split.zeros == 0 ? 3 : 1);
        Append(result, *highPrimes, split.input, split.ones == 0 ? 3 : 2);
        if (binate && !AppendProducts(result, *lowPrimes, *highPrimes)) {
            return std::nullopt;
        }
        RemoveContained(result);
        if (result.Size() > maxPrimes) {
            return std::nullopt;
        }
        return result;
    }

private:
    // The one prime of cubes that bind no input.
    static Cover Union(const Cover& cover)
    {
        std::vector<std::uint64_t> cube = Supercube(cover);
        Cover out(cover.Shape());
        out.Add(cube);
        return out;
    }

    static void Append(Cover& result, const Cover& primes, std::uint32_t input, unsigned part)
    {
        for (std::size_t c = 0; c < primes.Size(); ++c) {
            result.Add(primes[c]);
            SetInputPart(result[result.Size() - 1], input, part);
        }
    }

    // p ∩ q for every pair of the two lists that is not empty; false when
    // they pass the budget before containment is removed.
    bool AppendProducts(Cover& result, const Cover& low, const Cover& high) const
    {
        const CubeShape& shape = result.Shape();
        std::vector<std::uint64_t> cube(shape.Words());
        for (std::size_t p = 0; p < low.Size(); ++p) {
            for (std::size_t q = 0; q < high.Size(); ++q) {
                for (std::uint32_t w = 0; w < shape.Words(); ++w) {
                    cube[w] = low[p][w] & high[q][w];
                }
                if (!IsEmptyCube(shape, cube)) {
                    result.Add(cube);
                }
            }
            if (result.Size() > 8 * maxPrimes) {
                return false;
            }
        }
        return true;
    }

    std::size_t maxPrimes;
    Deadline& deadline;
};

// The cover with its cubes in the order of their words.
Cover Sorted(const Cover& cover)
{
    std::vector<std::size_t> order(cover.Size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const CubeView x = cover[a];
        const CubeView y = cover[b];
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
    });
    Cover out(cover.Shape());
    out.Reserve(cover.Size());
    for (const std::size_t c : order) {
        out.Add(cover[c]);
    }
    return out;
}

}  // namespace

std::optional<Cover> MultiOutputPrimes(const Cover& cover, std::size_t maxPrimes,
                                       Deadline& deadline)
{
    Cover start = cover;
    start.DropEmpty();
    RemoveContained(start);
    PrimeMaker maker(maxPrimes, deadline);
    std::optional<Cover> primes = maker.Of(start);
    if (!primes) {
        return std::nullopt;
    }
    return Sorted(*primes);
}

}  // namespace qmsop
