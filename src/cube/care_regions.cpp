// SPDX-License-Identifier: MIT
#include "cube/care_regions.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "base/check.h"
#include "cube/urp.h"

namespace qmsop {

namespace {

// A run of indices in RegionSplitter's list stack: [begin, end).
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The regions that CareRegionColumns splits at most, per column allowed.
constexpr std::uint64_t kRegionsPerColumn = 4;
// The regions split between two looks at the deadline (a look reads the clock).
constexpr std::uint64_t kRegionsPerLook = 64;

class RegionSplitter {
public:
    RegionSplitter(const Cover& primes, const Cover& covered, std::size_t maxColumns,
                   Deadline& deadline)
        : primes(primes),
          covered(covered),
          maxColumns(maxColumns),
          deadline(deadline),
          filed(primes.Size()),
          marked(primes.Size(), 0)
    {
    }

    // Keeps `indices` at the bottom of the list stack: a range for Split.
    Range Keep(const std::vector<std::uint32_t>& indices)
    {
        const Range range{lists.size(), lists.size() + indices.size()};
        lists.insert(lists.end(), indices.begin(), indices.end());
        return range;
    }

    // Splits `region` (serving one output) among `candidates`, a superset
    // of the primes that meet it, and `around`, a superset of the cubes of
    // E ∪ DC that meet it (both ranges of the list stack, which each call
    // leaves as it found it); false once over the budget.
    bool Split(std::vector<std::uint64_t>& region, Range candidates, Range around)
    {
        ++regions;
        if ((regions % kRegionsPerLook == 1 && deadline.Expired()) ||
            regions > kRegionsPerColumn * maxColumns) {
            return false;
        }
        const CubeShape& shape = primes.Shape();
        const std::size_t mark = lists.size();
        for (std::size_t k = around.begin; k < around.end; ++k) {
            const std::uint32_t c = lists[k];
            if (Intersects(shape, covered[c], region)) {
                if (Contains(covered[c], region)) {
                    lists.resize(mark);
                    return true;
                }
                lists.push_back(c);
            }
        }
        const Range inside{mark, lists.size()};
        bool allContain = true;
        for (std::size_t k = candidates.begin; k < candidates.end; ++k) {
            const std::uint32_t p = lists[k];
            if (Intersects(shape, primes[p], region)) {
                lists.push_back(p);
                allContain = allContain && Contains(primes[p], region);
            }
        }
        const Range meeting{inside.end, lists.size()};
        if (Dominated(meeting, region, allContain)) {
            lists.resize(mark);
            return true;
        }
        const std::optional<std::uint32_t> input = BinateInput(region, meeting, inside);
        if (input && allContain && CoversCube(Within(inside), region)) {
            lists.resize(mark);
            return true;
        }
        if (!input || allContain) {
            // The primes containing the region, as Dominated listed them:
            // a new column, since no column found lies in it.
            lists.resize(mark);
            QMSOP_ASSERT(!containing.empty());
            File(containing);
            columns.rows.push_back(containing);
            return columns.rows.size() <= maxColumns;
        }
        for (const unsigned part : {1u, 2u}) {
            SetInputPart(region, *input, part);
            if (!Split(region, meeting, inside)) {
                return false;
            }
        }
        SetInputPart(region, *input, 3);
        lists.resize(mark);
        return true;
    }

    CareColumns columns;

private:
    // True when a column found already lies in the primes of `meeting`
    // that contain `region` (all of them when `allContain`): every point
    // of the region outside E ∪ DC is in each of those primes, so each
    // column the region would give contains that one.
    bool Dominated(Range meeting, const std::vector<std::uint64_t>& region, bool allContain)
    {
        containing.clear();
        for (std::size_t k = meeting.begin; k < meeting.end; ++k) {
            if (allContain || Contains(primes[lists[k]], region)) {
                containing.push_back(lists[k]);
            }
        }
        for (const std::uint32_t p : containing) {
            marked[p] = 1;
        }
        bool found = false;
        for (std::size_t i = 0; i < containing.size() && !found; ++i) {
            for (const std::uint32_t j : filed[containing[i]]) {
                const std::vector<std::uint32_t>& column = columns.rows[j];
                if (std::all_of(column.begin(), column.end(),
                                [&](std::uint32_t q) { return marked[q] != 0; })) {
                    found = true;
                    break;
                }
            }
        }
        for (const std::uint32_t p : containing) {
            marked[p] = 0;
        }
        return found;
    }

    // Files the column about to be added under its row with the fewest
    // columns filed.
    void File(const std::vector<std::uint32_t>& column)
    {
        const std::uint32_t row =
            *std::min_element(column.begin(), column.end(), [&](std::uint32_t a, std::uint32_t b) {
                return std::pair(filed[a].size(), a) < std::pair(filed[b].size(), b);
            });
        filed[row].push_back(static_cast<std::uint32_t>(columns.rows.size()));
    }

    // The cubes of E ∪ DC in `range`, as a cover.
    Cover Within(Range range) const
    {
        Cover cover(covered.Shape());
        cover.Reserve(range.end - range.begin);
        for (std::size_t k = range.begin; k < range.end; ++k) {
            cover.Add(covered[lists[k]]);
        }
        return cover;
    }

    // Counts, for each input free in `region`, the cubes that ask 0 and 1
    // there: the bound inputs' bits a word at a time.
    void CountParts(const std::vector<std::uint64_t>& region, CubeView cube)
    {
        const CubeShape& shape = primes.Shape();
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            const std::uint64_t free = region[w] & (region[w] >> 1) & shape.LowBits(w);
            const std::uint64_t low = cube[w] & free;
            const std::uint64_t high = (cube[w] >> 1) & free;
            for (std::uint64_t z = low & ~high; z != 0; z &= z - 1) {
                ++zeros[32 * w + static_cast<std::uint32_t>(std::countr_zero(z)) / 2];
            }
            for (std::uint64_t o = high & ~low; o != 0; o &= o - 1) {
                ++ones[32 * w + static_cast<std::uint32_t>(std::countr_zero(o)) / 2];
            }
        }
    }

    // The free input of `region` on which the cubes of `meeting` (primes)
    // and `inside` (of E ∪ DC) ask both values, the most of each; nullopt
    // when they are unate within the region.
    std::optional<std::uint32_t> BinateInput(const std::vector<std::uint64_t>& region,
                                             Range meeting, Range inside)
    {
        const CubeShape& shape = primes.Shape();
        zeros.assign(shape.NumInputs(), 0);
        ones.assign(shape.NumInputs(), 0);
        for (std::size_t k = meeting.begin; k < meeting.end; ++k) {
            CountParts(region, primes[lists[k]]);
        }
        for (std::size_t k = inside.begin; k < inside.end; ++k) {
            CountParts(region, covered[lists[k]]);
        }
        std::optional<std::uint32_t> best;
        const auto key = [&](std::uint32_t i) {
            return std::pair(std::min(zeros[i], ones[i]), zeros[i] + ones[i]);
        };
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            if (zeros[i] != 0 && ones[i] != 0 && (!best || key(i) > key(*best))) {
                best = i;
            }
        }
        return best;
    }

    const Cover& primes;
    const Cover& covered;  // E ∪ DC
    std::size_t maxColumns;
    Deadline& deadline;
    std::vector<std::uint32_t> lists;  // the stack of the splits' index lists
    std::uint64_t regions = 0;         // the regions split
    std::vector<std::uint32_t> zeros;  // scratch of BinateInput
    std::vector<std::uint32_t> ones;
    std::vector<std::vector<std::uint32_t>> filed;  // per prime: region columns filed under it
    std::vector<std::uint8_t> marked;               // scratch of Dominated: per prime
    std::vector<std::uint32_t> containing;          // Dominated: the primes containing the region
};

// True when the cubes of `all` in the bit set `near` cover the inputs of
// `prime` for output `o`: one of them containing them, else one tautology
// of those serving o, raised outside the prime's inputs, with every output
// set. `part` is scratch.
bool CoversOutput(const Cover& all, const std::vector<std::uint64_t>& near, CubeView prime,
                  Cover& part)
{
    const CubeShape& shape = all.Shape();
    const auto containsInputs = [&](CubeView cube) {
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            if ((prime[w] & ~cube[w]) != 0) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t b = 0; b < near.size(); ++b) {
        for (std::uint64_t bits = near[b]; bits != 0; bits &= bits - 1) {
            if (containsInputs(all[64 * b + static_cast<std::size_t>(std::countr_zero(bits))])) {
                return true;
            }
        }
    }
    std::vector<std::uint64_t> raised(shape.Words());
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        raised[w] = shape.FullWord(w);
    }
    part.Clear();
    for (std::size_t b = 0; b < near.size(); ++b) {
        for (std::uint64_t bits = near[b]; bits != 0; bits &= bits - 1) {
            const CubeView cube = all[64 * b + static_cast<std::size_t>(std::countr_zero(bits))];
            for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
                raised[w] = cube[w] | (~prime[w] & shape.FullWord(w));
            }
            part.Add(raised);
        }
    }
    return Tautology(part);
}

// The primes that some care point needs alone: those that the other primes
// and DC do not cover. Each is tested against the cubes that meet it (the
// others play no part in the tautology), found through bit sets over the
// cubes: those serving one of its outputs, less those that ask the other
// value of one of its literals. Then one tautology of the inputs per output
// of the prime, outputs served by the same cubes tested once (what
// CoversCube does, without copying the cubes twice or hashing the outputs).
// O(k · (literals + outputs) · k/64) for the sets, then the tautologies.
std::vector<bool> RelativelyEssential(const Cover& primes, const Cover& dc, Deadline& deadline)
{
    const CubeShape& shape = primes.Shape();
    Cover all = primes;
    all.Append(dc);
    const std::size_t blocks = (all.Size() + 63) / 64;
    // conflict[2i + v]: the cubes that do not admit the value v of input i.
    std::vector<std::vector<std::uint64_t>> conflict(2 * std::size_t{shape.NumInputs()},
                                                     std::vector<std::uint64_t>(blocks, 0));
    std::vector<std::vector<std::uint64_t>> serving(shape.NumOutputs(),
                                                    std::vector<std::uint64_t>(blocks, 0));
    for (std::uint32_t c = 0; c < all.Size(); ++c) {
        const std::uint64_t bit = std::uint64_t{1} << (c % 64);
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(all[c], i);
            for (const unsigned v : {0u, 1u}) {
                if ((part & (1u << v)) == 0) {
                    conflict[2 * i + v][c / 64] |= bit;
                }
            }
        }
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, all[c], o)) {
                serving[o][c / 64] |= bit;
            }
        }
    }
    std::vector<bool> essential(primes.Size(), false);
    std::vector<std::uint64_t> apart(blocks);
    std::vector<std::vector<std::uint64_t>> tested;  // the cube sets tested for this prime
    std::vector<std::uint64_t> near(blocks);
    Cover part(shape);
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        if (deadline.Expired()) {
            return {};
        }
        std::fill(apart.begin(), apart.end(), 0);
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(primes[p], i);
            if (part == 1 || part == 2) {
                const std::vector<std::uint64_t>& other = conflict[2 * i + (part == 1 ? 0 : 1)];
                for (std::size_t b = 0; b < blocks; ++b) {
                    apart[b] |= other[b];
                }
            }
        }
        apart[p / 64] |= std::uint64_t{1} << (p % 64);
        tested.clear();
        for (std::uint32_t o = 0; o < shape.NumOutputs() && !essential[p]; ++o) {
            if (!HasOutput(shape, primes[p], o)) {
                continue;
            }
            for (std::size_t b = 0; b < blocks; ++b) {
                near[b] = serving[o][b] & ~apart[b];
            }
            if (std::find(tested.begin(), tested.end(), near) != tested.end()) {
                continue;
            }
            essential[p] = !CoversOutput(all, near, primes[p], part);
            tested.push_back(near);
        }
    }
    return essential;
}

// The columns that contain no other column, in their order: a row set that
// meets a column meets every column containing it. Tested smallest first
// against the ones kept, each kept column filed under its rarest row: a
// column is compared only with those filed under one of its rows, each once
// (at worst O(columns · kept · size), far less when rows spread them).
std::vector<std::vector<std::uint32_t>> MinimalColumns(
    std::vector<std::vector<std::uint32_t>> columns, std::size_t numRows)
{
    std::vector<std::size_t> order(columns.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return columns[a].size() < columns[b].size();
    });
    std::vector<std::uint32_t> frequency(numRows, 0);
    for (const std::vector<std::uint32_t>& column : columns) {
        for (const std::uint32_t r : column) {
            ++frequency[r];
        }
    }
    std::vector<bool> inColumn(numRows, false);
    std::vector<std::vector<std::size_t>> filed(numRows);
    std::vector<bool> keep(columns.size(), false);
    for (const std::size_t k : order) {
        for (const std::uint32_t r : columns[k]) {
            inColumn[r] = true;
        }
        const bool dominated =
            std::any_of(columns[k].begin(), columns[k].end(), [&](std::uint32_t r) {
                return std::any_of(filed[r].begin(), filed[r].end(), [&](std::size_t j) {
                    return std::all_of(columns[j].begin(), columns[j].end(),
                                       [&](std::uint32_t q) { return inColumn[q]; });
                });
            });
        for (const std::uint32_t r : columns[k]) {
            inColumn[r] = false;
        }
        if (!dominated && !columns[k].empty()) {
            const std::uint32_t rarest = *std::min_element(
                columns[k].begin(), columns[k].end(), [&](std::uint32_t a, std::uint32_t b) {
                    return std::pair(frequency[a], a) < std::pair(frequency[b], b);
                });
            filed[rarest].push_back(k);
            keep[k] = true;
        }
    }
    std::vector<std::vector<std::uint32_t>> minimal;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (keep[k]) {
            minimal.push_back(std::move(columns[k]));
        }
    }
    return minimal;
}

}  // namespace

std::optional<CareColumns> CareRegionColumns(const Cover& primes, const Cover& on, const Cover& dc,
                                             std::size_t maxColumns, Deadline& deadline)
{
    const CubeShape& shape = primes.Shape();
    // E: the primes that some care point needs alone, each its own column.
    const std::vector<bool> essential = RelativelyEssential(primes, dc, deadline);
    if (deadline.Expired()) {
        return std::nullopt;
    }
    CareColumns result;
    Cover covered = dc;  // E ∪ DC
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        if (essential[p]) {
            result.rows.push_back({p});
            covered.Add(primes[p]);
        }
    }
    // Rp: the primes that cover a point outside E ∪ DC, none alone.
    std::vector<std::vector<std::uint32_t>> serving(shape.NumOutputs());
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        if (essential[p] || CoversCube(covered, primes[p])) {
            continue;
        }
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, primes[p], o)) {
                serving[o].push_back(p);
            }
        }
    }
    std::vector<std::uint32_t> everything(covered.Size());
    std::iota(everything.begin(), everything.end(), 0u);
    RegionSplitter splitter(primes, covered, maxColumns, deadline);
    splitter.columns = std::move(result);
    const Range around = splitter.Keep(everything);
    std::vector<Range> candidates;
    for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
        candidates.push_back(splitter.Keep(serving[o]));
    }
    for (std::size_t c = 0; c < on.Size(); ++c) {
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (!HasOutput(shape, on[c], o) || IsEmptyCube(shape, on[c])) {
                continue;
            }
            std::vector<std::uint64_t> region(on[c].begin(), on[c].end());
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                region[w] = 0;
            }
            SetOutput(shape, region, o, true);
            if (!splitter.Split(region, candidates[o], around)) {
                return std::nullopt;
            }
        }
    }
    CareColumns minimal;
    minimal.rows = MinimalColumns(std::move(splitter.columns.rows), primes.Size());
    return minimal;
}

}  // namespace qmsop
