// SPDX-License-Identifier: MIT
// SharedCover: a multi-output cover as its writers see it, the names of the
// inputs and outputs beside a positional cover (cube/pcube.h) whose output
// part says which outputs each product serves.
//
//   inputs a b c, outputs f g      products 11- 11, --1 10, --0 01
//   f(a,b,c) = ab + c              ab serves f and g: a shared product
//   g(a,b,c) = ab + c'
//
// Cost: each helper is linear in the cover (O(products · W)). Invariant:
// the cover's shape has inputs.size() inputs and outputs.size() outputs; the
// products keep the order the minimiser gave them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cube/pcube.h"

namespace qmsop {

struct SharedCover {
    std::vector<std::string> inputs;   // the first is the most significant bit
    std::vector<std::string> outputs;  // in the file's order
    Cover cover{CubeShape{}};
};

// The products of output `o`, as positions in the cover, in order. O(size).
std::vector<std::size_t> ProductsOf(const SharedCover& shared, std::uint32_t o);

// Appends the product `c` in the result line's form: "ab'" for a·b', "1"
// when it has no literals (`one` is what to write then).
void AppendSharedProduct(std::string& text, const SharedCover& shared, std::size_t c,
                         const char* one = "1");

// The positions of the products that serve two outputs or more, in order.
std::vector<std::size_t> SharedProducts(const SharedCover& shared);

}  // namespace qmsop
