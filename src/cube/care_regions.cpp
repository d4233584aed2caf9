// SPDX-License-Identifier: MIT
#include "cube/care_regions.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <utility>

#include "base/check.h"
#include "cube/urp.h"

namespace qmsop {

namespace {

class RegionSplitter {
public:
    RegionSplitter(const Cover& primes, const Cover& covered, std::size_t maxColumns,
                   Deadline& deadline)
        : primes(primes), covered(covered), maxColumns(maxColumns), deadline(deadline)
    {
    }

    // Splits `region` (serving one output) among `candidates`, a superset
    // of the primes that meet it, and `around`, a superset of the cubes of
    // E ∪ DC that meet it; false once over the budget.
    bool Split(std::vector<std::uint64_t>& region, const std::vector<std::uint32_t>& candidates,
               const std::vector<std::uint32_t>& around)
    {
        if (deadline.Expired()) {
            return false;
        }
        if (!visited.insert(region).second) {
            return true;  // split already, from an earlier ON cube
        }
        if (visited.size() > 2 * maxColumns) {
            return false;
        }
        const CubeShape& shape = primes.Shape();
        std::vector<std::uint32_t> inside;
        for (const std::uint32_t c : around) {
            if (Intersects(shape, covered[c], region)) {
                if (Contains(covered[c], region)) {
                    return true;
                }
                inside.push_back(c);
            }
        }
        std::vector<std::uint32_t> meeting;
        std::vector<std::uint32_t> containing;
        for (const std::uint32_t p : candidates) {
            if (Intersects(shape, primes[p], region)) {
                meeting.push_back(p);
                if (Contains(primes[p], region)) {
                    containing.push_back(p);
                }
            }
        }
        const std::optional<std::uint32_t> input = BinateInput(region, meeting, inside);
        if (input && containing.size() == meeting.size() && CoversCube(Within(inside), region)) {
            return true;
        }
        if (!input || containing.size() == meeting.size()) {
            QMSOP_ASSERT(!containing.empty());
            if (seen.insert(containing).second) {
                columns.rows.push_back(std::move(containing));
            }
            return columns.rows.size() <= maxColumns;
        }
        for (const unsigned part : {1u, 2u}) {
            SetInputPart(region, *input, part);
            if (!Split(region, meeting, inside)) {
                return false;
            }
        }
        SetInputPart(region, *input, 3);
        return true;
    }

    CareColumns columns;

private:
    // The cubes of E ∪ DC at `indices`, as a cover.
    Cover Within(const std::vector<std::uint32_t>& indices) const
    {
        Cover cover(covered.Shape());
        cover.Reserve(indices.size());
        for (const std::uint32_t c : indices) {
            cover.Add(covered[c]);
        }
        return cover;
    }

    // The free input of `region` on which the cubes of `meeting` (primes)
    // and `inside` (of E ∪ DC) ask both values, the most of each; nullopt
    // when they are unate within the region.
    std::optional<std::uint32_t> BinateInput(const std::vector<std::uint64_t>& region,
                                             const std::vector<std::uint32_t>& meeting,
                                             const std::vector<std::uint32_t>& inside)
    {
        const CubeShape& shape = primes.Shape();
        zeros.assign(shape.NumInputs(), 0);
        ones.assign(shape.NumInputs(), 0);
        const auto count = [&](CubeView cube) {
            for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
                const unsigned part = InputPart(cube, i);
                zeros[i] += part == 1 ? 1 : 0;
                ones[i] += part == 2 ? 1 : 0;
            }
        };
        for (const std::uint32_t p : meeting) {
            count(primes[p]);
        }
        for (const std::uint32_t c : inside) {
            count(covered[c]);
        }
        std::optional<std::uint32_t> best;
        const auto key = [&](std::uint32_t i) {
            return std::pair(std::min(zeros[i], ones[i]), zeros[i] + ones[i]);
        };
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            if (InputPart(region, i) == 3 && zeros[i] != 0 && ones[i] != 0 &&
                (!best || key(i) > key(*best))) {
                best = i;
            }
        }
        return best;
    }

    const Cover& primes;
    const Cover& covered;  // E ∪ DC
    std::size_t maxColumns;
    Deadline& deadline;
    std::set<std::vector<std::uint32_t>> seen;     // the region columns
    std::set<std::vector<std::uint64_t>> visited;  // the regions split
    std::vector<std::uint32_t> zeros;              // scratch of BinateInput
    std::vector<std::uint32_t> ones;
};

// The columns that contain no other column, in their order: a row set that
// meets a column meets every column containing it. Tested smallest first
// against the ones kept, through a bitset of the column's rows:
// O(columns · kept · size).
std::vector<std::vector<std::uint32_t>> MinimalColumns(
    std::vector<std::vector<std::uint32_t>> columns, std::size_t numRows)
{
    std::vector<std::size_t> order(columns.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return columns[a].size() < columns[b].size();
    });
    std::vector<bool> inColumn(numRows, false);
    std::vector<std::size_t> kept;
    std::vector<bool> keep(columns.size(), false);
    for (const std::size_t k : order) {
        for (const std::uint32_t r : columns[k]) {
            inColumn[r] = true;
        }
        const bool dominated = std::any_of(kept.begin(), kept.end(), [&](std::size_t j) {
            return std::all_of(columns[j].begin(), columns[j].end(),
                               [&](std::uint32_t r) { return inColumn[r]; });
        });
        for (const std::uint32_t r : columns[k]) {
            inColumn[r] = false;
        }
        if (!dominated) {
            kept.push_back(k);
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
    Cover all = primes;
    all.Append(dc);
    std::vector<bool> skip(all.Size(), false);
    std::vector<bool> essential(primes.Size(), false);
    CareColumns result;
    Cover covered = dc;  // E ∪ DC
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        if (deadline.Expired()) {
            return std::nullopt;
        }
        skip[p] = true;
        essential[p] = !CoversCube(all, primes[p], skip);
        skip[p] = false;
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
            if (!splitter.Split(region, serving[o], everything)) {
                return std::nullopt;
            }
        }
    }
    CareColumns minimal;
    minimal.rows = MinimalColumns(std::move(splitter.columns.rows), primes.Size());
    return minimal;
}

}  // namespace qmsop
