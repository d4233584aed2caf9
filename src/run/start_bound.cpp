// SPDX-License-Identifier: MIT
#include "run/start_bound.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace qmsop {

namespace {

// Candidate points looked for in each cube of the cover.
constexpr std::size_t kCandidates = 8;

using Words = std::vector<std::uint64_t>;

// A care point: an input minterm (each input part 01 or 10) and one output.
struct Point {
    Words inputs;
    std::uint32_t output = 0;
};

// True when the input parts of a and b share a point (no input 00). O(W).
bool InputsMeet(const CubeShape& shape, CubeView a, CubeView b)
{
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        const std::uint64_t x = a[w] & b[w];
        if ((~(x | (x >> 1)) & shape.LowBits(w)) != 0) {
            return false;
        }
    }
    return true;
}

// True when the input part of `a` contains that of `b`. O(W).
bool InputsContain(const CubeShape& shape, CubeView a, CubeView b)
{
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        if ((b[w] & ~a[w]) != 0) {
            return false;
        }
    }
    return true;
}

class Finder {
public:
    Finder(const CubeShape& shape, const Cover& cubes, std::uint64_t& work)
        : shape_(shape), cubes_(cubes), work_(work)
    {
    }

    // Adds to `points` minterms of `region` that no cube of `others`
    // (indices into the cubes) holds, until there are `most`; false when the
    // work runs out.
    bool Find(const std::vector<std::uint32_t>& others, Words region, std::vector<Words>& points,
              std::size_t most)
    {
        if (points.size() >= most || work_ == 0) {
            return work_ != 0;
        }
        --work_;
        std::vector<std::uint32_t> meeting;
        for (const std::uint32_t g : others) {
            if (InputsMeet(shape_, region, cubes_[g])) {
                if (InputsContain(shape_, cubes_[g], region)) {
                    return true;  // nothing of the region is left
                }
                meeting.push_back(g);
            }
        }
        if (meeting.empty()) {
            for (const unsigned value : {1U, 2U}) {
                Words point = region;
                for (std::uint32_t i = 0; i < shape_.NumInputs(); ++i) {
                    if (InputPart(point, i) == 3) {
                        SetInputPart(point, i, value);
                    }
                }
                points.push_back(std::move(point));
            }
            return true;
        }
        // A meeting cube that does not contain the region binds one of its
        // free inputs: split on the one that most of them bind.
        const std::uint32_t split = MostBound(meeting, region);
        for (const unsigned value : {1U, 2U}) {
            Words half = region;
            SetInputPart(half, split, value);
            if (!Find(meeting, std::move(half), points, most)) {
                return false;
            }
        }
        return true;
    }

private:
    std::uint32_t MostBound(const std::vector<std::uint32_t>& meeting, const Words& region) const
    {
        std::uint32_t split = 0;
        std::size_t most = 0;
        for (std::uint32_t i = 0; i < shape_.NumInputs(); ++i) {
            if (InputPart(region, i) != 3) {
                continue;
            }
            std::size_t bound = 0;
            for (const std::uint32_t g : meeting) {
                bound += InputPart(cubes_[g], i) != 3 ? 1 : 0;
            }
            if (bound > most) {
                most = bound;
                split = i;
            }
        }
        return split;
    }

    const CubeShape& shape_;
    const Cover& cubes_;
    std::uint64_t& work_;
};

// For each output, the cubes of `cover` that serve it.
std::vector<std::vector<std::uint32_t>> CubesByOutput(const Cover& cover)
{
    const CubeShape& shape = cover.Shape();
    std::vector<std::vector<std::uint32_t>> serving(shape.NumOutputs());
    for (std::uint32_t c = 0; c < cover.Size(); ++c) {
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, cover[c], o)) {
                serving[o].push_back(c);
            }
        }
    }
    return serving;
}

// Up to kCandidates points of cube c of `cover` (the first cubes of `all`)
// that only c serves among `all`, from c's outputs in order.
std::vector<Point> CandidatesOf(const Cover& all, std::uint32_t c,
                                const std::vector<std::vector<std::uint32_t>>& serving,
                                Finder& finder)
{
    const CubeShape& shape = all.Shape();
    std::vector<Point> candidates;
    for (std::uint32_t o = 0; o < shape.NumOutputs() && candidates.size() < kCandidates; ++o) {
        if (!HasOutput(shape, all[c], o)) {
            continue;
        }
        std::vector<std::uint32_t> others;
        for (const std::uint32_t g : serving[o]) {
            if (g != c) {
                others.push_back(g);
            }
        }
        std::vector<Words> found;
        const Words region(all[c].begin(), all[c].begin() + shape.InputWords());
        const bool more = finder.Find(others, region, found, kCandidates);
        for (Words& point : found) {
            candidates.push_back(Point{std::move(point), o});
        }
        if (!more) {
            break;
        }
    }
    return candidates;
}

// The most points, one per cube, pairwise incompatible, that a greedy pass
// over the cubes in `order` and then exchanges find among the candidates.
template <typename Incompatible>
std::size_t Pack(const std::vector<std::vector<Point>>& candidates,
                 const std::vector<std::uint32_t>& order, const Incompatible& incompatible)
{
    // The greedy pass: each cube's first candidate incompatible with every
    // point taken.
    constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<std::size_t> pick(candidates.size(), kNone);
    std::vector<std::uint32_t> taken;  // the cubes with a point taken
    // The cubes (but `skip`) whose taken point is compatible with p, up to `most`.
    const auto compatibleWith = [&](const Point& p, std::uint32_t skip, std::size_t most) {
        std::vector<std::uint32_t> with;
        for (const std::uint32_t d : taken) {
            if (d != skip && !incompatible(p, candidates[d][pick[d]])) {
                with.push_back(d);
                if (with.size() >= most) {
                    break;
                }
            }
        }
        return with;
    };
    for (const std::uint32_t c : order) {
        for (std::size_t k = 0; k < candidates[c].size() && pick[c] == kNone; ++k) {
            if (compatibleWith(candidates[c][k], c, 1).empty()) {
                pick[c] = k;
                taken.push_back(c);
            }
        }
    }
    // Exchanges: a cube without a point whose candidate p is compatible
    // with one taken point only, of cube d, takes p when another candidate
    // of d is incompatible with p and with every other point taken.
    for (bool changed = true; changed;) {
        changed = false;
        for (const std::uint32_t c : order) {
            for (std::size_t k = 0; k < candidates[c].size() && pick[c] == kNone; ++k) {
                const Point& p = candidates[c][k];
                const std::vector<std::uint32_t> with = compatibleWith(p, c, 2);
                if (with.size() != 1) {
                    continue;
                }
                const std::uint32_t d = with[0];
                for (std::size_t j = 0; j < candidates[d].size(); ++j) {
                    if (j != pick[d] && incompatible(p, candidates[d][j]) &&
                        compatibleWith(candidates[d][j], d, 1).empty()) {
                        pick[d] = j;
                        pick[c] = k;
                        taken.push_back(c);
                        changed = true;
                        break;
                    }
                }
            }
        }
    }
    return taken.size();
}

}  // namespace

std::size_t IndependentPointsBound(const Cover& dc, const Cover& off, const Cover& cover,
                                   std::uint64_t workLimit)
{
    const CubeShape& shape = cover.Shape();
    std::uint64_t work = workLimit;
    const std::vector<std::vector<std::uint32_t>> offOf = CubesByOutput(off);
    Cover all = cover;
    all.Append(dc);
    const std::vector<std::vector<std::uint32_t>> serving = CubesByOutput(all);
    Finder finder(shape, all, work);

    // False when one product can hold both points (or the work runs out).
    Words meet(shape.InputWords());
    const auto incompatible = [&](const Point& p, const Point& q) {
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            meet[w] = p.inputs[w] | q.inputs[w];
        }
        for (const std::uint32_t output : {p.output, q.output}) {
            for (const std::uint32_t r : offOf[output]) {
                if (work == 0) {
                    return false;
                }
                --work;
                if (InputsMeet(shape, meet, off[r])) {
                    return true;
                }
            }
        }
        return false;
    };

    std::vector<std::vector<Point>> candidates(cover.Size());
    for (std::uint32_t c = 0; c < cover.Size(); ++c) {
        candidates[c] = CandidatesOf(all, c, serving, finder);
    }
    // The cubes in the cover's order, and with the most literals first.
    std::vector<std::uint32_t> order(cover.Size());
    std::iota(order.begin(), order.end(), 0U);
    std::size_t bound = Pack(candidates, order, incompatible);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return InputLiterals(shape, cover[a]) > InputLiterals(shape, cover[b]);
    });
    return std::max(bound, Pack(candidates, order, incompatible));
}

}  // namespace qmsop
