// SPDX-License-Identifier: MIT
#include "cube/input_urp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/bits.h"
#include "base/check.h"

namespace qmsop {

namespace {

// The two-bit mask of every input whose two bits in x are both 0.
std::uint64_t EmptyInputs(std::uint64_t x, std::uint64_t lowBits)
{
    return ~(x | (x >> 1)) & lowBits;
}

// The low bit of every input that is not free in x (one value, or none).
std::uint64_t BoundInputs(std::uint64_t x, std::uint64_t lowBits)
{
    return (x ^ (x >> 1)) & lowBits;
}

void SetPart(std::uint64_t* cube, std::uint32_t input, unsigned part)
{
    const unsigned shift = 2 * (input % 32);
    std::uint64_t& word = cube[input / 32];
    word = (word & ~(std::uint64_t{3} << shift)) | (std::uint64_t{part & 3u} << shift);
}

unsigned PartOf(const std::uint64_t* cube, std::uint32_t input)
{
    return static_cast<unsigned>((cube[input / 32] >> (2 * (input % 32))) & 3u);
}

// The double of these bits (std::bit_cast, which the web build's C++
// library lacks).
double DoubleOfBits(std::uint64_t bits)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// 2^-literals, the share of the input space's points that a cube of that
// many literals holds: built from its exponent bits while it is a normal
// double.
double ShareOfPoints(std::uint32_t literals)
{
    constexpr std::uint32_t kBias = 1023;
    constexpr unsigned kMantissaBits = 52;
    return literals < kBias ? DoubleOfBits(std::uint64_t{kBias - literals} << kMantissaBits)
                            : std::ldexp(1.0, -static_cast<int>(literals));
}

// The table of input j < 6 within each 64-bit word of a points table: bit
// p of the word set when bit j of p is. Inputs 6 and 7 pick the word: input
// 6 + j takes bit j of the word's place.
constexpr std::array<std::uint64_t, 6> kTableVariable = {
    0xAAAAAAAAAAAAAAAAULL, 0xCCCCCCCCCCCCCCCCULL, 0xF0F0F0F0F0F0F0F0ULL,
    0xFF00FF00FF00FF00ULL, 0xFFFF0000FFFF0000ULL, 0xFFFFFFFF00000000ULL};

// The points of input j's values (bit 0: value 0, bit 1: value 1) in word w
// of a points table: every point, none, or those where j takes a value.
std::uint64_t ValuePoints(std::uint32_t j, std::size_t w, unsigned values)
{
    if (j >= kTableVariable.size()) {
        const bool one = ((w >> (j - kTableVariable.size())) & 1u) != 0;
        return (values & (one ? 2u : 1u)) != 0 ? ~std::uint64_t{0} : 0;
    }
    return ((values & 1u) != 0 ? ~kTableVariable[j] : 0) |
           ((values & 2u) != 0 ? kTableVariable[j] : 0);
}

}  // namespace

InputUrp::InputUrp(const CubeShape& shape)
    : shape_(shape),
      inputWords_(shape.InputWords()),
      masks_(3 * std::size_t{shape.InputWords()}),
      full_(shape.InputWords()),
      low_(shape.InputWords())
{
    for (std::uint32_t w = 0; w < inputWords_; ++w) {
        full_[w] = shape.FullWord(w);
        low_[w] = shape.LowBits(w);
    }
}

void InputUrp::Reserve(std::size_t words)
{
    if (words_.size() < words) {
        words_.resize(std::max(words, 2 * words_.size()));
    }
}

bool InputUrp::Tautology()
{
    return TautologyAt(0, size_);
}

bool InputUrp::SupercubeOfComplement(std::span<std::uint64_t> out)
{
    QMSOP_ASSERT(out.size() >= inputWords_);
    const std::size_t at = size_ * inputWords_;
    Reserve(at + inputWords_);
    if (!SupercubeAt(0, size_, at, at + inputWords_)) {
        return false;
    }
    std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(at), inputWords_, out.begin());
    return true;
}

std::uint32_t InputUrp::SplitInput(std::size_t begin, std::size_t size, double* points)
{
    // The counts in bit planes: bit k of every count of input word w in
    // plane k of the word; at an input's low bit the cubes not free in it,
    // at its high bit those where it is 0. A cube adds one to each of a
    // word's counts at once, by a carry chain (two steps a word on average).
    const auto planes = static_cast<std::uint32_t>(std::bit_width(size));
    planes_.assign(std::size_t{inputWords_} * planes, 0);
    std::uint64_t* const zeroAny = masks_.data();  // low bits: 0 in some cube
    std::uint64_t* const oneAny = zeroAny + inputWords_;
    std::fill(zeroAny, oneAny + inputWords_, 0);
    const std::uint64_t* cube = words_.data() + begin;
    for (std::size_t i = 0; i < size; ++i, cube += inputWords_) {
        std::uint32_t literals = 0;
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            const std::uint64_t x = cube[w];
            const std::uint64_t bound = BoundInputs(x, low_[w]);
            const std::uint64_t zero = x & bound;
            zeroAny[w] |= zero;
            oneAny[w] |= bound & ~x;
            if (points != nullptr) {
                literals += BitCount(bound);
            }
            std::uint64_t carry = bound | (zero << 1);
            for (std::uint64_t* plane = planes_.data() + std::size_t{w} * planes; carry != 0;
                 ++plane) {
                const std::uint64_t next = *plane & carry;
                *plane ^= carry;
                carry = next;
            }
        }
        if (points != nullptr) {
            *points += ShareOfPoints(literals);
        }
    }
    // The binate inputs if there are any, else every bound one; among them
    // the most cubes not free, then the most balanced, then the first. The
    // largest count of a word's candidates is found on the planes, top down.
    bool anyBinate = false;
    for (std::uint32_t w = 0; w < inputWords_; ++w) {
        anyBinate = anyBinate || (zeroAny[w] & oneAny[w]) != 0;
    }
    std::uint32_t total = 0;
    for (std::uint32_t w = 0; w < inputWords_; ++w) {
        std::uint64_t* const candidates = zeroAny + w;
        *candidates = anyBinate ? zeroAny[w] & oneAny[w] : zeroAny[w] | oneAny[w];
        if (*candidates == 0) {
            continue;
        }
        const std::uint64_t* const plane = planes_.data() + std::size_t{w} * planes;
        std::uint32_t most = 0;
        for (std::uint32_t k = planes; k-- > 0;) {
            const std::uint64_t with = *candidates & plane[k];
            if (with != 0) {
                *candidates = with;
                most |= std::uint32_t{1} << k;
            }
        }
        oneAny[w] = most;
        total = std::max(total, most);
    }
    std::uint32_t best = 0;
    std::uint32_t bestBalance = 0;
    bool found = false;
    for (std::uint32_t w = 0; w < inputWords_; ++w) {
        if (zeroAny[w] == 0 || oneAny[w] != total) {
            continue;
        }
        const std::uint64_t* const plane = planes_.data() + std::size_t{w} * planes;
        for (std::uint64_t b = zeroAny[w]; b != 0; b &= b - 1) {
            const auto low = static_cast<std::uint32_t>(std::countr_zero(b));
            std::uint32_t zeros = 0;
            for (std::uint32_t k = 0; k < planes; ++k) {
                zeros |= static_cast<std::uint32_t>((plane[k] >> (low + 1)) & 1u) << k;
            }
            const std::uint32_t balance = std::min(zeros, total - zeros);
            if (!found || balance > bestBalance) {
                found = true;
                best = w * 32 + low / 2;
                bestBalance = balance;
            }
        }
    }
    return best;
}

std::size_t InputUrp::Cofactor(std::size_t begin, std::size_t size, std::uint32_t input,
                               unsigned part, std::size_t to)
{
    Reserve(to + size * inputWords_);
    const std::uint32_t at = input / 32;
    const unsigned shift = 2 * (input % 32);
    const std::uint64_t free = std::uint64_t{3} << shift;
    const std::uint64_t* from = words_.data() + begin;
    std::uint64_t* out = words_.data() + to;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size; ++i, from += inputWords_) {
        if (((from[at] >> shift) & part) == 0) {
            continue;
        }
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            out[w] = from[w];  // a loop: a few words, no call
        }
        out[at] |= free;
        out += inputWords_;
        ++kept;
    }
    return kept;
}

bool InputUrp::Table(std::size_t begin, std::size_t size, const std::uint64_t* bound,
                     std::array<std::uint32_t, kTableInputs>& inputs, PointTable& points) const
{
    std::uint32_t count = 0;
    for (std::uint32_t w = 0; w < inputWords_; ++w) {
        for (std::uint64_t b = bound[w] & low_[w]; b != 0; b &= b - 1) {
            if (count == kTableInputs) {
                return false;
            }
            inputs[count++] = w * 32 + static_cast<std::uint32_t>(std::countr_zero(b)) / 2;
        }
    }
    for (std::uint32_t j = count; j < kTableInputs; ++j) {
        inputs[j] = kNoInput;
    }
    // Each input's word, shift, and the points of each of its parts in the
    // table's first word; inputs 6 and 7 choose the words a cube reaches.
    const std::uint32_t within = std::min<std::uint32_t>(count, kTableVariable.size());
    std::array<std::uint32_t, kTableInputs> word{};
    std::array<unsigned, kTableInputs> shift{};
    std::array<std::array<std::uint64_t, 4>, kTableInputs> pointsOf{};
    for (std::uint32_t j = 0; j < count; ++j) {
        word[j] = inputs[j] / 32;
        shift[j] = 2 * (inputs[j] % 32);
        for (unsigned part = 0; part < 4; ++part) {
            if (j < within) {
                pointsOf[j][part] = ValuePoints(j, 0, part);
                continue;
            }
            std::uint64_t reached = 0;  // bit w: the part reaches word w
            for (std::size_t w = 0; w < points.size(); ++w) {
                reached |= ValuePoints(j, w, part) & (std::uint64_t{1} << w);
            }
            pointsOf[j][part] = reached;
        }
    }
    points.fill(0);
    const std::uint64_t* cube = words_.data() + begin;
    bool all = false;
    for (std::size_t i = 0; i < size && !all; ++i, cube += inputWords_) {
        std::uint64_t empty = 0;
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            empty |= EmptyInputs(cube[w], low_[w]);
        }
        if (empty != 0) {
            continue;
        }
        std::uint64_t in = ~std::uint64_t{0};
        for (std::uint32_t j = 0; j < within; ++j) {
            in &= pointsOf[j][(cube[word[j]] >> shift[j]) & 3u];
        }
        std::uint64_t reached = (std::uint64_t{1} << points.size()) - 1;
        for (std::uint32_t j = within; j < count; ++j) {
            reached &= pointsOf[j][(cube[word[j]] >> shift[j]) & 3u];
        }
        all = true;
        for (std::size_t w = 0; w < points.size(); ++w) {
            points[w] |= ((reached >> w) & 1u) != 0 ? in : 0;
            all = all && points[w] == ~std::uint64_t{0};
        }
    }
    return true;
}

bool InputUrp::TautologyAt(std::size_t begin, std::size_t size)
{
    std::uint64_t* const spanned = masks_.data();
    std::uint64_t* const zero = spanned + inputWords_;
    std::uint64_t* const one = zero + inputWords_;
    for (;;) {
        if (size == 0) {
            return false;
        }
        // One pass: a universe cube, the values each input takes (spanned),
        // where it takes 0 and 1, and each cube's share of the points.
        std::fill(masks_.begin(), masks_.end(), 0);
        const std::uint64_t* cube = words_.data() + begin;
        for (std::size_t i = 0; i < size; ++i, cube += inputWords_) {
            std::uint64_t lacks = 0;  // the bits the cube lacks
            for (std::uint32_t w = 0; w < inputWords_; ++w) {
                const std::uint64_t x = cube[w];
                lacks |= x ^ full_[w];
                spanned[w] |= x;
                zero[w] |= x & ~(x >> 1);
                one[w] |= (x >> 1) & ~x;
            }
            if (lacks == 0) {
                return true;  // the universe cube
            }
        }
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            if (spanned[w] != full_[w]) {
                return false;  // some value of an input lies in no cube
            }
            spanned[w] = zero[w] | one[w];  // the inputs some cube binds
        }
        std::array<std::uint32_t, kTableInputs> inputs{};
        PointTable table{};
        if (Table(begin, size, spanned, inputs, table)) {
            return std::all_of(table.begin(), table.end(),
                               [](std::uint64_t w) { return w == ~std::uint64_t{0}; });
        }
        bool anyUnate = false;
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            const std::uint64_t unate = (zero[w] ^ one[w]) & low_[w];
            zero[w] = unate | (unate << 1);
            anyUnate = anyUnate || unate != 0;
        }
        if (anyUnate) {
            // A cube not free in a unate input adds nothing where the input
            // takes its other value: only the cubes free in every one stay.
            const std::uint64_t* from = words_.data() + begin;
            std::uint64_t* to = words_.data() + begin;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < size; ++i, from += inputWords_) {
                bool free = true;
                for (std::uint32_t w = 0; w < inputWords_ && free; ++w) {
                    free = (from[w] & zero[w]) == zero[w];
                }
                if (free) {
                    for (std::uint32_t w = 0; w < inputWords_; ++w) {
                        to[w] = from[w];
                    }
                    to += inputWords_;
                    ++kept;
                }
            }
            size = kept;
            continue;
        }
        // Fewer points, counted with repeats, than the input space holds
        // (powers of two add exactly in a double until 2^-53; the margin
        // covers the rounding below that): some point lies in no cube.
        double points = 0.0;
        const std::uint32_t input = SplitInput(begin, size, &points);
        if (points < 1.0 - 1e-9) {
            return false;
        }
        const std::size_t top = begin + size * inputWords_;
        if (!TautologyAt(top, Cofactor(begin, size, input, 1, top))) {
            return false;
        }
        return TautologyAt(top, Cofactor(begin, size, input, 2, top));
    }
}

bool InputUrp::SupercubeAt(std::size_t begin, std::size_t size, std::size_t out, std::size_t top)
{
    const auto universe = [&] {
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            words_[out + w] = full_[w];
        }
    };
    if (size == 0) {
        universe();
        return true;
    }
    // One pass: a universe cube, an empty cube, a binate input, and the
    // inputs that are some cube's only literal.
    bool binate = false;
    {
        std::uint64_t* const zero = masks_.data();
        std::uint64_t* const one = zero + inputWords_;
        std::fill(masks_.begin(), masks_.end(), 0);
        const std::uint64_t* cube = words_.data() + begin;
        for (std::size_t i = 0; i < size; ++i, cube += inputWords_) {
            bool full = true;
            for (std::uint32_t w = 0; w < inputWords_; ++w) {
                const std::uint64_t x = cube[w];
                full = full && x == full_[w];
                zero[w] |= x & ~(x >> 1);
                one[w] |= (x >> 1) & ~x;
            }
            if (full) {
                return false;
            }
        }
        for (std::uint32_t w = 0; w < inputWords_ && !binate; ++w) {
            binate = (zero[w] & one[w] & low_[w]) != 0;
        }
        // Few inputs bound: the supercube of the points off the table.
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            zero[w] |= one[w];
        }
        std::array<std::uint32_t, kTableInputs> inputs{};
        PointTable points{};
        if (binate && Table(begin, size, zero, inputs, points)) {
            PointTable off{};
            std::uint64_t any = 0;
            for (std::size_t w = 0; w < points.size(); ++w) {
                off[w] = ~points[w];
                any |= off[w];
            }
            if (any == 0) {
                return false;
            }
            universe();
            for (std::uint32_t j = 0; j < kTableInputs && inputs[j] != kNoInput; ++j) {
                unsigned part = 0;
                for (std::size_t w = 0; w < off.size(); ++w) {
                    part |= (off[w] & ValuePoints(j, w, 1)) != 0 ? 1u : 0u;
                    part |= (off[w] & ValuePoints(j, w, 2)) != 0 ? 2u : 0u;
                }
                SetPart(words_.data() + out, inputs[j], part);
            }
            return true;
        }
    }
    if (size == 1 || !binate) {
        // One cube: its complement's supercube is the universe but where the
        // cube is one literal (an empty cube: the universe). A unate cover:
        // every point off it may take the value of a unate input that no
        // cube has, the other value too unless a cube is that input's
        // literal alone.
        universe();
        const std::uint64_t* cube = words_.data() + begin;
        for (std::size_t i = 0; i < size; ++i, cube += inputWords_) {
            std::uint32_t literals = 0;
            std::uint32_t at = 0;
            bool empty = false;
            for (std::uint32_t w = 0; w < inputWords_ && literals < 2; ++w) {
                const std::uint64_t bound = BoundInputs(cube[w], low_[w]);
                empty = empty || EmptyInputs(cube[w], low_[w]) != 0;
                literals += BitCount(bound);
                if (bound != 0) {
                    at = w * 32 + static_cast<std::uint32_t>(std::countr_zero(bound)) / 2;
                }
            }
            if (size == 1 && empty) {
                return true;
            }
            if (literals == 1) {
                SetPart(words_.data() + out, at, 3u & ~PartOf(cube, at));
            }
        }
        return true;
    }
    const std::uint32_t input = SplitInput(begin, size, nullptr);
    // Above the cover: the high half's supercube, then the cofactors.
    const std::size_t high = top;
    const std::size_t child = high + inputWords_;
    std::size_t cubes = Cofactor(begin, size, input, 1, child);
    const bool lowFound = SupercubeAt(child, cubes, out, child + cubes * inputWords_);
    cubes = Cofactor(begin, size, input, 2, child);
    const bool highFound = SupercubeAt(child, cubes, high, child + cubes * inputWords_);
    if (!lowFound && !highFound) {
        return false;
    }
    std::uint64_t* const result = words_.data() + out;
    std::uint64_t* const other = words_.data() + high;
    if (highFound) {
        SetPart(other, input, 2);
    }
    if (!lowFound) {
        std::copy_n(other, inputWords_, result);
        return true;
    }
    SetPart(result, input, 1);
    if (highFound) {
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            result[w] |= other[w];
        }
    }
    return true;
}

}  // namespace qmsop
