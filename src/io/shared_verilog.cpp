// SPDX-License-Identifier: MIT
#include "io/shared_verilog.h"

#include <ostream>
#include <vector>

#include "base/textwriter.h"
#include "io/verilog.h"

namespace qmsop {

namespace {

// The product `c` over the port names: "a & ~b", or 1'b1 without literals.
std::string Product(const SharedCover& shared, std::size_t c, const std::vector<std::string>& ports)
{
    // Only input parts 1 and 2 give a literal: part 1 is the port with '~' and part 2 the plain
    // port. Every other part is skipped, so a cube with neither gives "1'b1".
    std::string text;
    const CubeView cube = shared.cover[c];
    for (std::uint32_t i = 0; i < shared.cover.Shape().NumInputs(); ++i) {
        const unsigned part = InputPart(cube, i);
        if (part != 1 && part != 2) {
            continue;
        }
        if (!text.empty()) {
            text += " & ";
        }
        if (part == 1) {
            text += '~';
        }
        text += ports[i];
    }
    return text.empty() ? "1'b1" : text;
}

}  // namespace

void WriteSharedVerilog(std::ostream& out, const std::string& module, const SharedCover& shared)
{
    // The wire names p1, p2, ... are put after the output names so that VerilogPortNames renames
    // them against every port. `names` is then laid out as inputs, outputs, wires, and the wire
    // for shared product w sits at numInputs + numOutputs + w.
    const std::vector<std::size_t> wires = SharedProducts(shared);
    std::vector<std::string> later = shared.outputs;
    for (std::size_t w = 0; w < wires.size(); ++w) {
        later.push_back(std::string(1, 'p').append(std::to_string(w + 1)));
    }
    const std::vector<std::string> names = VerilogPortNames(shared.inputs, later);
    const std::size_t numInputs = shared.inputs.size();
    const std::size_t numOutputs = shared.outputs.size();
    // The name of each product that is a wire, by position.
    std::vector<std::string> wireOf(shared.cover.Size());
    for (std::size_t w = 0; w < wires.size(); ++w) {
        // wireOf is indexed by the cube's position in the cover. An empty entry means the product
        // is written inline wherever it is used.
        wireOf[wires[w]] = names[numInputs + numOutputs + w];
    }
    TextWriter writer(out);
    std::string& text = writer.Text();
    text += "module " + module + "(";
    // The module header lists only input and output ports; the wires are declared in the body.
    for (std::size_t p = 0; p < numInputs + numOutputs; ++p) {
        text += p != 0 ? ", " : "";
        text += p < numInputs ? "input wire " : "output wire ";
        text += names[p];
    }
    text += ");";
    writer.EndLine();
    for (const std::size_t c : wires) {
        text += "  wire " + wireOf[c] + " = " + Product(shared, c, names) + ";";
        writer.EndLine();
    }
    for (std::uint32_t o = 0; o < numOutputs; ++o) {
        const std::vector<std::size_t> products = ProductsOf(shared, o);
        text += "  assign " + names[numInputs + o] + " = ";
        for (std::size_t p = 0; p < products.size(); ++p) {
            const std::size_t c = products[p];
            text += p != 0 ? " | " : "";
            // A shared product is used by its wire name, so its literals are written only once, in
            // its wire line.
            if (!wireOf[c].empty()) {
                text += wireOf[c];
                continue;
            }
            // Parentheses go only around a product of two literals or more that is ORed with other
            // products, as in "(a & ~b) | c". A lone product or a single literal is written bare.
            const bool group =
                products.size() > 1 && InputLiterals(shared.cover.Shape(), shared.cover[c]) > 1;
            text += group ? "(" : "";
            text += Product(shared, c, names);
            text += group ? ")" : "";
        }
        // An output with no products is assigned the constant 1'b0.
        if (products.empty()) {
            text += "1'b0";
        }
        text += ";";
        writer.EndLine();
    }
    text += "endmodule";
    writer.EndLine();
}

}  // namespace qmsop
