// SPDX-License-Identifier: MIT
#include "cube/pcube.h"

#include <algorithm>
#include <bit>
#include <numeric>

#include "base/bits.h"
#include "base/check.h"

namespace qmsop {

namespace {

// The two-bit mask of every input whose two bits in x are both 0.
std::uint64_t EmptyInputs(std::uint64_t x, std::uint64_t lowBits)
{
    // x | (x >> 1) puts at each input's low bit the OR of its two bits. The complement is then 1
    // there only for a 00 pair. For example, the pairs 00, 01, 11 give 1, 0, 0 at their low bits,
    // and the high-bit positions are discarded by lowBits.
    return ~(x | (x >> 1)) & lowBits;
}

}  // namespace

CubeShape::CubeShape(std::uint32_t numInputs, std::uint32_t numOutputs)
    : numInputs_(numInputs),
      numOutputs_(numOutputs),
      inputWords_((numInputs + 31) / 32),
      outputWords_((numOutputs + 63) / 64)
{
    // At least one output keeps outputWords_ >= 1, so outputWords_ - 1 below cannot wrap.
    QMSOP_ASSERT(numOutputs >= 1);
    // The bits the inputs take in the last input word. For example, 40 inputs give 2 words and 80
    // - 64 = 16 bits, so lastInput_ = 0xFFFF. With 32 inputs the result is 64 bits, which takes
    // the all-ones branch, since shifting 1 by 64 is undefined.
    const std::uint32_t inputBits = 2 * numInputs - 64 * (inputWords_ == 0 ? 0 : inputWords_ - 1);
    lastInput_ = inputBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inputBits) - 1;
    // For example, 70 outputs give 2 words and 70 - 64 = 6 bits, so lastOutput_ = 0x3F.
    const std::uint32_t outputBits = numOutputs - 64 * (outputWords_ - 1);
    lastOutput_ = outputBits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << outputBits) - 1;
}

void SetInputPart(CubeRef cube, std::uint32_t input, unsigned part)
{
    // Input i takes bits 2(i mod 32) and 2(i mod 32)+1 of word i/32. For example, input 33 lands
    // at shift 2 of word 1; the old pair is cleared first, so any part (masked to two bits)
    // overwrites it rather than merging.
    const unsigned shift = 2 * (input % 32);
    std::uint64_t& word = cube[input / 32];
    word = (word & ~(std::uint64_t{3} << shift)) | (std::uint64_t{part & 3u} << shift);
}

void SetOutput(const CubeShape& shape, CubeRef cube, std::uint32_t output, bool value)
{
    // Output words follow all the input words of the cube.
    std::uint64_t& word = cube[shape.InputWords() + output / 64];
    const std::uint64_t bit = std::uint64_t{1} << (output % 64);
    word = value ? (word | bit) : (word & ~bit);
}

void Cover::Add(CubeView cube)
{
    QMSOP_ASSERT(cube.size() == shape_.Words());
    words_.insert(words_.end(), cube.begin(), cube.end());
    // A shape with no words stores nothing, so it holds no cubes, the same rule Resize keeps.
    size_ += shape_.Words() == 0 ? 0 : 1;
}

void Cover::AddUniverse()
{
    // FullWord keeps the padding bits past the last input or output at 0 in the universe cube.
    for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
        words_.push_back(shape_.FullWord(w));
    }
    size_ += shape_.Words() == 0 ? 0 : 1;
}

void Cover::Append(const Cover& other)
{
    QMSOP_ASSERT(other.shape_ == shape_);
    words_.insert(words_.end(), other.words_.begin(), other.words_.end());
    size_ += other.size_;
}

void Cover::Clear()
{
    words_.clear();
    size_ = 0;
}

void Cover::Keep(const std::vector<bool>& keep)
{
    const std::size_t n = Size();
    const std::size_t words = shape_.Words();
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // keep must have at least Size() flags. Since out <= i, a cube is only moved backward onto
        // a slot already read, and its source and destination never overlap.
        if (!keep[i]) {
            continue;
        }
        if (out != i) {
            std::copy_n(words_.begin() + static_cast<std::ptrdiff_t>(i * words), words,
                        words_.begin() + static_cast<std::ptrdiff_t>(out * words));
        }
        ++out;
    }
    words_.resize(out * words);
    size_ = out;
}

void Cover::DropEmpty()
{
    std::vector<bool> keep(Size());
    for (std::size_t i = 0; i < Size(); ++i) {
        // The flags are gathered first, so the compaction in Keep runs once over the whole cover.
        keep[i] = !IsEmptyCube(shape_, (*this)[i]);
    }
    Keep(keep);
}

std::vector<std::uint64_t> Universe(const CubeShape& shape)
{
    std::vector<std::uint64_t> cube(shape.Words());
    for (std::uint32_t w = 0; w < shape.Words(); ++w) {
        cube[w] = shape.FullWord(w);
    }
    return cube;
}

bool IsEmptyCube(const CubeShape& shape, CubeView cube)
{
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        // One 00 input makes the cube empty whatever its outputs.
        if (EmptyInputs(cube[w], shape.LowBits(w)) != 0) {
            return true;
        }
    }
    // The inputs are all non-empty here, so the cube is empty exactly when every output word is 0.
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        if (cube[w] != 0) {
            return false;
        }
    }
    return true;
}

std::uint32_t Distance(const CubeShape& shape, CubeView a, CubeView b)
{
    std::uint32_t distance = 0;
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        // This counts inputs where a & b is 00. For example, a = 1-0 (10 11 01) and b = 0-0 (01 11
        // 01) give a & b = 00 11 01, so the input distance is 1.
        distance += BitCount(EmptyInputs(a[w] & b[w], shape.LowBits(w)));
    }
    bool outputsMeet = false;
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        outputsMeet = outputsMeet || (a[w] & b[w]) != 0;
    }
    return distance + (outputsMeet ? 0 : 1);
}

bool Consensus(const CubeShape& shape, CubeView a, CubeView b, CubeRef out)
{
    const std::uint32_t distance = Distance(shape, a, b);
    // Distance 0 or 1 continues. For distance 1, exactly one variable conflicts: a single input,
    // or else the output part.
    if (distance >= 2) {
        return false;
    }
    for (std::uint32_t w = 0; w < shape.Words(); ++w) {
        out[w] = a[w] & b[w];
    }
    if (distance == 0) {
        return true;
    }
    // At distance 1 with an input conflict, only one input pair is 00. Its two bits are raised to
    // a | b. In the example above, 10 | 01 = 11 gives --0 with the shared outputs.
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        const std::uint64_t empty = EmptyInputs(out[w], shape.LowBits(w));
        if (empty != 0) {
            const std::uint64_t mask = empty | (empty << 1);
            out[w] |= (a[w] | b[w]) & mask;
            return true;
        }
    }
    // No input conflicted, so the conflict is the disjoint output parts, and they are raised to
    // their union.
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        out[w] = a[w] | b[w];
    }
    return true;
}

std::uint32_t InputLiterals(const CubeShape& shape, CubeView cube)
{
    std::uint32_t literals = 0;
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        const std::uint64_t x = cube[w];
        // An input is free when both its bits are set.
        literals += BitCount(~(x & (x >> 1)) & shape.LowBits(w));
    }
    return literals;
}

std::uint32_t OutputCount(const CubeShape& shape, CubeView cube)
{
    std::uint32_t count = 0;
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        count += BitCount(cube[w]);
    }
    return count;
}

Cover Cofactor(const Cover& cover, CubeView c)
{
    const CubeShape& shape = cover.Shape();
    Cover result(shape);
    result.Reserve(cover.Size());
    std::vector<std::uint64_t> raised(shape.Words());
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const CubeView p = cover[i];
        // Cubes that do not meet c contribute nothing to the cofactor.
        if (!Intersects(shape, p, c)) {
            continue;
        }
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            // Every bit that c lacks is set. For example, where c has an input at 10 (value 1),
            // p's 01 bit is added, so p is free there. The mask keeps the padding bits 0.
            raised[w] = p[w] | (~c[w] & shape.FullWord(w));
        }
        result.Add(raised);
    }
    return result;
}

std::vector<std::uint64_t> Supercube(const Cover& cover)
{
    std::vector<std::uint64_t> cube(cover.Shape().Words(), 0);
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const CubeView p = cover[i];
        for (std::size_t w = 0; w < cube.size(); ++w) {
            cube[w] |= p[w];
        }
    }
    return cube;
}

void RemoveContained(Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    const std::size_t n = cover.Size();
    std::vector<std::uint32_t> weight(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A cube's weight is its set-bit count. A cube inside another has no more bits, and equal
        // weight with containment means the two cubes are equal.
        for (const std::uint64_t word : cover[i]) {
            weight[i] += BitCount(word);
        }
    }
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Heaviest first, so any container is already decided before the cubes it contains. The sort
    // is stable, so among equal cubes the first in the cover is kept and the later ones are
    // dropped.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return weight[a] > weight[b]; });
    // A cube's container serves each of its outputs: only the kept cubes of
    // the output with fewest kept cubes are compared (heavier ones, kept
    // first); a cube without outputs is compared with every kept cube.
    std::vector<std::vector<std::size_t>> keptFor(shape.NumOutputs());
    std::vector<std::size_t> kept;
    std::vector<bool> keep(n, false);
    for (const std::size_t i : order) {
        const CubeView cube = cover[i];
        const std::vector<std::size_t>* fewest = nullptr;
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            for (std::uint64_t bits = cube[w]; bits != 0; bits &= bits - 1) {
                const std::size_t j = (w - shape.InputWords()) * std::size_t{64} +
                                      static_cast<std::size_t>(std::countr_zero(bits));
                // Any container serves every output of this cube, so the shortest of those
                // outputs' kept lists is enough to search.
                if (fewest == nullptr || keptFor[j].size() < fewest->size()) {
                    fewest = &keptFor[j];
                }
            }
        }
        const std::vector<std::size_t>& candidates = fewest != nullptr ? *fewest : kept;
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](std::size_t k) { return Contains(cover[k], cube); })) {
            continue;
        }
        keep[i] = true;
        kept.push_back(i);
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            for (std::uint64_t bits = cube[w]; bits != 0; bits &= bits - 1) {
                // Each kept cube is listed under every output it serves.
                keptFor[(w - shape.InputWords()) * std::size_t{64} +
                        static_cast<std::size_t>(std::countr_zero(bits))]
                    .push_back(i);
            }
        }
    }
    cover.Keep(keep);
}

Cube ToCube(const CubeShape& shape, CubeView cube)
{
    std::vector<Literal> literals(shape.NumInputs(), Literal::kFree);
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        const unsigned part = InputPart(cube, i);
        // Part 1 maps to kZero and part 2 to kOne; every other part falls to kFree.
        literals[i] = part == 1 ? Literal::kZero : part == 2 ? Literal::kOne : Literal::kFree;
    }
    return Cube(std::move(literals));
}

void AddCube(Cover& cover, const Cube& cube, const std::vector<std::uint32_t>& outputs)
{
    const CubeShape& shape = cover.Shape();
    QMSOP_ASSERT(cube.numVars() == shape.NumInputs());
    // The words start at 0, so outputs not in `outputs` stay clear. An empty list gives a cube
    // with no outputs, which IsEmptyCube reports as empty.
    std::vector<std::uint64_t> words(shape.Words(), 0);
    for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
        const Literal literal = cube[i];
        // This is the inverse of ToCube's mapping: kZero becomes 01, kOne becomes 10, and any
        // other literal becomes 11.
        SetInputPart(words, i, literal == Literal::kZero ? 1u : literal == Literal::kOne ? 2u : 3u);
    }
    for (const std::uint32_t output : outputs) {
        SetOutput(shape, words, output, true);
    }
    cover.Add(words);
}

}  // namespace qmsop
