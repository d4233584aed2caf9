// SPDX-License-Identifier: MIT
#include "run/improve_pla.h"

#include <optional>
#include <utility>

#include "cube/minimize.h"
#include "cube/urp.h"
#include "run/exact_pla.h"
#include "run/per_output_cover.h"
#include "run/start_bound.h"

namespace qmsop {

ImproveResult ImproveCover(const Cover& on, const Cover& dc, Cover start,
                           const ImproveOptions& options)
{
    ImproveResult result;
    if (options.startBound) {
        Cover care = on;
        care.Append(dc);
        const std::size_t maxOff = kImproveOffCubesPerCube * (care.Size() + start.Size());
        if (const std::optional<Cover> off = ComplementWithin(care, maxOff)) {
            result.bound = IndependentPointsBound(dc, *off, start);
        }
        if (result.bound >= start.Size()) {
            result.cover = std::move(start);
            return result;
        }
    }
    ExactPlaOptions exact;
    exact.timeLimitSeconds = options.timeLimitSeconds;
    exact.workLimit = options.workLimit;
    exact.stop = options.stop;
    exact.maxPrimes = options.maxPrimes;
    exact.maxColumns = options.maxColumns;
    exact.listingUnits = options.listingUnits;
    exact.search.linearProgram = options.linearProgram;
    exact.pointsBound = false;  // only a smaller cover is taken
    // The start's cubes hold the same care points in fewer regions; a start
    // that fails its check (an empty cover where the heuristic failed) leaves ON.
    const bool startAsOn = options.startAsOn && kStartAsOnShare * start.Size() <= on.Size() &&
                           IsCoverWithin(start, on, dc);
    ExactPlaResult found = ExactMultiOutputCover(startAsOn ? start : on, dc, start, exact);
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
