// SPDX-License-Identifier: MIT
// Bit counting for the word-parallel loops: the number of set bits of a
// 64-bit word, inline and without a library call on every target.
//
//   BitCount(0b1011) == 3
//
// std::popcount is one instruction where the target has one (ARM64,
// WebAssembly, x86-64 built with -mpopcnt or -march=x86-64-v2 and above);
// on baseline x86-64, GCC calls libgcc's table-driven __popcountdi2 for it,
// which costs a call and eight loads per word. There the count is computed
// in the register by the SWAR sum (pairs, nibbles, bytes, then one multiply
// adds the bytes): 12 operations, no branch, no memory. The build stays
// portable to any x86-64: no instruction past the baseline is assumed.
#pragma once

#include <bit>
#include <cstdint>

namespace qmsop {

// The number of set bits of x. O(1), inline.
constexpr std::uint32_t BitCount(std::uint64_t x)
{
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::uint32_t>((x * 0x0101010101010101ULL) >> 56);
#else
    return static_cast<std::uint32_t>(std::popcount(x));
#endif
}

}  // namespace qmsop
