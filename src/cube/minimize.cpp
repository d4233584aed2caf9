// SPDX-License-Identifier: MIT
#include "cube/minimize.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <optional>
#include <tuple>
#include <vector>

#include "base/bits.h"
#include "base/check.h"
#include "cube/irredundant.h"
#include "cube/urp.h"

namespace qmsop {

namespace {

using Words = std::vector<std::uint64_t>;

// Products, then input literals, then output bits.
using Cost = std::tuple<std::size_t, std::size_t, std::size_t>;

Cost CostOf(const Cover& cover)
{
    std::size_t literals = 0;
    std::size_t outputs = 0;
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        literals += InputLiterals(cover.Shape(), cover[i]);
        outputs += OutputCount(cover.Shape(), cover[i]);
    }
    return {cover.Size(), literals, outputs};
}

// Each cube's weight: the sum over its bits of how many cubes have that bit.
// A light cube shares little with the others.
std::vector<std::uint64_t> Weights(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::uint32_t> column(static_cast<std::size_t>(shape.Words()) * 64, 0);
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            for (std::uint64_t bits = cover[i][w]; bits != 0; bits &= bits - 1) {
                ++column[w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits))];
            }
        }
    }
    std::vector<std::uint64_t> weight(cover.Size(), 0);
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            for (std::uint64_t bits = cover[i][w]; bits != 0; bits &= bits - 1) {
                weight[i] += column[w * 64 + static_cast<std::uint32_t>(std::countr_zero(bits))];
            }
        }
    }
    return weight;
}

// Below this many ON cubes, the ON-set is split into cubes of one output
// each before the first expand (Unravelled).
constexpr std::size_t kUnravelBelow = 5000;

// Each cube split into one cube per output it serves: the first expand then
// raises every output part from one output, so that a cube given for many
// outputs does not decide the primes' output parts.
Cover Unravelled(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    Cover result(shape);
    Words single(shape.Words());
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
            if (!HasOutput(shape, cover[i], j)) {
                continue;
            }
            std::copy(cover[i].begin(), cover[i].end(), single.begin());
            std::fill(single.begin() + shape.InputWords(), single.end(), 0);
            SetOutput(shape, single, j, true);
            result.Add(single);
        }
    }
    return result;
}

std::vector<std::size_t> OrderBy(const std::vector<std::uint64_t>& key, bool ascending)
{
    std::vector<std::size_t> order(key.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ascending ? key[a] < key[b] : key[a] > key[b];
    });
    return order;
}

// Raises one cube against the OFF-set: the state of one expansion.
class CubeExpansion {
public:
    // The memory of the expansions against `off` (offIndex: its MeetIndex,
    // off not empty), kept from one to the next; Start begins one.
    CubeExpansion(const Cover& off, const MeetIndex& offIndex)
        : off_(off),
          offIndex_(offIndex),
          shape_(off.Shape()),
          raised_(shape_.Words()),
          free_(shape_.Words()),
          mask_(shape_.Words()),
          activeBits_(offIndex.RowWords()),
          reachBits_(offIndex.RowWords()),
          one_(offIndex.RowWords()),
          two_(offIndex.RowWords()),
          kept_(offIndex.RowWords()),
          lowered_(offIndex.RowWords()),
          meets_(offIndex.RowWords()),
          served_(offIndex.RowWords()),
          anyOutput_(offIndex.RowWords(), 0)
    {
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            OrOutputRows(w, shape_.FullWord(w), anyOutput_);
        }
    }

    // Begins the expansion of `cube`: every part it lacks is free (every
    // input part only, when inputsOnly), every OFF cube active.
    void Start(CubeView cube, bool inputsOnly)
    {
        std::copy(cube.begin(), cube.end(), raised_.begin());
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            const bool allowed = !inputsOnly || w < shape_.InputWords();
            free_[w] = allowed ? shape_.FullWord(w) & ~raised_[w] : 0;
        }
        std::fill(activeBits_.begin(), activeBits_.end(), ~std::uint64_t{0});
        if (off_.Size() % 64 != 0) {
            activeBits_.back() = (std::uint64_t{1} << (off_.Size() % 64)) - 1;
        }
        activeCount_ = 0;
        // Every input is free or may take its other value: the OFF cubes
        // within reach are those that share an output with raised ∪ free.
        bool everyOutput = true;
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            everyOutput = everyOutput && (raised_[w] | free_[w]) == shape_.FullWord(w);
        }
        if (everyOutput) {
            reachBits_ = anyOutput_;  // the OR of every output's row, made once
        } else {
            std::fill(reachBits_.begin(), reachBits_.end(), 0);
            for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
                OrOutputRows(w, raised_[w] | free_[w], reachBits_);
            }
        }
        UpdateByRows();
    }

    const Words& Raised() const { return raised_; }
    const Words& Free() const { return free_; }

    // True when g lies within the cube raised by every free part.
    bool Reachable(CubeView g) const
    {
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            if ((g[w] & ~(raised_[w] | free_[w])) != 0) {
                return false;
            }
        }
        return true;
    }

    // True when raising to raised ∪ g meets no OFF cube (g within reach).
    bool Feasible(CubeView g, Words& super) const
    {
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            if ((g[w] & ~(raised_[w] | free_[w])) != 0) {
                return false;
            }
            super[w] = raised_[w] | g[w];
        }
        std::size_t bound = 0;  // super's literals and outputs: its rows
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            bound += w < shape_.InputWords()
                         ? BitCount((super[w] ^ (super[w] >> 1)) & shape_.LowBits(w))
                         : BitCount(super[w]);
        }
        if (bound * live_.size() < activeCount_ * shape_.Words()) {
            return !MeetsActive(super);
        }
        for (const std::size_t k : live_) {
            for (std::uint64_t b = activeBits_[k]; b != 0; b &= b - 1) {
                const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(b));
                if (Intersects(shape_, super, off_[r])) {
                    return false;
                }
            }
        }
        return true;
    }

    // True when an active OFF cube meets c, found on the OFF-set's rows:
    // O(c's literals and outputs · live words).
    bool MeetsActive(const Words& c) const
    {
        for (const std::size_t k : live_) {
            meets_[k] = activeBits_[k];
            served_[k] = 0;
        }
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            const std::uint64_t x = c[w];
            for (std::uint64_t b = (x ^ (x >> 1)) & shape_.LowBits(w); b != 0; b &= b - 1) {
                const auto low = static_cast<std::uint32_t>(std::countr_zero(b));
                const std::uint64_t* row =
                    offIndex_.Row(std::size_t{w} * 64 + low + (((x >> low) & 1u) != 0 ? 0 : 1));
                for (const std::size_t k : live_) {
                    meets_[k] &= row[k];
                }
            }
        }
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            for (std::uint64_t b = c[w]; b != 0; b &= b - 1) {
                const std::uint64_t* row = offIndex_.Row(OutputRow(w, b));
                for (const std::size_t k : live_) {
                    served_[k] |= row[k];
                }
            }
        }
        return std::any_of(live_.begin(), live_.end(),
                           [&](std::size_t k) { return (meets_[k] & served_[k]) != 0; });
    }

    void RaiseTo(const Words& super)
    {
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            raised_[w] = super[w];
            free_[w] &= ~super[w];
        }
        Update();
    }

    // For every free part, how many active OFF cubes it keeps away (their
    // meeting with the cube would need that part raised).
    void CountBlocks(std::vector<std::uint32_t>& blocks)
    {
        std::fill(blocks.begin(), blocks.end(), 0);
        for (const std::size_t k : live_) {
            for (std::uint64_t a = activeBits_[k]; a != 0; a &= a - 1) {
                const CubeView r = off_[k * 64 + static_cast<std::size_t>(std::countr_zero(a))];
                DisjointMask(r);
                for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
                    for (std::uint64_t b = free_[w] & r[w] & mask_[w]; b != 0; b &= b - 1) {
                        ++blocks[w * 64 + static_cast<std::uint32_t>(std::countr_zero(b))];
                    }
                }
            }
        }
    }

    // Keeps lowered, one at a time, the free part that keeps most OFF cubes
    // away, until no OFF cube can be met; then raises every free part (a
    // greedy cover of the blocking matrix: the largest cube it finds).
    void LowerFewest()
    {
        std::vector<std::uint32_t> blocks(static_cast<std::size_t>(shape_.Words()) * 64);
        while (activeCount_ != 0) {
            CountBlocks(blocks);
            const auto best = static_cast<std::size_t>(
                std::max_element(blocks.begin(), blocks.end()) - blocks.begin());
            Lower(static_cast<std::uint32_t>(best / 64), std::uint64_t{1} << (best % 64));
            Update();
        }
        Words raised = raised_;
        for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
            raised[w] |= free_[w];
        }
        RaiseTo(raised);
    }

    // Raises the free parts one at a time, those that block fewest OFF
    // cubes first, until the cube is prime.
    void RaiseRest()
    {
        std::vector<std::uint32_t> blocks(static_cast<std::size_t>(shape_.Words()) * 64);
        Words raise(shape_.Words());
        while (std::any_of(free_.begin(), free_.end(), [](std::uint64_t x) { return x != 0; })) {
            CountBlocks(blocks);
            std::uint32_t best = 0;
            std::uint32_t bestBlocks = ~std::uint32_t{0};
            std::fill(raise.begin(), raise.end(), 0);
            for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
                for (std::uint64_t b = free_[w]; b != 0; b &= b - 1) {
                    const std::uint32_t bit =
                        w * 64 + static_cast<std::uint32_t>(std::countr_zero(b));
                    if (blocks[bit] == 0) {
                        raise[w] |= b & (~b + 1);
                    } else if (blocks[bit] < bestBlocks) {
                        bestBlocks = blocks[bit];
                        best = bit;
                    }
                }
            }
            if (std::all_of(raise.begin(), raise.end(), [](std::uint64_t x) { return x == 0; })) {
                raise[best / 64] |= std::uint64_t{1} << (best % 64);
            }
            for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
                raise[w] |= raised_[w];
            }
            RaiseTo(raise);
        }
    }

private:
    // Sets mask_ to the parts of the variables on which raised_ and r are
    // disjoint; returns how many there are (0, 1, or 2 and more).
    std::uint32_t DisjointMask(CubeView r)
    {
        std::uint32_t distance = 0;
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            const std::uint64_t x = raised_[w] & r[w];
            const std::uint64_t empty = ~(x | (x >> 1)) & shape_.LowBits(w);
            mask_[w] = empty | (empty << 1);
            distance += empty == 0 ? 0 : (empty & (empty - 1)) == 0 ? 1 : 2;
        }
        bool meet = false;
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            meet = meet || (raised_[w] & r[w]) != 0;
        }
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            mask_[w] = meet ? 0 : shape_.FullWord(w);
        }
        return distance + (meet ? 0 : 1);
    }

    // ORs into `into` the rows of the output parts `bits` of word w.
    void OrOutputRows(std::uint32_t w, std::uint64_t bits, Words& into) const
    {
        for (std::uint64_t b = bits; b != 0; b &= b - 1) {
            const std::uint64_t* row = offIndex_.Row(OutputRow(w, b));
            for (std::size_t k = 0; k < into.size(); ++k) {
                into[k] |= row[k];
            }
        }
    }

    // The MeetIndex row of output part bit b (its lowest set bit) of word w.
    std::size_t OutputRow(std::uint32_t w, std::uint64_t b) const
    {
        return 2 * std::size_t{shape_.NumInputs()} + std::size_t{w - shape_.InputWords()} * 64 +
               static_cast<std::size_t>(std::countr_zero(b));
    }

    // Lowers, for good, the free parts `bits` of word w, and drops from
    // reachBits_ the active OFF cubes that no longer meet raised ∪ free
    // (only the words of live_, those that hold an active cube, are kept
    // up to date: a cube dropped from the active ones never returns).
    void Lower(std::uint32_t w, std::uint64_t bits)
    {
        bits &= free_[w];
        if (bits == 0) {
            return;
        }
        free_[w] &= ~bits;
        const std::uint64_t reach = raised_[w] | free_[w];
        if (w < shape_.InputWords()) {
            // Each input lowered keeps one value (raised_ is never empty).
            for (std::uint64_t b = (bits | (bits >> 1)) & shape_.LowBits(w); b != 0; b &= b - 1) {
                const auto low = static_cast<std::uint32_t>(std::countr_zero(b));
                const std::uint64_t allowed = (reach >> low) & 3u;
                if (allowed == 3) {
                    continue;
                }
                const std::uint64_t* row =
                    offIndex_.Row(std::size_t{w} * 64 + low + (allowed == 1 ? 0 : 1));
                for (const std::size_t k : live_) {
                    reachBits_[k] &= row[k];
                }
            }
            return;
        }
        // The active cubes of a lowered output may now share no output with
        // raised ∪ free: each is checked.
        for (const std::size_t k : live_) {
            lowered_[k] = 0;
        }
        for (std::uint64_t b = bits; b != 0; b &= b - 1) {
            const std::uint64_t* row = offIndex_.Row(OutputRow(w, b));
            for (const std::size_t k : live_) {
                lowered_[k] |= row[k];
            }
        }
        const std::uint32_t outputWords = shape_.Words() - shape_.InputWords();
        if (outputWords == 1) {
            // One output word (64 outputs or fewer): its reach read once.
            const std::uint64_t reachOut =
                raised_[shape_.InputWords()] | free_[shape_.InputWords()];
            for (const std::size_t k : live_) {
                std::uint64_t drop = 0;
                for (std::uint64_t b = lowered_[k] & reachBits_[k] & activeBits_[k]; b != 0;
                     b &= b - 1) {
                    const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(b));
                    drop |= (offIndex_.Outputs(r)[0] & reachOut) == 0 ? b & (~b + 1) : 0;
                }
                reachBits_[k] &= ~drop;
            }
            return;
        }
        for (const std::size_t k : live_) {
            for (std::uint64_t b = lowered_[k] & reachBits_[k] & activeBits_[k]; b != 0;
                 b &= b - 1) {
                const std::uint64_t* outputs =
                    offIndex_.Outputs(k * 64 + static_cast<std::size_t>(std::countr_zero(b)));
                bool meets = false;
                for (std::uint32_t v = 0; v < outputWords && !meets; ++v) {
                    const std::uint32_t at = shape_.InputWords() + v;
                    meets = ((raised_[at] | free_[at]) & outputs[v]) != 0;
                }
                if (!meets) {
                    reachBits_[k] &= ~(b & (~b + 1));
                }
            }
        }
    }

    // Lowers, for good, the free parts of the one variable (an input or
    // the output part) on which OFF cube r and raised_ are disjoint.
    void LowerOneAway(CubeView r)
    {
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            const std::uint64_t x = raised_[w] & r[w];
            const std::uint64_t empty = ~(x | (x >> 1)) & shape_.LowBits(w);
            if (empty != 0) {
                Lower(w, r[w] & (empty | (empty << 1)));
                return;
            }
        }
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            Lower(w, r[w]);
        }
    }

    // Drops the OFF cubes that can no longer be met and lowers, for good,
    // the parts that would meet an OFF cube one variable away, taking the
    // active cubes in order: a cube is dropped when it no longer meets
    // raised ∪ free at its turn. Cube by cube while few are active, else on
    // the OFF-set's bit rows: the same result.
    void Update()
    {
        std::size_t literals = 1;
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            literals += BitCount((raised_[w] ^ (raised_[w] >> 1)) & shape_.LowBits(w));
        }
        if (activeCount_ * shape_.Words() <= 2 * literals * live_.size()) {
            UpdateByCubes();
        } else {
            UpdateByRows();
        }
    }

    // Update, each active cube's distance from raised_ taken from its words:
    // O(active · W).
    void UpdateByCubes()
    {
        for (const std::size_t k : live_) {
            for (std::uint64_t a = activeBits_[k]; a != 0; a &= a - 1) {
                UpdateCube(k * 64 + static_cast<std::size_t>(std::countr_zero(a)));
            }
        }
    }

    // UpdateByCubes of active OFF cube r.
    void UpdateCube(std::size_t r)
    {
        const CubeView cube = off_[r];
        bool reachable = true;
        std::uint32_t distance = 0;
        for (std::uint32_t w = 0; w < shape_.InputWords() && reachable; ++w) {
            const std::uint64_t x = raised_[w] & cube[w];
            const std::uint64_t empty = ~(x | (x >> 1)) & shape_.LowBits(w);
            if (empty != 0) {
                const std::uint64_t y = (raised_[w] | free_[w]) & cube[w];
                reachable = (~(y | (y >> 1)) & shape_.LowBits(w)) == 0;
                distance += (empty & (empty - 1)) == 0 ? 1 : 2;
            }
        }
        bool meet = false;
        bool reach = false;
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            meet = meet || (raised_[w] & cube[w]) != 0;
            reach = reach || ((raised_[w] | free_[w]) & cube[w]) != 0;
        }
        distance += meet ? 0 : 1;
        if (reachable && reach && distance != 1) {
            return;
        }
        activeBits_[r / 64] &= ~(std::uint64_t{1} << (r % 64));
        --activeCount_;
        if (reachable && reach) {
            LowerOneAway(cube);
        }
    }

    // Update with the distances from raised_ counted on the OFF-set's bit
    // rows (one_: one variable or more apart, two_: two or more),
    // O(literals · |OFF| / 64); each cube one away costs O(W).
    void UpdateByRows()
    {
        // Only the words of the rows that hold an active cube are counted.
        live_.clear();
        for (std::size_t k = 0; k < activeBits_.size(); ++k) {
            if (activeBits_[k] != 0) {
                live_.push_back(k);
            }
            one_[k] = 0;
            two_[k] = 0;
        }
        const auto apart = [&](const std::uint64_t* meets) {
            for (const std::size_t k : live_) {
                const std::uint64_t away = ~meets[k];
                two_[k] |= one_[k] & away;
                one_[k] |= away;
            }
        };
        for (std::uint32_t w = 0; w < shape_.InputWords(); ++w) {
            const std::uint64_t x = raised_[w];
            for (std::uint64_t b = (x ^ (x >> 1)) & shape_.LowBits(w); b != 0; b &= b - 1) {
                const auto low = static_cast<std::uint32_t>(std::countr_zero(b));
                apart(offIndex_.Row(std::size_t{w} * 64 + low + (((x >> low) & 1u) != 0 ? 0 : 1)));
            }
        }
        std::fill(kept_.begin(), kept_.end(), 0);
        for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
            for (std::uint64_t b = raised_[w]; b != 0; b &= b - 1) {
                const std::uint64_t* row = offIndex_.Row(OutputRow(w, b));
                for (const std::size_t k : live_) {
                    kept_[k] |= row[k];
                }
            }
        }
        apart(kept_.data());
        std::fill(kept_.begin(), kept_.end(), 0);
        std::size_t next = 0;  // the cubes before it are settled
        // Keeps the cubes [next, end) that are not one away and still within reach.
        const auto settle = [&](std::size_t end) {
            for (std::size_t at = next; at < end;) {
                const std::size_t k = at / 64;
                const std::size_t stop = std::min(end, (k + 1) * 64);
                const std::uint64_t high =
                    stop % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (stop % 64)) - 1;
                const std::uint64_t range = high & ~((std::uint64_t{1} << (at % 64)) - 1);
                kept_[k] |= activeBits_[k] & reachBits_[k] & ~(one_[k] & ~two_[k]) & range;
                at = stop;
            }
            next = end;
        };
        for (const std::size_t k : live_) {
            for (std::uint64_t b = activeBits_[k] & one_[k] & ~two_[k]; b != 0; b &= b - 1) {
                const std::size_t r = k * 64 + static_cast<std::size_t>(std::countr_zero(b));
                settle(r);
                next = r + 1;
                if (((reachBits_[k] >> (r % 64)) & 1u) != 0) {
                    LowerOneAway(off_[r]);
                }
            }
        }
        settle(off_.Size());
        activeBits_.swap(kept_);
        activeCount_ = 0;
        for (const std::size_t k : live_) {
            activeCount_ += BitCount(activeBits_[k]);
        }
    }

    const Cover& off_;
    const MeetIndex& offIndex_;
    const CubeShape& shape_;
    Words raised_;
    Words free_;
    Words mask_;
    Words activeBits_;               // the OFF cubes that may still be met
    std::size_t activeCount_ = 0;    // the bits of activeBits_
    Words reachBits_;                // the OFF cubes that meet raised ∪ free
    Words one_;                      // one variable or more away from raised_
    Words two_;                      // two or more away
    Words kept_;                     // scratch of Update
    std::vector<std::size_t> live_;  // the words of activeBits_ not 0
    Words lowered_;                  // scratch of Lower
    mutable Words meets_;            // scratch of MeetsActive
    mutable Words served_;           // scratch of MeetsActive
    Words anyOutput_;                // the OFF cubes with an output (all of them)
};

class Minimizer {
public:
    // off: the complement of care (on ∪ dc), or nullopt past the budget.
    // offIndex: the MeetIndex of off (of care without one).
    Minimizer(const Cover& on, const Cover& dc, const Cover& care, const std::optional<Cover>& off,
              const MeetIndex& offIndex, const MinimizeParams& params, bool lowerFirst)
        : lowerFirst_(lowerFirst),
          params_(params),
          shape_(on.Shape()),
          on_(on),
          dc_(dc),
          care_(care),
          off_(off ? *off : care),
          offIndex_(offIndex),
          hasOff_(off.has_value())
    {
        QMSOP_ASSERT(on.Shape() == dc.Shape());
        if (hasOff_) {
            expansion_.emplace(off_, offIndex_);
            again_.emplace(off_, offIndex_);
        }
    }

    // The pass's cover, not yet checked.
    Cover Run(MinimizeStats& stats)
    {
        stats.offCubes = hasOff_ ? off_.Size() : 0;
        stats.withoutOff = !hasOff_;
        Cover f = on_.Size() < kUnravelBelow ? Unravelled(on_) : on_;
        RemoveContained(f);
        f = Expand(f, false);
        Cover d = dc_;
        f = IrredundantCover(f, d);
        Cover essential(shape_);
        if (params_.essentials) {
            essential = TakeEssentials(f, d);
            d.Append(essential);
        }
        stats.essentialCubes = essential.Size();
        Iterate(f, d, stats);
        f.Append(essential);
        if (params_.makeSparse) {
            MakeSparse(f, dc_);
        }
        stats.products = f.Size();
        stats.literals = std::get<1>(CostOf(f));
        return f;
    }

private:
    void Iterate(Cover& f, const Cover& d, MinimizeStats& stats)
    {
        for (;;) {
            Cost cost = CostOf(f);
            for (;;) {
                if (params_.maxRounds != 0 && stats.rounds >= params_.maxRounds) {
                    return;
                }
                ++stats.rounds;
                std::vector<bool> prime;
                const Cover reduced = Reduce(f, d, stats.rounds % 2 == 1, prime);
                Cover next = IrredundantCover(Expand(reduced, false, &prime), d);
                const Cost nextCost = CostOf(next);
                if (nextCost >= cost) {
                    if (nextCost == cost) {
                        f = std::move(next);
                    }
                    break;
                }
                f = std::move(next);
                cost = nextCost;
            }
            if (!params_.lastGasp) {
                return;
            }
            Cover gasp = LastGasp(f, d);
            if (CostOf(gasp) >= cost) {
                return;
            }
            ++stats.lastGasps;
            f = std::move(gasp);
        }
    }

    // Each cube raised to a prime, lightest first; cubes inside an earlier
    // prime are dropped. A cube that `prime` marks is one already (raising
    // it would give it back) and is taken as it is.
    Cover Expand(const Cover& f, bool inputsOnly, const std::vector<bool>* prime = nullptr) const
    {
        const std::vector<std::size_t> order = OrderBy(Weights(f), true);
        std::vector<bool> covered(f.Size(), false);
        Cover primes(shape_);
        Words super(shape_.Words());
        const MeetIndex index(f);
        std::vector<std::size_t> inside;
        for (const std::size_t i : order) {
            if (covered[i]) {
                continue;
            }
            const Words raised = prime != nullptr && (*prime)[i]
                                     ? Words(f[i].begin(), f[i].end())
                                     : Raise(f, &index, covered, i, inputsOnly, super);
            index.Inside(raised, inside);
            for (const std::size_t j : inside) {
                covered[j] = true;
            }
            covered[i] = true;
            primes.Add(raised);
        }
        RemoveContained(primes);
        return primes;
    }

    // Cube i of f raised to a prime: against the OFF-set, over other cubes
    // of f first, when there is one; else part by part, each kept when the
    // care set covers the raised cube. index: f's MeetIndex (needed unless
    // inputsOnly).
    Words Raise(const Cover& f, const MeetIndex* index, const std::vector<bool>& covered,
                std::size_t i, bool inputsOnly, Words& super) const
    {
        if (hasOff_) {
            CubeExpansion& expansion = *expansion_;
            expansion.Start(f[i], inputsOnly);
            if (!inputsOnly) {
                CoverOthers(f, *index, covered, i, expansion, super);
            }
            if (lowerFirst_) {
                expansion.LowerFewest();
                CubeExpansion& again = *again_;
                again.Start(expansion.Raised(), inputsOnly);
                again.RaiseRest();
                return again.Raised();
            }
            expansion.RaiseRest();
            return expansion.Raised();
        }
        Words cube(f[i].begin(), f[i].end());
        const std::uint32_t words = inputsOnly ? shape_.InputWords() : shape_.Words();
        for (std::uint32_t w = 0; w < words; ++w) {
            for (std::uint64_t b = shape_.FullWord(w) & ~cube[w]; b != 0; b &= b - 1) {
                cube[w] |= b & (~b + 1);
                if (!CoversCube(care_, cube)) {
                    cube[w] &= ~(b & (~b + 1));
                }
            }
        }
        return cube;
    }

    // Raises the cube over other cubes of f while that meets no OFF cube,
    // each time to the cube that brings most others with it; when none can
    // be taken whole, raises the free part that most of the reachable ones
    // need.
    static void CoverOthers(const Cover& f, const MeetIndex& index,
                            const std::vector<bool>& covered, std::size_t self,
                            CubeExpansion& expansion, Words& super)
    {
        const CubeShape& shape = f.Shape();
        const std::uint32_t words = shape.Words();
        Words feasible;  // the feasible raises, one after another
        // The cubes within reach and not yet inside: a raise never brings a
        // cube back within reach, so each pass filters the last one's list.
        std::vector<std::size_t> reachable;
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            super[w] = expansion.Raised()[w] | expansion.Free()[w];
        }
        index.Inside(super, reachable);
        std::erase_if(reachable, [&](std::size_t j) { return j == self || covered[j]; });
        for (;;) {
            feasible.clear();
            std::size_t kept = 0;
            for (const std::size_t j : reachable) {
                if (Contains(expansion.Raised(), f[j]) || !expansion.Reachable(f[j])) {
                    continue;
                }
                reachable[kept++] = j;
                if (expansion.Feasible(f[j], super)) {
                    feasible.insert(feasible.end(), super.begin(), super.end());
                }
            }
            reachable.resize(kept);
            if (reachable.empty()) {
                return;
            }
            if (feasible.empty()) {
                RaiseMostWanted(f, reachable, expansion);
                continue;
            }
            const std::size_t count = feasible.size() / words;
            const auto raise = [&](std::size_t a) {
                return CubeView(feasible.data() + a * words, words);
            };
            std::size_t best = 0;
            std::size_t bestScore = 0;
            for (std::size_t a = 0; a < count; ++a) {
                std::size_t score = 0;
                if (count <= 64) {
                    for (std::size_t other = 0; other < count; ++other) {
                        score += Contains(raise(a), raise(other)) ? 1 : 0;
                    }
                } else {
                    std::size_t bits = 0;
                    for (std::uint32_t w = 0; w < words; ++w) {
                        bits += std::size_t{BitCount(raise(a)[w])};
                    }
                    score = 64 * static_cast<std::size_t>(words) + 1 - bits;
                }
                if (score > bestScore) {
                    bestScore = score;
                    best = a;
                }
            }
            super.assign(raise(best).begin(), raise(best).end());
            expansion.RaiseTo(super);
        }
    }

    // Raises the free part that most of the reachable cubes have.
    static void RaiseMostWanted(const Cover& f, const std::vector<std::size_t>& reachable,
                                CubeExpansion& expansion)
    {
        const CubeShape& shape = f.Shape();
        std::vector<std::uint32_t> wanted(static_cast<std::size_t>(shape.Words()) * 64, 0);
        for (const std::size_t j : reachable) {
            for (std::uint32_t w = 0; w < shape.Words(); ++w) {
                for (std::uint64_t b = f[j][w] & expansion.Free()[w]; b != 0; b &= b - 1) {
                    ++wanted[w * 64 + static_cast<std::uint32_t>(std::countr_zero(b))];
                }
            }
        }
        const auto best = static_cast<std::size_t>(std::max_element(wanted.begin(), wanted.end()) -
                                                   wanted.begin());
        Words raised = expansion.Raised();
        raised[best / 64] |= std::uint64_t{1} << (best % 64);
        expansion.RaiseTo(raised);
    }

    static Cover Join(Cover a, const Cover& b)
    {
        a.Append(b);
        return a;
    }

    // Removes and returns the essential primes of f: a cube is essential
    // when its consensus with the other cubes and DC does not cover it
    // (every consensus: for the output part, also that of meeting cubes).
    Cover TakeEssentials(Cover& f, const Cover& d) const
    {
        Cover essential(shape_);
        std::vector<bool> keep(f.Size(), true);
        Words consensus(shape_.Words());
        const Cover all = Join(f, d);
        const MeetIndex index(all);
        std::vector<std::size_t> near;
        Cover around(shape_);  // its memory reused from cube to cube
        CubeCheckMemory memory(shape_);
        for (std::size_t i = 0; i < f.Size(); ++i) {
            around.Clear();
            const auto add = [&](CubeView g) {
                if (!Consensus(shape_, g, f[i], consensus)) {
                    return;
                }
                if (Intersects(shape_, g, f[i])) {
                    // The output part is many-valued: meeting cubes have
                    // the consensus with their outputs joined, which
                    // contains their intersection (so that one is left out).
                    for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
                        consensus[w] = g[w] | f[i][w];
                    }
                }
                around.Add(consensus);
            };
            // Only cubes at distance 1 or less have a consensus with f[i].
            index.Near(f[i], near);
            for (const std::size_t j : near) {
                if (j != i) {
                    add(all[j]);
                }
            }
            if (!CoversCube(around, f[i], memory)) {
                keep[i] = false;
                essential.Add(f[i]);
            }
        }
        f.Keep(keep);
        return essential;
    }

    // Each cube shrunk to the smallest cube that still covers what the others
    // and DC leave to it; a cube left nothing goes. The order: by distance
    // from the largest cube (DistanceOrder), or heaviest first. Sets
    // `unchanged` to the result's cubes that kept every part (primes stay
    // primes).
    Cover Reduce(const Cover& f, const Cover& d, bool byDistance,
                 std::vector<bool>& unchanged) const
    {
        Cover all = Join(f, d);
        // Reduced cubes only lose points: the index stays a superset.
        const MeetIndex index(all);
        std::vector<bool> skip(all.Size(), false);
        std::vector<bool> keep(f.Size(), true);
        std::vector<bool> same(f.Size(), false);
        for (const std::size_t i : byDistance ? DistanceOrder(f) : OrderBy(Weights(f), false)) {
            skip[i] = true;
            auto super = SupercubeOutside(all, all[i], skip, index);
            if (!super) {
                keep[i] = false;  // a dropped cube stays skipped
                continue;
            }
            skip[i] = false;
            same[i] = std::equal(super->begin(), super->end(), all[i].begin());
            std::copy(super->begin(), super->end(), all[i].begin());
        }
        unchanged.clear();
        for (std::size_t i = 0; i < f.Size(); ++i) {
            if (keep[i]) {
                unchanged.push_back(same[i]);
            }
        }
        keep.resize(all.Size(), false);
        all.Keep(keep);
        return all;
    }

    // The cube with most points first, then the others by their distance
    // from it, nearest first, larger cubes first among equals.
    std::vector<std::size_t> DistanceOrder(const Cover& f) const
    {
        std::vector<std::uint64_t> literals(f.Size());
        std::size_t largest = 0;
        for (std::size_t i = 0; i < f.Size(); ++i) {
            literals[i] = InputLiterals(shape_, f[i]);
            if (literals[i] < literals[largest]) {
                largest = i;
            }
        }
        std::vector<std::uint64_t> key(f.Size());
        for (std::size_t i = 0; i < f.Size(); ++i) {
            key[i] = i == largest ? 0
                                  : (std::uint64_t{Distance(shape_, f[i], f[largest])} + 1) * 4096 +
                                        literals[i];
        }
        return OrderBy(key, true);
    }

    // Reduces every cube against the unreduced others; for each reduced cube,
    // the supercube with every other reduced cube that meets no OFF cube is a
    // candidate; the candidates, made prime, join the cover, and irredundant
    // keeps the result if it is cheaper.
    Cover LastGasp(const Cover& f, const Cover& d) const
    {
        Cover reduced(shape_);
        std::vector<bool> smaller;
        const Cover all = Join(f, d);
        const MeetIndex index(all);
        std::vector<bool> skip(all.Size(), false);
        for (std::size_t i = 0; i < f.Size(); ++i) {
            skip[i] = true;
            auto super = SupercubeOutside(all, f[i], skip, index);
            skip[i] = false;
            if (!super) {
                continue;
            }
            reduced.Add(*super);
            smaller.push_back(!std::equal(super->begin(), super->end(), f[i].begin()));
        }
        Cover candidates = GaspCandidates(reduced, smaller);
        for (std::size_t i = 0; i < reduced.Size(); ++i) {
            if (smaller[i]) {
                candidates.Add(reduced[i]);
            }
        }
        if (candidates.Empty()) {
            return f;
        }
        RemoveContained(candidates);
        Cover merged = Join(f, Expand(candidates, false));
        RemoveContained(merged);
        return IrredundantCover(merged, d);
    }

    // The supercubes of each reduced cube (smaller marks them) with each other
    // cube of `reduced` that stay clear of the OFF-set.
    Cover GaspCandidates(const Cover& reduced, const std::vector<bool>& smaller) const
    {
        Cover candidates(shape_);
        Words super(shape_.Words());
        for (std::size_t i = 0; i < reduced.Size(); ++i) {
            if (!smaller[i]) {
                continue;
            }
            if (!hasOff_) {
                for (std::size_t j = 0; j < reduced.Size(); ++j) {
                    for (std::uint32_t w = 0; w < shape_.Words(); ++w) {
                        super[w] = reduced[i][w] | reduced[j][w];
                    }
                    if (j != i && CoversCube(care_, super)) {
                        candidates.Add(super);
                    }
                }
                continue;
            }
            CubeExpansion& expansion = *expansion_;
            expansion.Start(reduced[i], false);
            for (std::size_t j = 0; j < reduced.Size(); ++j) {
                if (j != i && expansion.Feasible(reduced[j], super)) {
                    candidates.Add(super);
                }
            }
        }
        return candidates;
    }

    // Drops each output bit that the other cubes and DC cover for that
    // output, then raises inputs against the OFF-set.
    void MakeSparse(Cover& f, const Cover& d) const
    {
        Cover all = Join(f, d);
        // Dropped output bits only take points away: the index stays a superset.
        const MeetIndex index(all);
        std::vector<bool> skip(all.Size(), false);
        for (std::size_t i = 0; i < f.Size(); ++i) {
            skip[i] = true;
            for (std::uint32_t j = 0; j < shape_.NumOutputs(); ++j) {
                if (!HasOutput(shape_, f[i], j) || OutputCount(shape_, f[i]) == 1) {
                    continue;
                }
                Words single(f[i].begin(), f[i].end());
                for (std::uint32_t w = shape_.InputWords(); w < shape_.Words(); ++w) {
                    single[w] = 0;
                }
                SetOutput(shape_, single, j, true);
                if (CoversCube(all, single, skip, index)) {
                    SetOutput(shape_, f[i], j, false);
                    SetOutput(shape_, all[i], j, false);
                }
            }
            skip[i] = false;
        }
        Cover raised(shape_);
        const std::vector<bool> covered(f.Size(), true);
        Words super(shape_.Words());
        for (std::size_t i = 0; i < f.Size(); ++i) {
            raised.Add(Raise(f, nullptr, covered, i, true, super));
        }
        f = std::move(raised);
    }

    bool lowerFirst_;  // prime by greedy lowering, not by raising
    const MinimizeParams& params_;
    const CubeShape& shape_;
    const Cover& on_;
    const Cover& dc_;
    const Cover& care_;
    const Cover& off_;  // care_ when there is no OFF-set (never read then)
    const MeetIndex& offIndex_;
    bool hasOff_;
    // The memory of Raise's expansions (with an OFF-set), kept between cubes.
    mutable std::optional<CubeExpansion> expansion_;
    mutable std::optional<CubeExpansion> again_;
};

}  // namespace

std::optional<Cover> Minimize(const Cover& on, const Cover& dc, const MinimizeParams& params,
                              MinimizeStats* stats)
{
    QMSOP_ASSERT(on.Shape() == dc.Shape());
    Cover care = on;
    care.Append(dc);
    const std::optional<Cover> off = ComplementWithin(care, params.maxOffCubes);
    const MeetIndex offIndex(off ? *off : Cover(care.Shape()));
    std::optional<Cover> best;
    MinimizeStats bestStats;
    for (std::uint32_t pass = 0; pass < std::max(params.passes, 1u); ++pass) {
        MinimizeStats local;
        Minimizer minimizer(on, dc, care, off, offIndex, params, pass % 2 == 1);
        Cover result = minimizer.Run(local);
        if (!best || CostOf(result) < CostOf(*best)) {
            best = std::move(result);
            bestStats = local;
        }
        if (local.withoutOff) {
            break;  // raised by tautology: the other way is the same
        }
    }
    // Only the cover kept is checked.
    bestStats.verified = IsCoverWithin(*best, on, dc);
    if (!bestStats.verified) {
        best.reset();
    }
    if (stats != nullptr) {
        *stats = bestStats;
    }
    return best;
}

bool IsCoverWithin(const Cover& result, const Cover& on, const Cover& dc)
{
    Cover care = on;
    care.Append(dc);
    const std::vector<bool> none;
    const MeetIndex careIndex(care);
    for (std::size_t i = 0; i < result.Size(); ++i) {
        if (!CoversCube(care, result[i], none, careIndex)) {
            return false;
        }
    }
    Cover covered = result;
    covered.Append(dc);
    const MeetIndex coveredIndex(covered);
    for (std::size_t i = 0; i < on.Size(); ++i) {
        if (!CoversCube(covered, on[i], none, coveredIndex)) {
            return false;
        }
    }
    return true;
}

}  // namespace qmsop
