// SPDX-License-Identifier: MIT
#include "cube/primes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

#include "cube/containment.h"

namespace qmsop {

namespace {

// The input to split on: the binate one that most cubes bind, else the
// unate one that most bind; `zeros`/`ones` count the cubes that ask 0 / 1.
struct Split {
    std::uint32_t input = 0;
    std::size_t zeros = 0;
    std::size_t ones = 0;
    bool found = false;
    bool binate = false;
};

Split ChooseInput(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::size_t> zeros(shape.NumInputs(), 0);
    std::vector<std::size_t> ones(shape.NumInputs(), 0);
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            const std::uint64_t word = cover[c][w];
            const std::uint64_t low = word & shape.LowBits(w);
            const std::uint64_t high = (word >> 1) & shape.LowBits(w);
            for (std::uint64_t z = low & ~high; z != 0; z &= z - 1) {
                ++zeros[32 * w + static_cast<std::uint32_t>(std::countr_zero(z)) / 2];
            }
            for (std::uint64_t o = high & ~low; o != 0; o &= o - 1) {
                ++ones[32 * w + static_cast<std::uint32_t>(std::countr_zero(o)) / 2];
            }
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
            best = {i, zeros[i], ones[i], true, binate};
            bestBinate = binate;
        }
    }
    return best;
}

// True when every cube of `cover` serves the same outputs.
bool SameOutputs(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    for (std::size_t c = 1; c < cover.Size(); ++c) {
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            if (cover[c][w] != cover[0][w]) {
                return false;
            }
        }
    }
    return true;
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

// The cover with its cubes in the order of their words, each once.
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
        if (out.Empty() ||
            !std::equal(cover[c].begin(), cover[c].end(), out[out.Size() - 1].begin())) {
            out.Add(cover[c]);
        }
    }
    return out;
}

// The covers that RemoveContainedAmong reduces by a plain pass: at most
// one bit of a word per cube.
constexpr std::size_t kPlainPass = 64;

// Drops the cubes of `cover` (at most kPlainPass) whose bits `dropped` sets,
// keeping the order of the others.
void Drop(Cover& cover, std::uint64_t dropped)
{
    std::size_t kept = 0;
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        if ((dropped >> c & 1u) == 0) {
            if (kept != c) {
                std::copy(cover[c].begin(), cover[c].end(), cover[kept].begin());
            }
            ++kept;
        }
    }
    cover.Resize(kept);
}

// Removes from `cover` every cube contained in another (the first of equal
// cubes stays), keeping the order of the others: what
// RemoveContainedByLiterals keeps, by a plain pass over the pairs where the
// cover is small (most of the recursion's cofactors: a few cubes, where the
// literal index costs more to build than it saves). O(k² W) for k <= 64.
void RemoveContainedAmong(Cover& cover)
{
    const std::size_t size = cover.Size();
    if (size < 2) {
        return;
    }
    if (size > kPlainPass) {
        RemoveContainedByLiterals(cover);
        return;
    }
    std::uint64_t dropped = 0;
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t d = 0; d < size; ++d) {
            if (d != c && Contains(cover[d], cover[c]) &&
                (d < c || !Contains(cover[c], cover[d]))) {
                dropped |= std::uint64_t{1} << c;
                break;
            }
        }
    }
    Drop(cover, dropped);
}

// The cofactor of `cover`, where no cube contains another, at `value` of
// `input`: CofactorAt reduced as RemoveContainedAmong reduces it. Only a
// cube free in the input can be dropped, and only by one that asked for the
// value (now raised): two cubes free in it, or two that asked for it,
// compare as before, and a raised cube inside one free in the input would
// have been inside it before. So the plain pass compares those pairs alone.
Cover ReducedCofactorAt(const Cover& cover, std::uint32_t input, unsigned value)
{
    Cover out = CofactorAt(cover, input, value);
    if (out.Size() > kPlainPass) {
        RemoveContainedByLiterals(out);
        return out;
    }
    std::uint64_t asked = 0;  // the cubes of `out` that asked for the value
    std::size_t k = 0;
    for (std::size_t c = 0; c < cover.Size(); ++c) {
        const unsigned part = InputPart(cover[c], input);
        if ((part & value) != 0) {
            asked |= static_cast<std::uint64_t>(part != 3) << k;
            ++k;
        }
    }
    std::uint64_t dropped = 0;
    for (std::size_t b = 0; b < out.Size(); ++b) {
        if ((asked >> b & 1u) != 0) {
            continue;
        }
        for (std::uint64_t left = asked; left != 0; left &= left - 1) {
            if (Contains(out[static_cast<std::size_t>(std::countr_zero(left))], out[b])) {
                dropped |= std::uint64_t{1} << b;
                break;
            }
        }
    }
    Drop(out, dropped);
    return out;
}

// The same unless `deadline` expires first (then false, the cover as it
// was); a small cover is reduced whole, as RemoveContainedByLiterals, which
// looks at the deadline only every 1,024 cubes, does too.
bool RemoveContainedAmong(Cover& cover, Deadline& deadline)
{
    if (cover.Size() <= kPlainPass) {
        RemoveContainedAmong(cover);
        return true;
    }
    return RemoveContainedByLiterals(cover, deadline);
}

// Spends on `deadline` the containment checks of reducing `cubes` cubes
// (cubes² / 2 work units); true once its unit budget is spent.
bool SpendReduction(Deadline& deadline, std::size_t cubes)
{
    return deadline.Spend(std::uint64_t{cubes} * cubes / 2);
}

class PrimeMaker {
public:
    PrimeMaker(std::size_t maxPrimes, Deadline& deadline) : maxPrimes(maxPrimes), deadline(deadline)
    {
    }

    // The primes of `cover` (no empty cube, none contained in another).
    std::optional<Cover> Of(const Cover& cover)
    {
        if (Expired()) {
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
        if (!split.binate) {
            if (SameOutputs(cover)) {
                return cover;  // unate, one output part: its largest cubes
            }
            return SplitOutputs(cover);
        }
        Cover low = ReducedCofactorAt(cover, split.input, 1);
        Cover high = ReducedCofactorAt(cover, split.input, 2);
        std::optional<Cover> lowPrimes = Of(low);
        if (!lowPrimes) {
            return std::nullopt;
        }
        std::optional<Cover> highPrimes = Of(high);
        if (!highPrimes) {
            return std::nullopt;
        }
        // Where F is unate in x, the primes of one cofactor are implicants
        // of the other: they stand free in x, and there is no product term.
        Cover result(shape);
        if (split.zeros == 0 || split.ones == 0) {
            Append(result, *lowPrimes, split.input, split.zeros == 0 ? 3 : 1);
            Append(result, *highPrimes, split.input, split.ones == 0 ? 3 : 2);
            if (!RemoveContainedAmong(result, deadline)) {
                return std::nullopt;
            }
        } else if (!Merge(*lowPrimes, *highPrimes, split.input, result)) {
            return std::nullopt;
        }
        if (result.Size() > maxPrimes) {
            return std::nullopt;
        }
        return result;
    }

private:
    // The primes of a cover unate in every input by the same paradigm on the
    // output part: A = {o} for the output o that most cubes, but not all,
    // serve; the cofactor on A keeps the cubes serving o with every output
    // raised, the one on its complement the cubes serving another output
    // with o raised; the merge takes each cofactor's primes within its half
    // and the products of the two, and drops the contained ones.
    std::optional<Cover> SplitOutputs(const Cover& cover)
    {
        const CubeShape& shape = cover.Shape();
        std::vector<std::size_t> serving(shape.NumOutputs(), 0);
        for (std::size_t c = 0; c < cover.Size(); ++c) {
            for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
                serving[o] += HasOutput(shape, cover[c], o) ? 1 : 0;
            }
        }
        std::uint32_t split = 0;
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            const bool candidate = serving[o] < cover.Size();
            if (candidate && (serving[split] == cover.Size() || serving[o] > serving[split])) {
                split = o;
            }
        }
        Cover inside(shape);
        Cover outside(shape);
        for (std::size_t c = 0; c < cover.Size(); ++c) {
            if (HasOutput(shape, cover[c], split)) {
                inside.Add(cover[c]);
                for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                    inside[inside.Size() - 1][w] = shape.FullWord(w);
                }
            }
            if (OutputCount(shape, cover[c]) > (HasOutput(shape, cover[c], split) ? 1u : 0u)) {
                outside.Add(cover[c]);
                SetOutput(shape, outside[outside.Size() - 1], split, true);
            }
        }
        RemoveContainedAmong(inside);
        RemoveContainedAmong(outside);
        std::optional<Cover> insidePrimes = Of(inside);
        if (!insidePrimes) {
            return std::nullopt;
        }
        std::optional<Cover> outsidePrimes = Of(outside);
        if (!outsidePrimes) {
            return std::nullopt;
        }
        Cover result(shape);
        std::vector<std::uint64_t> cube(shape.Words());
        for (std::size_t p = 0; p < insidePrimes->Size(); ++p) {
            result.Add((*insidePrimes)[p]);
            CubeRef added = result[result.Size() - 1];
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                added[w] = 0;
            }
            SetOutput(shape, added, split, true);
        }
        for (std::size_t q = 0; q < outsidePrimes->Size(); ++q) {
            std::copy((*outsidePrimes)[q].begin(), (*outsidePrimes)[q].end(), cube.begin());
            SetOutput(shape, cube, split, false);
            if (!IsEmptyCube(shape, cube)) {
                result.Add(cube);
            }
        }
        for (std::size_t p = 0; p < insidePrimes->Size(); ++p) {
            for (std::size_t q = 0; q < outsidePrimes->Size(); ++q) {
                for (std::uint32_t w = 0; w < shape.Words(); ++w) {
                    cube[w] = (*insidePrimes)[p][w] & (*outsidePrimes)[q][w];
                }
                if (!IsEmptyCube(shape, cube)) {
                    result.Add(cube);
                }
            }
            if (result.Size() > 8 * maxPrimes || Expired()) {
                return std::nullopt;
            }
        }
        if (SpendReduction(deadline, result.Size()) || !RemoveContainedAmong(result, deadline)) {
            return std::nullopt;
        }
        if (result.Size() > maxPrimes) {
            return std::nullopt;
        }
        return result;
    }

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

    // The primes of x'·F_x' + x·F_x from those of the cofactors: x'p unless
    // p lies in some q (then p ∩ q = p, free in x), x·q likewise, and the
    // largest of the products p ∩ q (no x'p or x·q contains a cube free in
    // x). A p that lies in some q gives p itself and nothing more (every
    // other p ∩ q' lies in p), and so does such a q: only the pairs of the
    // others are intersected. The products of one p are reduced by
    // containment among themselves first (all lie in p, so the literal index
    // spreads them well, and most are dropped there: misex3c's last merge,
    // 20,230 × 13,249 primes, keeps 61,011); all of them are reduced every
    // 4 · maxPrimes, so their memory stays bounded; false once the reduced
    // ones pass maxPrimes or the deadline expires.
    bool Merge(const Cover& low, const Cover& high, std::uint32_t input, Cover& result)
    {
        const CubeShape& shape = result.Shape();
        // Bytes, not std::vector<bool>: the pairs' loops below are the
        // listing's hottest.
        std::vector<std::uint8_t> lowInHigh(low.Size(), 0);
        std::vector<std::uint8_t> highInLow(high.Size(), 0);
        for (std::size_t p = 0; p < low.Size(); ++p) {
            bool inHigh = false;
            for (std::size_t q = 0; q < high.Size(); ++q) {
                inHigh = inHigh || Contains(high[q], low[p]);
                if (highInLow[q] == 0 && Contains(low[p], high[q])) {
                    highInLow[q] = 1;
                }
            }
            lowInHigh[p] = inHigh ? 1 : 0;
            if (Expired()) {
                return false;
            }
        }
        Cover products(shape);
        for (std::size_t p = 0; p < low.Size(); ++p) {
            if (lowInHigh[p]) {
                products.Add(low[p]);
            }
        }
        for (std::size_t q = 0; q < high.Size(); ++q) {
            if (highInLow[q]) {
                products.Add(high[q]);
            }
        }
        std::vector<std::uint64_t> cube(shape.Words());
        Cover ofP(shape);
        for (std::size_t p = 0; p < low.Size(); ++p) {
            if (lowInHigh[p]) {
                continue;
            }
            ofP.Resize(0);
            for (std::size_t q = 0; q < high.Size(); ++q) {
                if (highInLow[q] != 0 || !Intersects(shape, low[p], high[q])) {
                    continue;
                }
                for (std::uint32_t w = 0; w < shape.Words(); ++w) {
                    cube[w] = low[p][w] & high[q][w];
                }
                ofP.Add(cube);
            }
            RemoveContainedAmong(ofP);
            products.Append(ofP);
            if (Expired()) {
                return false;
            }
            if (products.Size() > 4 * maxPrimes) {
                if (SpendReduction(deadline, products.Size()) ||
                    !RemoveContainedAmong(products, deadline)) {
                    return false;
                }
                if (products.Size() > maxPrimes) {
                    return false;
                }
            }
        }
        if (SpendReduction(deadline, products.Size()) ||
            !RemoveContainedAmong(products, deadline)) {
            return false;
        }
        for (std::size_t p = 0; p < low.Size(); ++p) {
            if (!lowInHigh[p]) {
                result.Add(low[p]);
                SetInputPart(result[result.Size() - 1], input, 1);
            }
        }
        for (std::size_t q = 0; q < high.Size(); ++q) {
            if (!highInLow[q]) {
                result.Add(high[q]);
                SetInputPart(result[result.Size() - 1], input, 2);
            }
        }
        result.Append(products);
        return true;
    }

    // The deadline's Expired, looked at once in kCallsPerLook calls (the
    // first included): a look reads the clock, and the recursion's nodes
    // number tens of thousands.
    bool Expired()
    {
        constexpr std::uint32_t kCallsPerLook = 64;
        return calls++ % kCallsPerLook == 0 && deadline.Expired();
    }

    std::size_t maxPrimes;
    Deadline& deadline;
    std::uint32_t calls = 0;
};

}  // namespace

std::optional<Cover> MultiOutputPrimes(const Cover& cover, std::size_t maxPrimes,
                                       Deadline& deadline)
{
    Cover start = cover;
    start.DropEmpty();
    RemoveContainedByLiterals(start);
    PrimeMaker maker(maxPrimes, deadline);
    std::optional<Cover> primes = maker.Of(start);
    if (!primes) {
        return std::nullopt;
    }
    return Sorted(*primes);
}

}  // namespace qmsop
