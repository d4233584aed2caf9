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
#include <optional>
#include <string>
#include <vector>

#include "cube/pcube.h"

namespace qmsop {

// What the exact cover (--exact) proved about the cover, written after it:
// a text line, a "# " comment before a PLA's .e, a JSON "certificate".
struct SharedCertificate {
    std::uint64_t products = 0;
    std::uint64_t literals = 0;
    std::uint64_t lowerBound = 0;  // no cover has fewer products
    bool proven = false;
    bool timeLimitReached = false;  // a budget ended the search (see `budget`)
    // What ended it: "time", "work", "interrupt", "primes", "columns"; empty
    // when nothing did.
    std::string budget;
    std::string text;  // "minimum: 9 products, 31 literals (proven)"
};

struct SharedCover {
    std::vector<std::string> inputs;   // the first is the most significant bit
    std::vector<std::string> outputs;  // in the file's order
    Cover cover{CubeShape{}};
    std::optional<SharedCertificate> certificate;  // with --exact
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
