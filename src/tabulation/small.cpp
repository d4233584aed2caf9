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

// The ones of each number below 2^kSmallMaxVars (std::popcount may be a call).
constexpr std::array<std::uint8_t, kMasks> MakeOnes()
{
    std::array<std::uint8_t, kMasks> ones{};
    for (std::uint32_t m = 1; m < kMasks; ++m) {
        ones[m] = static_cast<std::uint8_t>(ones[m >> 1] + (m & 1u));
    }
    return ones;
}

constexpr std::array<std::uint8_t, kMasks> kOnes = MakeOnes();

// Within a word of 64 points, the points whose bit t (t < 6) is 0.
constexpr std::array<std::uint64_t, 6> kBitClear = {0x5555555555555555ULL, 0x3333333333333333ULL,
                                                    0x0F0F0F0F0F0F0F0FULL, 0x00FF00FF00FF00FFULL,
                                                    0x0000FFFF0000FFFFULL, 0x00000000FFFFFFFFULL};

// Within a word, the points with no bit of `low` (a mask of the variables
// 0 to 5).
constexpr std::array<std::uint64_t, 64> MakeClearOf()
{
    std::array<std::uint64_t, 64> clear{};
    for (std::uint32_t low = 0; low < 64; ++low) {
        clear[low] = ~std::uint64_t{0};
        for (std::uint32_t t = 0; t < 6; ++t) {
            clear[low] &= (low >> t & 1u) != 0 ? kBitClear[t] : ~std::uint64_t{0};
        }
    }
    return clear;
}

constexpr std::array<std::uint64_t, 64> kClearOf = MakeClearOf();

// A prime cube with its place in the tabulation's numbering, as one sortable
// word: column (size of the mask), group (ones of the value), value, the
// mask's rank, then the mask itself.
constexpr std::uint32_t kFieldBits = 16;
static_assert(kSmallMaxVars <= kFieldBits - 4);

std::uint64_t PrimeKey(std::uint32_t value, std::uint32_t mask)
{
    const std::uint64_t size = kOnes[mask];
    const std::uint64_t ones = kOnes[value];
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
    if (listed.size() < points) {
        for (auto* perPoint : {&listed, &weight, &rowsOf, &candidateStart, &uncovered}) {
            perPoint->resize(points);
        }
        joinedOf.resize(points);
    }
    on = {};
    std::fill_n(listed.begin(), points, 0);
    std::fill_n(weight.begin(), points, 0);
    std::fill_n(rowsOf.begin(), points, 0);
    distinct.clear();
    for (const std::uint32_t m : func.minterms) {
        if (m >= points) {
            return false;
        }
        if (weight[m]++ == 0) {
            distinct.push_back(m);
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
        // The keys of one size sort among themselves: they follow those of
        // the smaller sizes.
        const auto sizeStart = static_cast<std::ptrdiff_t>(keys.size());
        if (numWords == 1) {
            SplitLevel<1>();
        } else if (numWords == 2) {
            SplitLevel<2>();
        } else {
            SplitLevel<kWords>();
        }
        std::sort(keys.begin() + sizeStart, keys.end());
        std::swap(level, nextLevel);
    }
    for (const std::uint64_t key : keys) {
        const SmallCube cube = CubeOfKey(key);
        // A number listed more than once stands in the first column once
        // per listing; alone, each copy is a prime implicant.
        const std::uint32_t copies = cube.mask == 0 ? listed[cube.value] : 1;
        if (copies == 1) {
            rows.push_back(cube);
        } else {
            rows.insert(rows.end(), copies, cube);
        }
        ForEachPoint(cube, [&](std::uint32_t p) { rowsOf[p] += copies; });
    }
    // The candidate rows of each point, ascending: the rows are placed at
    // the start of their points' lists, which moves each start to the next
    // point's.
    const std::uint32_t points = 1u << numVars_;
    std::uint32_t total = 0;
    for (std::uint32_t p = 0; p < points; ++p) {
        candidateStart[p] = total;
        total += rowsOf[p];
    }
    candidates.resize(total);
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        ForEachPoint(rows[r], [&](std::uint32_t p) { candidates[candidateStart[p]++] = r; });
    }
}

template <std::uint32_t kUsed>
void SmallMinimiser::SplitLevel()
{
    // The wider masks, each from the mask without its highest variable.
    nextLevel.clear();
    for (const MaskSet& set : level) {
        const std::uint32_t mask = set.mask;
        const Bits& points = set.points;
        const std::uint32_t above =
            mask == 0 ? 0 : static_cast<std::uint32_t>(std::bit_width(mask));
        for (std::uint32_t t = above; t < numVars_; ++t) {
            std::array<std::uint64_t, kUsed> wider{};
            std::uint64_t any = 0;
            if (t < 6) {
                const std::uint64_t clear = kBitClear[t];
                const std::uint32_t shift = 1u << t;
                for (std::uint32_t w = 0; w < kUsed; ++w) {
                    const std::uint64_t x = points[w];
                    wider[w] = x & (((x & clear) << shift) | ((x >> shift) & clear));
                    any |= wider[w];
                }
            } else {
                const std::uint32_t across = 1u << (t - 6);
                for (std::uint32_t w = 0; w < kUsed; ++w) {
                    wider[w] = points[w] & points[w ^ across];
                    any |= wider[w];
                }
            }
            if (any != 0) {
                MaskSet& next = nextLevel.emplace_back();
                next.mask = mask | (1u << t);
                std::copy(wider.begin(), wider.end(), next.points.begin());
            }
        }
    }
    // A point of a mask's cube joins a neighbour across a free variable t
    // when it lies in the cube of the mask with t: the union of the wider
    // masks' sets, each given to every mask one variable narrower.
    for (const MaskSet& set : level) {
        std::fill_n(joinedOf[set.mask].begin(), kUsed, 0);
    }
    for (const MaskSet& set : nextLevel) {
        for (std::uint32_t rest = set.mask; rest != 0; rest &= rest - 1) {
            Bits& joined = joinedOf[set.mask ^ (rest & (0u - rest))];
            for (std::uint32_t w = 0; w < kUsed; ++w) {
                joined[w] |= set.points[w];
            }
        }
    }
    // The points of each prime cube that stand for it: no bit of the mask.
    for (const MaskSet& set : level) {
        const std::uint32_t mask = set.mask;
        const std::uint64_t clear = kClearOf[mask & 63u];
        const Bits& joined = joinedOf[mask];
        for (std::uint32_t w = 0; w < kUsed; ++w) {
            if (((w << 6) & mask) != 0) {
                continue;
            }
            for (std::uint64_t first = set.points[w] & ~joined[w] & clear; first != 0;
                 first &= first - 1) {
                const std::uint32_t value =
                    w * 64 + static_cast<std::uint32_t>(std::countr_zero(first));
                keys.push_back(PrimeKey(value, mask));
            }
        }
    }
}

void SmallMinimiser::SelectCover(const BooleanFunction& func)
{
    // The minterm numbers by candidate count, then by first position: a
    // counting sort of the numbers in order of first position.
    std::uint32_t most = 0;
    for (const std::uint32_t m : distinct) {
        most = std::max(most, rowsOf[m]);
    }
    countStart.assign(std::size_t{most} + 2, 0);
    for (const std::uint32_t m : distinct) {
        ++countStart[rowsOf[m] + 1];
    }
    for (std::uint32_t k = 1; k <= most; ++k) {
        countStart[k + 1] += countStart[k];
    }
    order.resize(distinct.size());
    for (const std::uint32_t m : distinct) {
        order[countStart[rowsOf[m]]++] = m;
    }
    std::copy_n(weight.begin(), std::size_t{1} << numVars_, uncovered.begin());
    std::uint64_t left = func.minterms.size();
    for (const std::uint32_t point : order) {
        if (uncovered[point] == 0) {
            continue;
        }
        const std::uint32_t row = BestRow(point);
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

std::uint32_t SmallMinimiser::BestRow(std::uint32_t point) const
{
    // After FindPrimeImplicants, candidateStart[p] is where p's list ends.
    const std::uint32_t end = candidateStart[point];
    const std::uint32_t begin = end - rowsOf[point];
    std::uint32_t winner = candidates[end - 1];
    if (end - begin == 1) {
        return winner;
    }
    std::uint64_t best = 0;
    for (std::uint32_t k = end; k-- > begin;) {
        const std::uint32_t r = candidates[k];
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
    // Room for the longest products, written in place, then cut to size.
    std::size_t longest = 3;  // " + "
    for (std::uint32_t v = 0; v < numVars_; ++v) {
        longest += names[v].size() + 1;
    }
    const std::size_t from = text.size();
    text.resize(from + longest * chosen_.size());
    char* at = text.data() + from;
    for (std::size_t k = 0; k < chosen_.size(); ++k) {
        if (k != 0) {
            at = std::copy_n(" + ", 3, at);
        }
        const SmallCube cube = rows[chosen_[k]];
        for (std::uint32_t v = 0; v < numVars_; ++v) {
            const std::uint32_t bit = 1u << (numVars_ - 1 - v);
            if ((cube.mask & bit) != 0) {
                continue;
            }
            const std::string& name = names[v];
            if (name.size() == 1) {
                *at++ = name[0];
            } else {
                at = std::copy(name.begin(), name.end(), at);
            }
            if ((cube.value & bit) == 0) {
                *at++ = '\'';
            }
        }
    }
    text.resize(static_cast<std::size_t>(at - text.data()));
}

}  // namespace qmsop
