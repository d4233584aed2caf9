// SPDX-License-Identifier: MIT
#include "cube/care_regions.h"

#include <set>
#include <utility>

#include "base/check.h"
#include "cube/urp.h"

namespace qmsop {

namespace {

class RegionSplitter {
public:
    RegionSplitter(const Cover& primes, const Cover& dc, std::size_t maxColumns,
                   Deadline& deadline)
        : primes(primes), dc(dc), maxColumns(maxColumns), deadline(deadline)
    {
    }

    // Splits `region` (serving `output` alone) among `candidates`, a
    // superset of the primes that meet it; false once over the budget.
    bool Split(std::vector<std::uint64_t>& region, std::uint32_t output,
               const std::vector<std::uint32_t>& candidates)
    {
        if (deadline.Expired()) {
            return false;
        }
        const CubeShape& shape = primes.Shape();
        std::vector<std::uint32_t> meeting;
        for (const std::uint32_t p : candidates) {
            if (Intersects(shape, primes[p], region)) {
                meeting.push_back(p);
            }
        }
        if (!dc.Empty() && CoversCube(dc, region)) {
            return true;
        }
        const std::optional<std::uint32_t> input = SplitInput(region, meeting);
        if (!input) {
            QMSOP_ASSERT(!meeting.empty());
            std::vector<std::uint32_t> key = meeting;
            key.push_back(output);
            if (seen.insert(std::move(key)).second) {
                columns.rows.push_back(std::move(meeting));
                columns.output.push_back(output);
            }
            return columns.rows.size() <= maxColumns;
        }
        for (const unsigned part : {1u, 2u}) {
            SetInputPart(region, *input, part);
            if (!Split(region, output, meeting)) {
                return false;
            }
        }
        SetInputPart(region, *input, 3);
        return true;
    }

    CareColumns columns;

private:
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
    const Cover& dc;
    std::size_t maxColumns;
    Deadline& deadline;
    std::set<std::vector<std::uint32_t>> seen;  // the columns, each with its output last
    std::vector<std::uint32_t> counts;          // scratch of SplitInput
};

}  // namespace

std::optional<CareColumns> CareRegionColumns(const Cover& primes, const Cover& on,
                                             const Cover& dc, std::size_t maxColumns,
                                             Deadline& deadline)
{
    const CubeShape& shape = on.Shape();
    std::vector<std::vector<std::uint32_t>> serving(shape.NumOutputs());
    for (std::uint32_t p = 0; p < primes.Size(); ++p) {
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, primes[p], o)) {
                serving[o].push_back(p);
            }
        }
    }
    RegionSplitter splitter(primes, dc, maxColumns, deadline);
    for (std::size_t c = 0; c < on.Size(); ++c) {
        if (IsEmptyCube(shape, on[c])) {
            continue;
        }
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (!HasOutput(shape, on[c], o)) {
                continue;
            }
            std::vector<std::uint64_t> region(on[c].begin(), on[c].end());
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                region[w] = 0;
            }
            SetOutput(shape, region, o, true);
            if (!splitter.Split(region, o, serving[o])) {
                return std::nullopt;
            }
        }
    }
    return std::move(splitter.columns);
}

}  // namespace qmsop
