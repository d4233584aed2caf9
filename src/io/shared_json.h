// SPDX-License-Identifier: MIT
// The JSON document of a multi-output cover (and of one function minimised
// by the cube heuristic): every product listed once with the outputs it
// serves, each output with its products and result line, on one line ended
// by '\n'. Its shape is the "cover" document of man/qmsop-trace.schema.json:
//
//   {"qmsop":"1.1.0","input":{"name":"two.pla","line":1},
//    "options":{"cover":"multi-output"},"method":"cube","accepted":true,
//    "refusal":null,"warnings":[],"inputs":["a","b","c"],
//    "outputs":[{"name":"f","products":[0,1],"text":"f(a,b,c) = ab + c"},...],
//    "products":[{"cube":"11-","text":"ab","literals":2,"outputs":[0,1]},...],
//    "count":{"products":3,"literals":4},"verified":true}
//
// With --exact a "certificate" follows "count": {"products":3,"literals":4,
// "lowerBound":3,"proven":true,"timeLimitReached":false,"budget":null,
// "text":"minimum: 3 products, 4 literals (proven)"}.
// A product's "outputs" are indices into "outputs"; an output's "products"
// indices into "products". A refused input writes accepted false, its
// refusal and empty lists. Strings are written as valid UTF-8. Memory: the
// document is built in one buffer; time linear in the cover.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>

#include "base/diagnostic.h"
#include "io/function.h"
#include "io/shared_cover.h"

namespace qmsop {

// The run's facts beside the cover.
struct SharedJsonContext {
    std::string inputName = "standard input";
    std::uint64_t line = 1;              // where the input began
    std::string cover = "multi-output";  // "multi-output" or "cube" (one function)
    std::string method = "cube";         // "cube" or "per-output", what made the cover
    std::optional<ReadResult> refusal;   // then the cover is not written
    std::string refusalMessage;          // the line on standard error, without "qmsop: "
    std::span<const Diagnostic> warnings;
    bool verified = false;  // checked against the care set before writing
};

// Writes the document of `shared` (ignored when the context has a refusal).
void WriteSharedJson(std::ostream& out, const SharedCover& shared,
                     const SharedJsonContext& context);

}  // namespace qmsop
