// SPDX-License-Identifier: MIT
// The improvement phase of a PLA's multi-output cover: the heuristic's
// cover handed as the start to the exact multi-output cover (run/exact_pla.h)
// under a small budget, its result taken only when it is better.
//
//   heuristic cover ──start──> ExactMultiOutputCover(work limit, fewer primes, columns)
//                                   └─ fewer (products, literals)? ──> improved cover
//
// Cost: the exact cover's primes (at most kImproveMaxPrimes), columns (at
// most kImproveMaxColumns) and kImproveWorkLimit search nodes, each step
// also bounded by the time limit and the stop flag. Invariants: the result
// is never worse than `start` in (products, literals); it covers ON within
// ON ∪ DC when `start` does; under the node budget alone (the time limit not
// reached) the result is the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cover/deadline.h"
#include "cube/pcube.h"

namespace qmsop {

// The improvement's deterministic budget: search nodes, primes, columns.
inline constexpr std::uint64_t kImproveWorkLimit = 500;
inline constexpr std::size_t kImproveMaxPrimes = 8000;
inline constexpr std::size_t kImproveMaxColumns = 200000;

struct ImproveOptions {
    double timeLimitSeconds = 10.0;  // the outer bound; <= 0: none
    const StopFlag* stop = nullptr;  // must outlive the call
    std::uint64_t workLimit = kImproveWorkLimit;
    std::size_t maxPrimes = kImproveMaxPrimes;
    std::size_t maxColumns = kImproveMaxColumns;
};

struct ImproveResult {
    Cover cover{CubeShape{}};
    bool improved = false;  // the cover is the search's, not `start`
    std::size_t primes = 0;
};

// The better of `start` (a cover of ON within ON ∪ DC) and the exact
// search's cover from it, in (products, literals).
ImproveResult ImproveCover(const Cover& on, const Cover& dc, Cover start,
                           const ImproveOptions& options);

}  // namespace qmsop
