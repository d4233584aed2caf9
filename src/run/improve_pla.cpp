// SPDX-License-Identifier: MIT
#include "run/improve_pla.h"

#include <utility>

#include "run/exact_pla.h"
#include "run/per_output_cover.h"

namespace qmsop {

ImproveResult ImproveCover(const Cover& on, const Cover& dc, Cover start,
                           const ImproveOptions& options)
{
    ExactPlaOptions exact;
    exact.timeLimitSeconds = options.timeLimitSeconds;
    exact.workLimit = options.workLimit;
    exact.stop = options.stop;
    exact.maxPrimes = options.maxPrimes;
    exact.maxColumns = options.maxColumns;
    ExactPlaResult found = ExactMultiOutputCover(on, dc, start, exact);
    ImproveResult result;
    result.primes = found.primes;
    const auto cost = [](const Cover& c) { return std::pair(c.Size(), LiteralsOf(c)); };
    if (found.cover.Shape() == start.Shape() && cost(found.cover) < cost(start)) {
        result.cover = std::move(found.cover);
        result.improved = true;
    } else {
        result.cover = std::move(start);
    }
    return result;
}

}  // namespace qmsop
