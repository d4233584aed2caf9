// SPDX-License-Identifier: MIT
#include "io/shared_cover.h"

namespace qmsop {

std::vector<std::size_t> ProductsOf(const SharedCover& shared, std::uint32_t o)
{
    const CubeShape& shape = shared.cover.Shape();
    std::vector<std::size_t> products;
    // The scan runs once over the cover, so positions come out in ascending cover order, the same
    // order in which the JSON writer lists its products.
    for (std::size_t c = 0; c < shared.cover.Size(); ++c) {
        if (HasOutput(shape, shared.cover[c], o)) {
            products.push_back(c);
        }
    }
    return products;
}

void AppendSharedProduct(std::string& text, const SharedCover& shared, std::size_t c,
                         const char* one)
{
    const std::size_t start = text.size();
    const CubeView cube = shared.cover[c];
    for (std::uint32_t i = 0; i < shared.cover.Shape().NumInputs(); ++i) {
        // Part 1 writes the name with a prime, part 2 the name alone, and any other value no
        // literal. For example, parts 2, 1, 3 over a, b, c give "ab'".
        const unsigned part = InputPart(cube, i);
        if (part == 1 || part == 2) {
            text += shared.inputs[i];
            if (part == 1) {
                text += '\'';
            }
        }
    }
    // Nothing was appended, so the product has no literals and `one` stands for it.
    if (text.size() == start) {
        text += one;
    }
}

std::vector<std::size_t> SharedProducts(const SharedCover& shared)
{
    std::vector<std::size_t> products;
    for (std::size_t c = 0; c < shared.cover.Size(); ++c) {
        // A product counts as shared when it serves at least two outputs.
        if (OutputCount(shared.cover.Shape(), shared.cover[c]) >= 2) {
            products.push_back(c);
        }
    }
    return products;
}

}  // namespace qmsop
