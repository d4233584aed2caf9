// SPDX-License-Identifier: MIT
// The run of a PLA (the default for --input=pla): the file read as cubes
// (never expanded to minterms), every output minimised together with shared
// products, the result checked against the care set and written once.
//
//   ParsePla ──cubes──> PlaRows ──ON, DC──> Minimize ──┐
//                    (few inputs) PerOutputCover ──────┴─ fewer products ──> check ──> writer
//
//   text          one line per output (io/shared_text.h), the shared products named
//   -f pla        one PLA of --pla-type f, fd, fr or fdr (io/shared_pla.h)
//   -f verilog    one module, shared products as wires (io/shared_verilog.h)
//   -f json       one document, each product listed once (io/shared_json.h)
//
// Cost: reading is linear in the file; Minimize's cost (cube/minimize.h), in
// memory O(cubes · (2n + m) bits), never 2^n; the per-output cover only up
// to kPerOutputMaxInputs inputs; writing linear in the cover (fr: one
// complement of ON ∪ DC, at most kMaxWrittenOffCubes cubes).
// Invariants: a cover is written only after it passed the check by tautology
// (ON ⊆ F ∪ DC and F ⊆ ON ∪ DC, each output); it never has more products
// than the per-output cover where that is computed; a refused file writes
// nothing to `out` but JSON's refusal document, and one message line; the
// input and output names and their order are the file's (x0, x1, ... and f,
// or f0, f1, ..., when the file has none).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/diagnostic.h"
#include "cube/plarows.h"
#include "io/shared_cover.h"
#include "run/run.h"

namespace qmsop {

// The most cubes of an off-set written by --pla-type=fr or fdr.
inline constexpr std::size_t kMaxWrittenOffCubes = 100000;

// A cover ready to write, with what the JSON document says about it.
struct MultiOutputAnswer {
    SharedCover shared;
    std::string method = "cube";  // "cube", or "per-output" when that cover won
    std::vector<Diagnostic> warnings;
};

// Reads one PLA file from `in` and writes its multi-output cover to `out` in
// options.format.
RunStatus RunMultiOutput(std::istream& in, std::ostream& out, const RunOptions& options,
                         RunStats& stats);

// Checks `answer` against the care set of `covers` by tautology and writes
// it in options.format; a cover that fails is never written: the run is
// refused with an internal-error message (JSON: a refusal document).
RunStatus WriteCheckedCover(std::ostream& out, const MultiOutputAnswer& answer,
                            const PlaCovers& covers, const RunOptions& options, RunStats& stats);

}  // namespace qmsop
