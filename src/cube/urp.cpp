// SPDX-License-Identifier: MIT
#include "cube/urp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_map>

#include "base/bits.h"

namespace qmsop {

namespace {

// The most pairs of cubes compared when two halves of a complement merge.
constexpr std::size_t kMergePairs = std::size_t{1} << 22;

// The choice of the splitting input and what the counts say of the cover.
struct Split {
    bool found = false;
    std::uint32_t input = 0;
    bool binate = false;
    bool negativeUnate = false;  // only 01 (the value 0) where the input is not free
};

// How often each input is 01 and 10 in the cover.
struct Counts {
    std::uint32_t numInputs = 0;
    std::vector<std::uint32_t> parts;  // the 01 counts, then the 10 counts: one allocation

    std::uint32_t& Zero(std::uint32_t v) { return parts[v]; }
    std::uint32_t& One(std::uint32_t v) { return parts[numInputs + v]; }
    std::uint32_t Zero(std::uint32_t v) const { return parts[v]; }
    std::uint32_t One(std::uint32_t v) const { return parts[numInputs + v]; }
};

// How often each input is 01 and 10 in the cover, written to `counts` (its
// memory reused).
void CountPartsInto(const Cover& cover, Counts& counts)
{
    const CubeShape& shape = cover.Shape();
    counts.numInputs = shape.NumInputs();
    counts.parts.assign(2 * std::size_t{shape.NumInputs()}, 0);
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const CubeView cube = cover[i];
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            const std::uint64_t x = cube[w];
            std::uint64_t zero = x & ~(x >> 1) & shape.LowBits(w);
            std::uint64_t one = (x >> 1) & ~x & shape.LowBits(w);
            while (zero != 0) {
                ++counts.Zero(w * 32 + static_cast<std::uint32_t>(std::countr_zero(zero)) / 2);
                zero &= zero - 1;
            }
            while (one != 0) {
                ++counts.One(w * 32 + static_cast<std::uint32_t>(std::countr_zero(one)) / 2);
                one &= one - 1;
            }
        }
    }
}

// The most binate input (most cubes not free in it, then most balanced);
// without one, the unate input in most cubes.
Split ChooseSplit(const Counts& counts)
{
    Split best;
    std::uint32_t bestTotal = 0;
    std::uint32_t bestBalance = 0;
    for (std::uint32_t v = 0; v < counts.numInputs; ++v) {
        const std::uint32_t z = counts.Zero(v);
        const std::uint32_t o = counts.One(v);
        if (z + o == 0) {
            continue;
        }
        const bool binate = z != 0 && o != 0;
        const std::uint32_t balance = std::min(z, o);
        const bool better = !best.found || (binate && !best.binate) ||
                            (binate == best.binate &&
                             (z + o > bestTotal || (z + o == bestTotal && balance > bestBalance)));
        if (better) {
            best = Split{true, v, binate, o == 0};
            bestTotal = z + o;
            bestBalance = balance;
        }
    }
    return best;
}

bool HasUniverse(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const CubeView cube = cover[i];
        std::uint32_t w = 0;
        while (w < shape.Words() && cube[w] == shape.FullWord(w)) {
            ++w;
        }
        if (w == shape.Words()) {
            return true;
        }
    }
    return false;
}

bool AllOutputsFull(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            if (cover[i][w] != shape.FullWord(w)) {
                return false;
            }
        }
    }
    return true;
}

// The cubes that serve `output`, each with every output set.
Cover OutputCofactor(const Cover& cover, std::uint32_t output)
{
    const CubeShape& shape = cover.Shape();
    Cover result(shape);
    std::vector<std::uint64_t> raised(shape.Words());
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        if (!HasOutput(shape, cover[i], output)) {
            continue;
        }
        std::copy(cover[i].begin(), cover[i].end(), raised.begin());
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            raised[w] = shape.FullWord(w);
        }
        result.Add(raised);
    }
    return result;
}

// The cofactor against one value of an input (part 1: the value 0, 2: the
// value 1), written to `result` (its memory reused).
void InputCofactor(const Cover& cover, std::uint32_t input, unsigned part, Cover& result)
{
    const CubeShape& shape = cover.Shape();
    result.Resize(cover.Size());
    const std::uint64_t free = std::uint64_t{3} << (2 * (input % 32));
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const CubeView cube = cover[i];
        if ((InputPart(cube, input) & part) == 0) {
            continue;
        }
        const CubeRef out = result[kept++];
        // Copied word by word with the input raised on the way (no call).
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            out[w] = cube[w] | (w == input / 32 ? free : 0);
        }
    }
    result.Resize(kept);
}

// The complement of a single cube, by De Morgan: one cube per literal.
Cover ComplementOfCube(const CubeShape& shape, CubeView cube)
{
    Cover result(shape);
    std::vector<std::uint64_t> universe = Universe(shape);
    for (std::uint32_t v = 0; v < shape.NumInputs(); ++v) {
        const unsigned part = InputPart(cube, v);
        if (part != 3) {
            std::vector<std::uint64_t> one = universe;
            SetInputPart(one, v, 3u & ~part);
            result.Add(one);
        }
    }
    bool outputsFull = true;
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        outputsFull = outputsFull && cube[w] == shape.FullWord(w);
    }
    if (!outputsFull) {
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            universe[w] = ~cube[w] & shape.FullWord(w);
        }
        result.Add(universe);
    }
    return result;
}

// The cubes of a cover that may contain a cube, found on bit rows: for each
// input, the cubes that hold its value 0 and those that hold its value 1; a
// cube contains c only when it holds every input value c holds, so the AND
// of those rows leaves the candidates, which Contains then confirms.
// Building costs O(size · n); a query O(n · size / 64).
class ContainerRows {
public:
    explicit ContainerRows(const Cover& cover)
        : cover_(cover),
          shape_(cover.Shape()),
          rowWords_((cover.Size() + 63) / 64),
          rows_(2 * std::size_t{cover.Shape().NumInputs()} * rowWords_, 0),
          scratch_(rowWords_)
    {
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            const CubeView cube = cover[i];
            const std::uint64_t bit = std::uint64_t{1} << (i % 64);
            for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
                for (std::uint64_t b = cube[w] & shape_.FullWord(w); b != 0; b &= b - 1) {
                    const auto row =
                        std::size_t{w} * 64 + static_cast<std::size_t>(std::countr_zero(b));
                    rows_[row * rowWords_ + i / 64] |= bit;
                }
            }
        }
    }

    // The first cube (lowest index) that contains c; Size() when none.
    std::size_t FirstContaining(CubeView c)
    {
        std::fill(scratch_.begin(), scratch_.end(), ~std::uint64_t{0});
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            for (std::uint64_t b = c[w] & shape_.FullWord(w); b != 0; b &= b - 1) {
                const auto row =
                    std::size_t{w} * 64 + static_cast<std::size_t>(std::countr_zero(b));
                const std::uint64_t* bits = rows_.data() + row * rowWords_;
                for (std::size_t k = 0; k < rowWords_; ++k) {
                    scratch_[k] &= bits[k];
                }
            }
        }
        for (std::size_t k = 0; k < rowWords_; ++k) {
            for (std::uint64_t b = scratch_[k]; b != 0; b &= b - 1) {
                const std::size_t j = k * 64 + static_cast<std::size_t>(std::countr_zero(b));
                if (j < cover_.Size() && Contains(cover_[j], c)) {
                    return j;
                }
            }
        }
        return cover_.Size();
    }

private:
    const Cover& cover_;
    const CubeShape& shape_;
    std::size_t rowWords_;
    std::vector<std::uint64_t> rows_;     // row 64w + b: the cubes with bit b of input word w
    std::vector<std::uint64_t> scratch_;  // a query's candidates
};

// The halves this large or larger are compared on ContainerRows, not pair by
// pair, when there are at most kRowsInputs inputs: a query ANDs about 2n
// rows of size/64 words, where a pair by pair scan stops at about the first
// word of each cube.
constexpr std::size_t kRowsFrom = 32;
constexpr std::uint32_t kRowsInputs = 32;

// Joins x'·low + x·high; a cube of one half contained in a cube of the other
// takes x free, where the halves are small enough to compare all pairs (on
// ContainerRows once a half is large: the same first container found).
Cover MergeHalves(const Cover& low, const Cover& high, std::uint32_t input)
{
    const CubeShape& shape = low.Shape();
    const bool compare = low.Size() * high.Size() <= kMergePairs;
    const bool byRows = compare && shape.NumInputs() <= kRowsInputs;
    Cover result(shape);
    result.Reserve(low.Size() + high.Size());
    std::vector<std::uint64_t> cube(shape.Words());
    std::vector<bool> highInLow(high.Size(), false);
    std::optional<ContainerRows> highRows;
    if (byRows && high.Size() >= kRowsFrom) {
        highRows.emplace(high);
    }
    for (std::size_t i = 0; i < low.Size(); ++i) {
        bool inHigh = false;
        if (highRows) {
            const std::size_t j = highRows->FirstContaining(low[i]);
            inHigh = j < high.Size();
            if (inHigh && Contains(low[i], high[j])) {
                highInLow[j] = true;
            }
        }
        for (std::size_t j = 0; compare && !highRows && j < high.Size() && !inHigh; ++j) {
            inHigh = Contains(high[j], low[i]);
            if (inHigh && Contains(low[i], high[j])) {
                highInLow[j] = true;  // equal: one cube free in x stands for both
            }
        }
        std::copy(low[i].begin(), low[i].end(), cube.begin());
        SetInputPart(cube, input, inHigh ? 3u : 1u);
        result.Add(cube);
    }
    std::optional<ContainerRows> lowRows;
    if (byRows && low.Size() >= kRowsFrom) {
        lowRows.emplace(low);
    }
    for (std::size_t j = 0; j < high.Size(); ++j) {
        if (highInLow[j]) {
            continue;
        }
        bool inLow = false;
        if (lowRows) {
            inLow = lowRows->FirstContaining(high[j]) < low.Size();
        }
        for (std::size_t i = 0; compare && !lowRows && i < low.Size() && !inLow; ++i) {
            inLow = Contains(low[i], high[j]);
        }
        std::copy(high[j].begin(), high[j].end(), cube.begin());
        SetInputPart(cube, input, inLow ? 3u : 2u);
        result.Add(cube);
    }
    return result;
}

// The working memory of ComplementOfInputs: a cofactor per depth of the
// recursion (a deque: a deeper one added leaves the others in place) and the
// part counts, reused from node to node.
struct ComplementMemory {
    std::deque<Cover> cofactors;
    Counts counts;
};

// The complement of a cover whose cubes all have every output set; once a
// partial complement has more than `budget` cubes, budget is set to 0 and the
// result is incomplete. Its cofactors live in memory.cofactors[depth].
Cover ComplementOfInputs(const Cover& cover, std::size_t& budget, ComplementMemory& memory,
                         std::size_t depth)
{
    const CubeShape& shape = cover.Shape();
    if (budget == 0) {
        return Cover(shape);
    }
    if (cover.Empty()) {
        Cover universe(shape);
        universe.AddUniverse();
        return universe;
    }
    if (HasUniverse(cover)) {
        return Cover(shape);
    }
    if (cover.Size() == 1) {
        return ComplementOfCube(shape, cover[0]);
    }
    CountPartsInto(cover, memory.counts);
    const Split split = ChooseSplit(memory.counts);
    while (memory.cofactors.size() <= depth) {
        memory.cofactors.emplace_back(shape);
    }
    // The low cofactor is done with before the high one is written.
    InputCofactor(cover, split.input, 1, memory.cofactors[depth]);
    const Cover low = ComplementOfInputs(memory.cofactors[depth], budget, memory, depth + 1);
    InputCofactor(cover, split.input, 2, memory.cofactors[depth]);
    const Cover high = ComplementOfInputs(memory.cofactors[depth], budget, memory, depth + 1);
    if (budget == 0 || low.Size() + high.Size() > budget) {
        budget = 0;
        return Cover(shape);
    }
    return MergeHalves(low, high, split.input);
}

// Adds the input parts of `part` serving `output`; an input part already
// there gains the output.
void AddForOutput(Cover& result, std::unordered_map<std::size_t, std::vector<std::size_t>>& index,
                  const Cover& part, std::uint32_t output)
{
    const CubeShape& shape = result.Shape();
    std::vector<std::uint64_t> cube(shape.Words());
    for (std::size_t i = 0; i < part.Size(); ++i) {
        std::size_t hash = 0;
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            hash = hash * 0x9E3779B97F4A7C15ULL + part[i][w];
        }
        auto& bucket = index[hash];
        bool merged = false;
        for (const std::size_t k : bucket) {
            if (std::equal(part[i].begin(), part[i].begin() + shape.InputWords(),
                           result[k].begin())) {
                SetOutput(shape, result[k], output, true);
                merged = true;
                break;
            }
        }
        if (!merged) {
            std::fill(cube.begin(), cube.end(), 0);
            std::copy_n(part[i].begin(), shape.InputWords(), cube.begin());
            SetOutput(shape, cube, output, true);
            bucket.push_back(result.Size());
            result.Add(cube);
        }
    }
}

// The outputs grouped by the set of cubes that serve them: the outputs of a
// group have the same cofactor. O(size * outputs).
std::vector<std::vector<std::uint32_t>> OutputGroups(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::uint64_t> hash(shape.NumOutputs(), 0);
    std::vector<std::size_t> count(shape.NumOutputs(), 0);
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        const std::uint64_t key = (i + 1) * 0x9E3779B97F4A7C15ULL;
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            std::uint64_t bits = cover[i][w];
            while (bits != 0) {
                const auto j = static_cast<std::uint32_t>((w - shape.InputWords()) * 64 +
                                                          std::countr_zero(bits));
                hash[j] = (hash[j] ^ key) * 0xBF58476D1CE4E5B9ULL;
                ++count[j];
                bits &= bits - 1;
            }
        }
    }
    std::vector<std::vector<std::uint32_t>> groups;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKey;
    for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
        auto& candidates = byKey[hash[j] ^ count[j]];
        bool placed = false;
        for (const std::size_t g : candidates) {
            const std::uint32_t first = groups[g].front();
            bool same = count[first] == count[j];
            for (std::size_t i = 0; i < cover.Size() && same; ++i) {
                same = HasOutput(shape, cover[i], first) == HasOutput(shape, cover[i], j);
            }
            if (same) {
                groups[g].push_back(j);
                placed = true;
                break;
            }
        }
        if (!placed) {
            candidates.push_back(groups.size());
            groups.push_back({j});
        }
    }
    return groups;
}

// True when a and b share an output and a value of every input: Intersects,
// the output part (the likelier to differ) first.
bool Meets(const CubeShape& shape, CubeView a, CubeView b)
{
    bool outputs = false;
    for (std::uint32_t w = shape.InputWords(); w < shape.Words() && !outputs; ++w) {
        outputs = (a[w] & b[w]) != 0;
    }
    if (!outputs) {
        return false;
    }
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        const std::uint64_t x = a[w] & b[w];
        if ((~(x | (x >> 1)) & shape.LowBits(w)) != 0) {
            return false;
        }
    }
    return true;
}

// Sets memory.meet to the cubes of `cover` not marked in `skip` that meet c,
// in their order.
void MeetingCubes(const Cover& cover, CubeView c, const std::vector<bool>& skip,
                  CubeCheckMemory& memory)
{
    const CubeShape& shape = cover.Shape();
    memory.meet.clear();
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        if ((skip.empty() || !skip[i]) && Meets(shape, cover[i], c)) {
            memory.meet.push_back(i);
        }
    }
}

// MeetingCubes, among the candidates of the index.
void MeetingCubes(const Cover& cover, CubeView c, const std::vector<bool>& skip,
                  const MeetIndex& index, CubeCheckMemory& memory)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::size_t>& meet = memory.meet;
    index.Candidates(c, meet);
    std::size_t kept = 0;
    for (const std::size_t i : meet) {
        if ((skip.empty() || !skip[i]) && Meets(shape, cover[i], c)) {
            meet[kept++] = i;
        }
    }
    meet.resize(kept);
}

// Sets memory.outputs to c's outputs, in order, and memory.first to the
// place in that list, for each, of the first of them that the cubes
// memory.meet serve alike (outputs served by the same cubes have the same
// cofactor): first[o] == o starts a group.
void GroupOutputs(const Cover& cover, CubeView c, CubeCheckMemory& memory)
{
    const CubeShape& shape = cover.Shape();
    const std::vector<std::size_t>& meet = memory.meet;
    std::vector<std::uint32_t>& outputs = memory.outputs;
    outputs.clear();
    for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
        for (std::uint64_t bits = c[w]; bits != 0; bits &= bits - 1) {
            outputs.push_back((w - shape.InputWords()) * 64 +
                              static_cast<std::uint32_t>(std::countr_zero(bits)));
        }
    }
    // Outputs keyed by a hash of the cubes that serve them, then compared.
    // Each cube's outputs among c's visited by their bits: output j of c's
    // output word w is outputs[first[w] + rank of j's bit in c[w]].
    std::vector<std::uint64_t>& key = memory.key;
    key.assign(outputs.size(), 0);
    if (outputs.size() > 1) {
        std::vector<std::uint32_t>& first = memory.firstOfWord;
        first.assign(shape.Words() - shape.InputWords() + 1, 0);
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            first[w - shape.InputWords() + 1] = first[w - shape.InputWords()] + BitCount(c[w]);
        }
        for (std::size_t k = 0; k < meet.size(); ++k) {
            const std::uint64_t mix = (k + 1) * 0x9E3779B97F4A7C15ULL;
            const CubeView cube = cover[meet[k]];
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                for (std::uint64_t b = cube[w] & c[w]; b != 0; b &= b - 1) {
                    const std::uint64_t below = c[w] & ((b & (~b + 1)) - 1);
                    std::uint64_t& h = key[first[w - shape.InputWords()] + BitCount(below)];
                    h = (h ^ mix) * 0xBF58476D1CE4E5B9ULL;
                }
            }
        }
    }
    memory.first.resize(outputs.size());
    std::vector<std::uint32_t>& starts = memory.starts;  // the first output of each group
    starts.clear();
    for (std::uint32_t o = 0; o < outputs.size(); ++o) {
        const std::uint32_t j = outputs[o];
        memory.first[o] = o;
        for (const std::uint32_t start : starts) {
            if (key[start] != key[o]) {
                continue;
            }
            const bool same = std::all_of(meet.begin(), meet.end(), [&](std::size_t i) {
                return HasOutput(shape, cover[i], outputs[start]) == HasOutput(shape, cover[i], j);
            });
            if (same) {
                memory.first[o] = start;
                break;
            }
        }
        if (memory.first[o] == o) {
            starts.push_back(o);
        }
    }
    // The input words of c's complement, raised in each cofactor.
    memory.notC.resize(shape.InputWords());
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        memory.notC[w] = ~c[w] & shape.FullWord(w);
    }
}

// Sets memory.urp to the cubes memory.meet lists that serve `output`,
// cofactored against c's inputs (GroupOutputs first).
void LoadPart(const Cover& cover, std::uint32_t output, CubeCheckMemory& memory)
{
    memory.urp.Clear();
    for (const std::size_t i : memory.meet) {
        if (HasOutput(cover.Shape(), cover[i], output)) {
            memory.urp.Add(cover[i], memory.notC);
        }
    }
}

// CoversCube of c by the cubes memory.meet lists: each group of c's outputs
// one tautology of the inputs.
bool CoversCubeBy(const Cover& cover, CubeView c, CubeCheckMemory& memory)
{
    GroupOutputs(cover, c, memory);
    const CubeShape& shape = cover.Shape();
    const std::vector<std::size_t>& meet = memory.meet;
    std::vector<std::uint32_t>& groups = memory.starts;  // the first output of each group
    if (groups.size() > 1) {
        // The groups served by fewest cubes first; a group whose cubes
        // include those of a group covered is covered too (no tautology).
        std::vector<std::uint32_t>& served = memory.found;
        served.assign(memory.outputs.size(), 0);
        for (const std::size_t i : meet) {
            for (const std::uint32_t o : groups) {
                served[o] += HasOutput(shape, cover[i], memory.outputs[o]) ? 1 : 0;
            }
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return served[a] < served[b]; });
    }
    const auto within = [&](std::uint32_t a, std::uint32_t b) {  // a's cubes serve b
        return std::all_of(meet.begin(), meet.end(), [&](std::size_t i) {
            return !HasOutput(shape, cover[i], memory.outputs[a]) ||
                   HasOutput(shape, cover[i], memory.outputs[b]);
        });
    };
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::uint32_t o = groups[g];
        const bool implied =
            std::any_of(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(g),
                        [&](std::uint32_t covered) { return within(covered, o); });
        if (implied) {
            continue;
        }
        LoadPart(cover, memory.outputs[o], memory);
        if (!memory.urp.Tautology()) {
            return false;
        }
    }
    return true;
}

// SupercubeOutside of c and the cubes memory.meet lists.
std::optional<std::vector<std::uint64_t>> SupercubeOutsideOf(const Cover& cover, CubeView c,
                                                             CubeCheckMemory& memory)
{
    const CubeShape& shape = cover.Shape();
    GroupOutputs(cover, c, memory);
    std::vector<std::uint64_t> result(shape.Words(), 0);
    std::vector<std::uint64_t>& super = memory.super;
    super.resize(shape.InputWords());
    std::vector<std::uint32_t>& found = memory.found;
    found.assign(memory.outputs.size(), 0);
    bool any = false;
    for (std::uint32_t o = 0; o < memory.outputs.size(); ++o) {
        if (memory.first[o] != o) {
            found[o] = found[memory.first[o]];
        } else {
            LoadPart(cover, memory.outputs[o], memory);
            found[o] = memory.urp.SupercubeOfComplement(super) ? 1 : 0;
            for (std::uint32_t w = 0; w < shape.InputWords() && found[o] != 0; ++w) {
                result[w] |= super[w];
            }
        }
        if (found[o] != 0) {
            SetOutput(shape, result, memory.outputs[o], true);
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    for (std::uint32_t w = 0; w < shape.Words(); ++w) {
        result[w] &= c[w];
    }
    return result;
}

}  // namespace

MeetIndex::MeetIndex(const Cover& cover)
    : shape_(cover.Shape()),
      size_(cover.Size()),
      rowWords_((cover.Size() + 63) / 64),
      memory_(cover.Shape())
{
    const std::size_t numRows = 2 * std::size_t{shape_.NumInputs()} + shape_.NumOutputs();
    rows_.assign(numRows * rowWords_, 0);
    outputs_.reserve(size_ * (shape_.Words() - shape_.InputWords()));
    for (std::size_t i = 0; i < size_; ++i) {
        const CubeView cube = cover[i];
        outputs_.insert(outputs_.end(), cube.begin() + shape_.InputWords(), cube.end());
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        const std::size_t at = i / 64;
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            const std::size_t first = FirstRow(w);
            for (std::uint64_t b = cube[w]; b != 0; b &= b - 1) {
                const auto row = first + static_cast<std::size_t>(std::countr_zero(b));
                rows_[row * rowWords_ + at] |= bit;
            }
        }
    }
}

std::size_t MeetIndex::FirstRow(std::uint32_t w) const
{
    // Input word w holds rows 64w .. 64w+63 (two per input, in bit order);
    // output word w - InputWords() the outputs' rows.
    return w < shape_.InputWords()
               ? std::size_t{w} * 64
               : 2 * std::size_t{shape_.NumInputs()} + std::size_t{w - shape_.InputWords()} * 64;
}

void MeetIndex::SelectAll() const
{
    scratch_.assign(rowWords_, ~std::uint64_t{0});
    if (size_ % 64 != 0) {
        scratch_.back() = (std::uint64_t{1} << (size_ % 64)) - 1;
    }
}

void MeetIndex::OrOutputRows(CubeView c, std::vector<std::uint64_t>& into) const
{
    for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
        for (std::uint64_t b = c[w]; b != 0; b &= b - 1) {
            const std::uint64_t* bits =
                rows_.data() +
                (FirstRow(w) + static_cast<std::size_t>(std::countr_zero(b))) * rowWords_;
            for (std::size_t k = 0; k < rowWords_; ++k) {
                into[k] |= bits[k];
            }
        }
    }
}

void MeetIndex::Candidates(CubeView c, std::vector<std::size_t>& out) const
{
    out.clear();
    SelectAll();
    // The rows of the values c allows of each input that is not free.
    for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
        const std::uint64_t x = c[w];
        const std::uint64_t bound = (x ^ (x >> 1)) & shape_.LowBits(w);
        if ((~(x | (x >> 1)) & shape_.LowBits(w)) != 0) {
            return;  // c is empty
        }
        for (std::uint64_t b = bound; b != 0; b &= b - 1) {
            const auto low = static_cast<std::size_t>(std::countr_zero(b));
            const std::size_t row = std::size_t{w} * 64 + low + ((x >> low) & 1u ? 0 : 1);
            const std::uint64_t* bits = rows_.data() + row * rowWords_;
            for (std::size_t k = 0; k < rowWords_; ++k) {
                scratch_[k] &= bits[k];
            }
        }
    }
    // The union of c's outputs' rows.
    served_.assign(rowWords_, 0);
    OrOutputRows(c, served_);
    for (std::size_t k = 0; k < rowWords_; ++k) {
        for (std::uint64_t b = scratch_[k] & served_[k]; b != 0; b &= b - 1) {
            out.push_back(k * 64 + static_cast<std::size_t>(std::countr_zero(b)));
        }
    }
}

void MeetIndex::Inside(CubeView c, std::vector<std::size_t>& out) const
{
    out.clear();
    SelectAll();
    for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
        const std::size_t first = FirstRow(w);
        for (std::uint64_t b = shape_.FullWord(w) & ~c[w]; b != 0; b &= b - 1) {
            const std::uint64_t* bits =
                rows_.data() + (first + static_cast<std::size_t>(std::countr_zero(b))) * rowWords_;
            for (std::size_t k = 0; k < rowWords_; ++k) {
                scratch_[k] &= ~bits[k];
            }
        }
    }
    for (std::size_t k = 0; k < rowWords_; ++k) {
        for (std::uint64_t b = scratch_[k]; b != 0; b &= b - 1) {
            out.push_back(k * 64 + static_cast<std::size_t>(std::countr_zero(b)));
        }
    }
}

void MeetIndex::Near(CubeView c, std::vector<std::size_t>& out) const
{
    out.clear();
    scratch_.assign(rowWords_, 0);  // one or more apart
    twice_.assign(rowWords_, 0);
    const auto apart = [&](const std::vector<std::uint64_t>& meets, bool inverted) {
        for (std::size_t k = 0; k < rowWords_; ++k) {
            const std::uint64_t away = inverted ? meets[k] : ~meets[k];
            twice_[k] |= scratch_[k] & away;
            scratch_[k] |= away;
        }
    };
    served_.assign(rowWords_, 0);
    for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
        // The cubes apart from c on an input: no value of c's part.
        for (std::uint64_t b = ~(c[w] & (c[w] >> 1)) & shape_.LowBits(w); b != 0; b &= b - 1) {
            const auto low = static_cast<std::size_t>(std::countr_zero(b));
            std::fill(served_.begin(), served_.end(), 0);
            for (std::size_t v = 0; v < 2; ++v) {
                if (((c[w] >> (low + v)) & 1u) == 0) {
                    continue;
                }
                const std::uint64_t* bits =
                    rows_.data() + (std::size_t{w} * 64 + low + v) * rowWords_;
                for (std::size_t k = 0; k < rowWords_; ++k) {
                    served_[k] |= bits[k];
                }
            }
            apart(served_, false);
        }
    }
    std::fill(served_.begin(), served_.end(), 0);
    OrOutputRows(c, served_);
    apart(served_, false);
    for (std::size_t k = 0; k < rowWords_; ++k) {
        std::uint64_t near = ~twice_[k];
        if (k + 1 == rowWords_ && size_ % 64 != 0) {
            near &= (std::uint64_t{1} << (size_ % 64)) - 1;
        }
        for (std::uint64_t b = near; b != 0; b &= b - 1) {
            out.push_back(k * 64 + static_cast<std::size_t>(std::countr_zero(b)));
        }
    }
}

bool CoversCube(const Cover& cover, CubeView c, const std::vector<bool>& skip)
{
    CubeCheckMemory memory(cover.Shape());
    MeetingCubes(cover, c, skip, memory);
    return CoversCubeBy(cover, c, memory);
}

bool CoversCube(const Cover& cover, CubeView c, CubeCheckMemory& memory)
{
    MeetingCubes(cover, c, {}, memory);
    return CoversCubeBy(cover, c, memory);
}

bool CoversCube(const Cover& cover, CubeView c, const std::vector<bool>& skip,
                const MeetIndex& index)
{
    CubeCheckMemory& memory = index.Memory();
    MeetingCubes(cover, c, skip, index, memory);
    return CoversCubeBy(cover, c, memory);
}

std::optional<std::vector<std::uint64_t>> SupercubeOutside(const Cover& cover, CubeView c,
                                                           const std::vector<bool>& skip)
{
    CubeCheckMemory memory(cover.Shape());
    MeetingCubes(cover, c, skip, memory);
    return SupercubeOutsideOf(cover, c, memory);
}

std::optional<std::vector<std::uint64_t>> SupercubeOutside(const Cover& cover, CubeView c,
                                                           const std::vector<bool>& skip,
                                                           const MeetIndex& index)
{
    CubeCheckMemory& memory = index.Memory();
    MeetingCubes(cover, c, skip, index, memory);
    return SupercubeOutsideOf(cover, c, memory);
}

bool Tautology(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    InputUrp urp(shape);
    const std::vector<std::uint64_t> none(shape.InputWords(), 0);
    if (AllOutputsFull(cover)) {
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            urp.Add(cover[i], none);
        }
        return urp.Tautology();
    }
    for (const auto& group : OutputGroups(cover)) {
        urp.Clear();
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            if (HasOutput(shape, cover[i], group.front())) {
                urp.Add(cover[i], none);
            }
        }
        if (!urp.Tautology()) {
            return false;
        }
    }
    return true;
}

bool CoversCube(const Cover& cover, CubeView c)
{
    return CoversCube(cover, c, {});
}

Cover Complement(const Cover& cover)
{
    return *ComplementWithin(cover, SIZE_MAX);
}

std::optional<Cover> ComplementWithin(const Cover& cover, std::size_t maxCubes)
{
    std::size_t budget = maxCubes;
    ComplementMemory memory;
    if (AllOutputsFull(cover)) {
        Cover result = ComplementOfInputs(cover, budget, memory, 0);
        return budget == 0 ? std::nullopt : std::optional<Cover>(std::move(result));
    }
    Cover result(cover.Shape());
    std::unordered_map<std::size_t, std::vector<std::size_t>> index;
    for (const auto& group : OutputGroups(cover)) {
        const Cover part =
            ComplementOfInputs(OutputCofactor(cover, group.front()), budget, memory, 0);
        if (budget == 0) {
            return std::nullopt;
        }
        for (const std::uint32_t j : group) {
            AddForOutput(result, index, part, j);
        }
    }
    return result;
}

std::optional<std::vector<std::uint64_t>> SupercubeOfComplement(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    InputUrp urp(shape);
    const std::vector<std::uint64_t> none(shape.InputWords(), 0);
    std::vector<std::uint64_t> result(shape.Words(), 0);
    std::vector<std::uint64_t> super(shape.InputWords());
    if (AllOutputsFull(cover)) {
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            urp.Add(cover[i], none);
        }
        if (!urp.SupercubeOfComplement(super)) {
            return std::nullopt;
        }
        std::copy(super.begin(), super.end(), result.begin());
        for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
            result[w] = shape.FullWord(w);
        }
        return result;
    }
    bool any = false;
    for (const auto& group : OutputGroups(cover)) {
        urp.Clear();
        for (std::size_t i = 0; i < cover.Size(); ++i) {
            if (HasOutput(shape, cover[i], group.front())) {
                urp.Add(cover[i], none);
            }
        }
        if (!urp.SupercubeOfComplement(super)) {
            continue;
        }
        any = true;
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            result[w] |= super[w];
        }
        for (const std::uint32_t j : group) {
            SetOutput(shape, result, j, true);
        }
    }
    return any ? std::optional<std::vector<std::uint64_t>>(std::move(result)) : std::nullopt;
}

}  // namespace qmsop
