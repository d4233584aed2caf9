// SPDX-License-Identifier: MIT
#include "tabulation/small.h"

#include <algorithm>
#include <bit>

namespace qmsop {

namespace {

constexpr std::uint32_t kMasks = 1u << kSmallMaxVars;

// The order in which the tabulation makes the masks of one size within one
// value's cubes: the masks of size c + 1 come from those of size c in their
// order, each extended by its free variables from the lowest bit up, a mask
// made again being skipped; a group then lists the last made first. Entry m
// is the place of mask m among the masks of its size. The order does not
// depend on the value or on the masks that are missing, since every
// sub-mask of a mask that is made is there too.
constexpr std::array<std::uint16_t, kMasks> MakeMaskRanks()
{
    std::array<std::uint16_t, kMasks> rank{};
    std::array<std::uint16_t, kMasks> current{};  // the masks of size c, in order
    std::array<std::uint16_t, kMasks> made{};
    std::array<bool, kMasks> seen{};
    std::size_t size = 1;
    for (std::uint32_t c = 0; c < kSmallMaxVars; ++c) {
        std::size_t count = 0;
        for (std::size_t i = 0; i < size; ++i) {
            for (std::uint32_t t = 0; t < kSmallMaxVars; ++t) {
                const std::uint32_t mask = current[i] | (1u << t);
                if (mask != current[i] && !seen[mask]) {
                    seen[mask] = true;
                    made[count++] = static_cast<std::uint16_t>(mask);
                }
            }
        }
        for (std::size_t k = 0; k < count; ++k) {
            current[k] = made[count - 1 - k];
            rank[current[k]] = static_cast<std::uint16_t>(k);
        }
        size = count;
    }
    return rank;
}

constexpr std::array<std::uint16_t, kMasks> kMaskRank = MakeMaskRanks();

// Within a word of 64 points, the points whose bit t (t < 6) is 0.
constexpr std::array<std::uint64_t, 6> kBitClear = {0x5555555555555555ULL, 0x3333333333333333ULL,
                                                    0x0F0F0F0F0F0F0F0FULL, 0x00FF00FF00FF00FFULL,
                                                    0x0000FFFF0000FFFFULL, 0x00000000FFFFFFFFULL};

// A prime cube with its place in the tabulation's numbering, as one sortable
// word: column (size of the mask), group (ones of the value), value, the
// mask's rank, then the mask itself.
constexpr std::uint32_t kFieldBits = 16;
static_assert(kSmallMaxVars <= kFieldBits - 4);

std::uint64_t PrimeKey(std::uint32_t value, std::uint32_t mask)
{
    const auto size = static_cast<std::uint64_t>(std::popcount(mask));
    const auto ones = static_cast<std::uint64_t>(std::popcount(value));
    return size << 60 | ones << 56 | std::uint64_t{value} << 40 |
           std::uint64_t{kMaskRank[mask]} << 24 | mask;
}

SmallCube CubeOfKey(std::uint64_t key)
{
    constexpr std::uint64_t kField = (std::uint64_t{1} << kFieldBits) - 1;
    return {static_cast<std::uint32_t>((key >> 40) & kField),
            static_cast<std::uint32_t>(key & kField)};
}

// Calls visit(point) for every point of `cube`.
template <typename Visit>
void ForEachPoint(SmallCube cube, Visit visit)
{
    std::uint32_t s = 0;
    do {
        visit(cube.value | s);
        s = (s - cube.mask) & cube.mask;
    } while (s != 0);
}

}  // namespace

bool SmallMinimiser::Minimise(const BooleanFunction& func)
{
    rows.clear();
    chosen_.clear();
    numVars_ = func.numVars();
    if (numVars_ == 0 || numVars_ > kSmallMaxVars || func.minterms.empty()) {
        numVars_ = 0;
        return false;
    }
    numWords = numVars_ <= 6 ? 1 : 1u << (numVars_ - 6);
    if (!ReadPoints(func)) {
        numVars_ = 0;
        return false;
    }
    FindPrimeImplicants();
    SelectCover(func);
    return true;
}

bool SmallMinimiser::ReadPoints(const BooleanFunction& func)
{
    const std::uint32_t points = 1u << numVars_;
    on = {};
    std::fill_n(listed.begin(), points, 0);
    std::fill_n(weight.begin(), points, 0);
    std::fill_n(rowsOf.begin(), points, 0);
    for (std::size_t i = 0; i < func.minterms.size(); ++i) {
        const std::uint32_t m = func.minterms[i];
        if (m >= points) {
            return false;
        }
        if (weight[m]++ == 0) {
            firstAt[m] = static_cast<std::uint32_t>(i);
        }
        ++listed[m];
        on[m / 64] |= std::uint64_t{1} << (m % 64);
    }
    for (const std::uint32_t d : func.dontCares) {
        if (d >= points) {
            return false;
        }
        ++listed[d];
        on[d / 64] |= std::uint64_t{1} << (d % 64);
    }
    return true;
}

void SmallMinimiser::FindPrimeImplicants()
{
    keys.clear();
    level.clear();
    level.push_back({0, on});
    while (!level.empty()) {
        nextLevel.clear();
        for (const MaskSet& set : level) {
            SplitMask(set);
        }
        std::swap(level, nextLevel);
    }
    std::sort(keys.begin(), keys.end());
    for (const std::uint64_t key : keys) {
        const SmallCube cube = CubeOfKey(key);
        // A number listed more than once stands in the first column once
        // per listing; alone, each copy is a prime implicant.
        const std::uint32_t copies = cube.mask == 0 ? listed[cube.value] : 1;
        rows.insert(rows.end(), copies, cube);
        ForEachPoint(cube, [&](std::uint32_t p) { rowsOf[p] += copies; });
    }
}

void SmallMinimiser::SplitMask(const MaskSet& set)
{
    const std::uint32_t mask = set.mask;
    const std::uint32_t above = mask == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(mask));
    Bits joined{};  // points with a neighbour in the set across a free variable
    for (std::uint32_t t = 0; t < numVars_; ++t) {
        if ((mask >> t & 1u) != 0) {
            continue;
        }
        MaskSet wider{mask | (1u << t), {}};
        std::uint64_t any = 0;
        for (std::uint32_t w = 0; w < numWords; ++w) {
            std::uint64_t across = 0;
            if (t < 6) {
                const std::uint64_t x = set.points[w];
                const std::uint32_t shift = 1u << t;
                across = ((x & kBitClear[t]) << shift) | ((x >> shift) & kBitClear[t]);
            } else {
                across = set.points[w ^ (1u << (t - 6))];
            }
            wider.points[w] = set.points[w] & across;
            any |= wider.points[w];
            joined[w] |= wider.points[w];
        }
        if (any != 0 && t >= above) {
            nextLevel.push_back(wider);
        }
    }
    for (std::uint32_t w = 0; w < numWords; ++w) {
        // The points of each prime cube that stand for it: no bit of the mask.
        std::uint64_t first = set.points[w] & ~joined[w];
        for (std::uint32_t t = 0; t < numVars_ && first != 0; ++t) {
            if ((mask >> t & 1u) == 0) {
                continue;
            }
            if (t < 6) {
                first &= kBitClear[t];
            } else if ((w >> (t - 6) & 1u) != 0) {
                first = 0;
            }
        }
        for (; first != 0; first &= first - 1) {
            const std::uint32_t value =
                w * 64 + static_cast<std::uint32_t>(std::countr_zero(first));
            keys.push_back(PrimeKey(value, mask));
        }
    }
}

void SmallMinimiser::SelectCover(const BooleanFunction& func)
{
    // The minterm numbers by candidate count, then by first position.
    order.clear();
    for (std::size_t i = 0; i < func.minterms.size(); ++i) {
        const std::uint32_t m = func.minterms[i];
        if (firstAt[m] == i) {
            order.push_back(std::uint64_t{rowsOf[m]} << 32 | i);
        }
    }
    std::sort(order.begin(), order.end());
    std::copy_n(weight.begin(), std::size_t{1} << numVars_, uncovered.begin());
    std::uint64_t left = func.minterms.size();
    for (const std::uint64_t entry : order) {
        const std::uint32_t point = func.minterms[static_cast<std::uint32_t>(entry)];
        if (uncovered[point] == 0) {
            continue;
        }
        const std::uint32_t row = BestRow(point, static_cast<std::uint32_t>(entry >> 32));
        chosen_.push_back(row);
        ForEachPoint(rows[row], [&](std::uint32_t p) {
            left -= uncovered[p];
            uncovered[p] = 0;
        });
        if (left == 0) {
            break;
        }
    }
}

std::uint32_t SmallMinimiser::BestRow(std::uint32_t point, std::uint32_t candidates) const
{
    const auto covers = [&](const SmallCube& cube) { return (point & ~cube.mask) == cube.value; };
    if (candidates == 1) {
        const auto it = std::find_if(rows.begin(), rows.end(), covers);
        return static_cast<std::uint32_t>(it - rows.begin());
    }
    std::uint32_t winner = 0;
    std::uint64_t best = 0;
    for (auto r = static_cast<std::uint32_t>(rows.size()); r-- > 0;) {
        if (!covers(rows[r])) {
            continue;
        }
        std::uint64_t gain = 0;
        ForEachPoint(rows[r], [&](std::uint32_t p) { gain += uncovered[p]; });
        if (gain > best) {
            best = gain;
            winner = r;
        }
    }
    return winner;
}

void SmallMinimiser::AppendProduct(std::string& text, SmallCube cube, std::uint32_t numVars,
                                   const std::vector<std::string>& names)
{
    for (std::uint32_t v = 0; v < numVars; ++v) {
        const std::uint32_t bit = 1u << (numVars - 1 - v);
        if ((cube.mask & bit) != 0) {
            continue;
        }
        text += names[v];
        if ((cube.value & bit) == 0) {
            text += '\'';
        }
    }
}

void SmallMinimiser::AppendSumOfProducts(std::string& text,
                                         const std::vector<std::string>& names) const
{
    for (std::size_t k = 0; k < chosen_.size(); ++k) {
        if (k != 0) {
            text += " + ";
        }
        AppendProduct(text, rows[chosen_[k]], numVars_, names);
    }
}

}  // namespace qmsop
