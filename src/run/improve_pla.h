// SPDX-License-Identifier: MIT
// The improvement phase of a PLA's multi-output cover: the heuristic's
// cover handed as the start to the exact multi-output cover (run/exact_pla.h)
// under a small budget, its result taken only when it is better; on request
// (startBound) skipped when a cheap bound shows that no cover has fewer
// products than the start.
//
//   heuristic cover ── [independent care points (run/start_bound.h) = its products? ──> kept]
//        └──start──> ExactMultiOutputCover(work limit, fewer primes, columns,
//                                          the subgradient bound)
//                         └─ fewer (products, literals)? ──> improved cover
//
// Where the start has at most half of ON's cubes (startAsOn), it stands for
// ON in the listing and the columns: it holds the same care points (ON ⊆
// start ⊆ ON ∪ DC, so start ∪ DC = ON ∪ DC and start outside DC = ON outside
// DC), so the primes are the same and the columns ask the same of a cover,
// found in fewer regions (seq: 337 cubes, not 1,459; its columns in 0.22 s,
// not 0.48 s). Elsewhere it saves little, and the columns' other order
// moves the search's path.
//
// Cost: the OFF-set (at most kImproveOffCubesPerCube per cube of ON, DC and
// the start) and the bound's work units; the start's check where it stands
// for ON (IsCoverWithin: tautologies, cube/urp.h); then the exact cover's
// primes (at most kImproveMaxPrimes), columns (at most kImproveMaxColumns)
// and kImproveWorkLimit search nodes, each step also bounded by the time limit
// and the stop flag. Invariants: the result is never worse than `start` in
// (products, literals); it covers ON within ON ∪ DC when `start` does; under
// the work budgets alone (the time limit not reached) the result is the same
// on every machine, with or without the CLP module.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cover/deadline.h"
#include "cube/pcube.h"

namespace qmsop {

// The improvement's deterministic budget: search nodes, primes, columns.
inline constexpr std::uint64_t kImproveWorkLimit = 100;
inline constexpr std::size_t kImproveMaxPrimes = 8000;
inline constexpr std::size_t kImproveMaxColumns = 200000;
// The primes' listing, in work units (k² / 2 per reduction of k cubes,
// cube/primes.h): above the 4.6·10^8 of the largest benchmark listing that
// ends within kImproveMaxPrimes (seq); the listings that pass them spend up
// to 2.3·10^9 before they do (misex3c), and gain nothing.
inline constexpr std::uint64_t kImproveListingUnits = 600'000'000;
// startAsOn: the start stands for ON when it has at most 1 / kStartAsOnShare
// of ON's cubes.
inline constexpr std::size_t kStartAsOnShare = 2;
// The OFF-set of the start's bound, in cubes per cube of ON, DC and the start.
inline constexpr std::size_t kImproveOffCubesPerCube = 4;

struct ImproveOptions {
    double timeLimitSeconds = 10.0;  // the outer bound; <= 0: none
    const StopFlag* stop = nullptr;  // must outlive the call
    std::uint64_t workLimit = kImproveWorkLimit;
    std::size_t maxPrimes = kImproveMaxPrimes;
    std::size_t maxColumns = kImproveMaxColumns;
    std::uint64_t listingUnits = kImproveListingUnits;
    // Skips the search when the bound reaches the start's products. Off by
    // default: the search also lowers literals at equal products (inc: 137 to
    // 133), and on the benchmark PLAs the skip saves about what the bound costs.
    bool startBound = false;
    // The search's bound: the subgradient one by default, whose result
    // depends on the nodes alone; CLP's LP (when the program has it) finds
    // more at a few times the CPU (misex3: 631 products in 5.6 s, against 634
    // in 1.3 s) and reads the clock (its solves end at the time limit).
    bool linearProgram = false;
    // The listing and the columns read `start`, not `on`, when it has at most
    // 1 / kStartAsOnShare of ON's cubes and checks as a cover of ON within ON ∪ DC:
    // the same primes and columns, found sooner, the columns in another
    // order, so the search's path differs (on the benchmark PLAs misex3 631
    // products, not 634; cps 52 fewer literals, spla 9 more, at equal products).
    bool startAsOn = true;
};

struct ImproveResult {
    Cover cover{CubeShape{}};
    bool improved = false;   // the cover is the search's, not `start`
    std::size_t primes = 0;  // primes listed (0: none, or past the budget)
    std::size_t bound = 0;   // no cover has fewer products (run/start_bound.h; 0: not computed)
};

// The better of `start` (a cover of ON within ON ∪ DC) and the exact
// search's cover from it, in (products, literals).
ImproveResult ImproveCover(const Cover& on, const Cover& dc, Cover start,
                           const ImproveOptions& options);

}  // namespace qmsop
