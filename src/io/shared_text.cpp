// SPDX-License-Identifier: MIT
#include "io/shared_text.h"

#include <ostream>
#include <string>

#include "base/textwriter.h"

namespace qmsop {

void WriteSharedText(std::ostream& out, const SharedCover& shared, bool resultOnly)
{
    // The input list, such as "(a,b,c) = ", is built once and appended after every output's name,
    // so each result line reads "f(a,b,c) = ab + c".
    std::string head = "(";
    for (std::size_t i = 0; i < shared.inputs.size(); ++i) {
        if (i != 0) {
            head += ',';
        }
        head += shared.inputs[i];
    }
    head += ") = ";
    TextWriter writer(out);
    std::string& text = writer.Text();
    for (std::uint32_t o = 0; o < shared.outputs.size(); ++o) {
        text += shared.outputs[o];
        text += head;
        const std::vector<std::size_t> products = ProductsOf(shared, o);
        for (std::size_t p = 0; p < products.size(); ++p) {
            if (p != 0) {
                text += " + ";
            }
            AppendSharedProduct(text, shared, products[p]);
        }
        // An output with no products gets the constant 0, so its line never ends with an empty
        // right side.
        if (products.empty()) {
            text += '0';
        }
        writer.EndLine();
    }
    const CubeShape& shape = shared.cover.Shape();
    // With resultOnly the loop runs over an empty vector, so no shared-product lines are written.
    for (const std::size_t c : resultOnly ? std::vector<std::size_t>{} : SharedProducts(shared)) {
        text += "shared product ";
        AppendSharedProduct(text, shared, c);
        text += ':';
        // `between` is one space before the first output listed and ", " after it, giving "shared
        // product ab: f, g".
        const char* between = " ";
        for (std::uint32_t o = 0; o < shared.outputs.size(); ++o) {
            if (HasOutput(shape, shared.cover[c], o)) {
                text += between;
                text += shared.outputs[o];
                between = ", ";
            }
        }
        writer.EndLine();
    }
    // When present, the certificate is always the last line, after every output and shared-product
    // line.
    if (shared.certificate) {
        text += shared.certificate->text;
        writer.EndLine();
    }
}

}  // namespace qmsop
