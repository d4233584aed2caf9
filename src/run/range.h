// SPDX-License-Identifier: MIT
// WithinRange: a function's numbers brought within its variables' range, as
// the exact cover reads them.
//
//   f(a,b) = m(1,6)   ->   f(a,b) = m(1,2)   (6 names the point 2 = 0b10)
//
// Cost: O(1) when every number is in range (the usual case), otherwise one
// copy of the function. Invariant: the tabulation of the default run groups
// and writes each number by its lowest n bits, so the result names the same
// points either way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "io/function.h"

namespace qmsop {

// The function with every number at or above 2^n replaced by its lowest n
// bits; the function itself when every number is below 2^n (or n >= 32).
inline BooleanFunction WithinRange(const BooleanFunction& func)
{
    if (func.numVars() >= 32) {
        return func;
    }
    const std::uint32_t mask = (std::uint32_t{1} << func.numVars()) - 1;
    const auto outside = [mask](std::uint32_t v) { return (v & ~mask) != 0; };
    if (std::none_of(func.minterms.begin(), func.minterms.end(), outside) &&
        std::none_of(func.dontCares.begin(), func.dontCares.end(), outside)) {
        return func;
    }
    BooleanFunction within = func;
    for (std::uint32_t& v : within.minterms) {
        v &= mask;
    }
    for (std::uint32_t& v : within.dontCares) {
        v &= mask;
    }
    return within;
}

}  // namespace qmsop
