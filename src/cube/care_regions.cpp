// SPDX-License-Identifier: MIT
#include "cube/care_regions.h"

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
                inside.push_back(c);
            }
        }
        if (!inside.empty() && CoversCube(Within(inside), region)) {
            return true;
        }
        std::vector<std::uint32_t> meeting;
        for (const std::uint32_t p : candidates) {
            if (Intersects(shape, primes[p], region)) {
                meeting.push_back(p);
            }
        }
        const std::optional<std::uint32_t> input = SplitInput(region, meeting);
        if (!input) {
            QMSOP_ASSERT(!meeting.empty());
            if (seen.insert(meeting).second) {
                columns.rows.push_back(std::move(meeting));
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

    // The free input of `region` that most of the primes meeting it without
    // containing it bind; nullopt when they all contain it.
    std::optional<std::uint32_t> SplitInput(const std::vector<std::uint64_t>& region,
                                            const std::vector<std::uint32_t>& meeting)
    {
        const CubeShape& shape = primes.Shape();
        counts.assign(shape.NumInputs(), 0);
        bool any = false;
        for (const std::uint32_t p : meeting) {
            const CubeView prime = primes[p];
            if (Contains(prime, region)) {
                continue;
            }
            any = true;
            for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
                if (InputPart(region, i) == 3 && InputPart(prime, i) != 3) {
                    ++counts[i];
                }
            }
        }
        if (!any) {
            return std::nullopt;
        }
        std::uint32_t best = 0;
        for (std::uint32_t i = 1; i < shape.NumInputs(); ++i) {
            if (counts[i] > counts[best]) {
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
    std::vector<std::uint32_t> counts;          // scratch of SplitInput
};

}  // namespace

std::optional<CareColumns> CareRegionColumns(const Cover& primes, const Cover& on,
                                             const Cover& dc, std::size_t maxColumns,
                                             Deadline& deadline)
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
    return std::move(splitter.columns);
}

}  // namespace qmsop
