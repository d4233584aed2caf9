// SPDX-License-Identifier: MIT
// The Verilog of a multi-output cover: one combinational module, an input
// port per input and an output port per output; each product that serves
// two outputs or more is a wire of its own, written once and used by name.
//
//   module f(input wire a, input wire b, input wire c, output wire f_2, output wire g);
//     wire p1 = a & b;
//     assign f_2 = p1 | c;
//     assign g = p1 | ~c;
//   endmodule
//
// Names follow io/verilog.h (escaped when not a plain identifier, _2, _3,
// ... against an earlier port); the wires are p1, p2, ... in product order,
// renamed the same way past the ports. An output without products is 1'b0,
// a product without literals 1'b1. Cost: linear in the cover.
#pragma once

#include <iosfwd>
#include <string>

#include "io/shared_cover.h"

namespace qmsop {

// Writes `module <module>(...); ... endmodule` for every output of `shared`.
void WriteSharedVerilog(std::ostream& out, const std::string& module, const SharedCover& shared);

}  // namespace qmsop
