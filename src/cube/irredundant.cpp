// SPDX-License-Identifier: MIT
#include "cube/irredundant.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

#include "cover/cover.h"
#include "cover/deadline.h"
#include "cube/urp.h"

namespace qmsop {

namespace {

using Words = std::vector<std::uint64_t>;
using Row = std::vector<std::uint32_t>;

// The tag of a cube of E or D in a region: it is no column.
constexpr std::uint32_t kFixed = ~std::uint32_t{0};

// The most regions split for one cover's rows; past it, the partially
// redundant cubes are dropped one at a time instead (DropInTurn).
constexpr std::size_t kMaxRegions = 50000;

// The rows of the regions of partially redundant cubes' spaces, each region
// split on one stack of input words (its halves written in turn above it):
// no allocation per region once the stack is large enough.
//
//   stack: [region: size · IW words][a half: ≤ size · IW words] ...
//
// Only input words are kept: every cube of a region has every output set.
// Each cube carries its tag: its column, or kFixed for a cube of E or D.
class RegionRows {
public:
    RegionRows(const CubeShape& shape, std::vector<Row>& rows, std::size_t& budget)
        : shape_(shape),
          inputWords_(shape.InputWords()),
          rows_(rows),
          budget_(budget),
          bound_(shape.NumInputs()),
          columnBound_(shape.NumInputs()),
          none_(shape.InputWords(), 0),
          urp_(shape)
    {
    }

    // Empties the region. O(1).
    void Clear() { size_ = 0; }
    // Adds a cube of the region: its input words `inputs` (IW words), `tag`.
    void Add(const std::uint64_t* inputs, std::uint32_t tag)
    {
        Reserve(size_ + 1);
        std::copy_n(inputs, inputWords_, words_.data() + size_ * inputWords_);
        tags_[size_] = tag;
        ++size_;
    }
    // Adds the rows of the region: none where E and D cover it; one, the
    // columns whose cubes contain it, once every column cube meeting it
    // contains it; else the rows of its two halves. Each region split
    // spends one unit of the budget; none is added once it is spent.
    void AddRows() { RowsAt(0, size_); }

private:
    const std::uint64_t* Cube(std::size_t i) const { return words_.data() + i * inputWords_; }

    void Reserve(std::size_t cubes)
    {
        if (tags_.size() < cubes) {
            const std::size_t grown = std::max(cubes, 2 * tags_.size());
            tags_.resize(grown);
            words_.resize(grown * inputWords_);
        }
    }

    bool InputsFull(std::size_t i) const
    {
        const std::uint64_t* cube = Cube(i);
        for (std::uint32_t w = 0; w < inputWords_; ++w) {
            if (cube[w] != shape_.FullWord(w)) {
                return false;
            }
        }
        return true;
    }

    // The input to split the region at `begin` on: one where some column
    // cube is not free, the one most cubes are not free in (the first of
    // those); NumInputs() when every column cube is free everywhere.
    std::uint32_t SplitInput(std::size_t begin, std::size_t size)
    {
        std::fill(bound_.begin(), bound_.end(), 0);
        std::fill(columnBound_.begin(), columnBound_.end(), 0);
        for (std::size_t i = begin; i < begin + size; ++i) {
            const std::uint64_t* cube = Cube(i);
            const std::uint8_t column = tags_[i] != kFixed ? 1 : 0;
            for (std::uint32_t w = 0; w < inputWords_; ++w) {
                const std::uint64_t x = cube[w];
                for (std::uint64_t b = ~(x & (x >> 1)) & shape_.LowBits(w); b != 0; b &= b - 1) {
                    const std::uint32_t v =
                        w * 32 + static_cast<std::uint32_t>(std::countr_zero(b)) / 2;
                    ++bound_[v];
                    columnBound_[v] |= column;
                }
            }
        }
        std::uint32_t best = shape_.NumInputs();
        for (std::uint32_t v = 0; v < shape_.NumInputs(); ++v) {
            if (columnBound_[v] != 0 && (best == shape_.NumInputs() || bound_[v] > bound_[best])) {
                best = v;
            }
        }
        return best;
    }

    // Writes the half of the region at `begin` where `input` takes one value
    // (part 1: 0, 2: 1) at `to`, the input raised; returns its size.
    std::size_t Half(std::size_t begin, std::size_t size, std::uint32_t input, unsigned part,
                     std::size_t to)
    {
        Reserve(to + size);
        const std::uint32_t word = input / 32;
        const unsigned shift = 2 * (input % 32);
        const std::uint64_t free = std::uint64_t{3} << shift;
        std::size_t kept = 0;
        for (std::size_t i = begin; i < begin + size; ++i) {
            const std::uint64_t* cube = Cube(i);
            if (((cube[word] >> shift) & part) == 0) {
                continue;
            }
            std::uint64_t* out = words_.data() + (to + kept) * inputWords_;
            for (std::uint32_t w = 0; w < inputWords_; ++w) {
                out[w] = cube[w] | (w == word ? free : 0);
            }
            tags_[to + kept] = tags_[i];
            ++kept;
        }
        return kept;
    }

    void RowsAt(std::size_t begin, std::size_t size)
    {
        if (budget_ == 0) {
            return;
        }
        --budget_;
        for (std::size_t i = begin; i < begin + size; ++i) {
            if (tags_[i] == kFixed && InputsFull(i)) {
                return;
            }
        }
        const std::uint32_t input = SplitInput(begin, size);
        if (input == shape_.NumInputs()) {
            urp_.Clear();
            Row row;
            for (std::size_t i = begin; i < begin + size; ++i) {
                if (tags_[i] == kFixed) {
                    urp_.Add(CubeView(Cube(i), inputWords_), none_);
                } else {
                    row.push_back(tags_[i]);
                }
            }
            if (!urp_.Tautology()) {
                std::sort(row.begin(), row.end());
                rows_.push_back(std::move(row));
            }
            return;
        }
        const std::size_t top = begin + size;
        RowsAt(top, Half(begin, size, input, 1, top));
        RowsAt(top, Half(begin, size, input, 2, top));
    }

    const CubeShape& shape_;
    std::uint32_t inputWords_;
    std::vector<Row>& rows_;
    std::size_t& budget_;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> words_;       // the stack of regions
    std::vector<std::uint32_t> tags_;        // one per cube of the stack
    std::vector<std::uint32_t> bound_;       // SplitInput: cubes not free in each input
    std::vector<std::uint8_t> columnBound_;  // SplitInput: a column cube among them
    std::vector<std::uint64_t> none_;        // IW zero words
    InputUrp urp_;                           // the leaves' tautology
};

// The rows that column `self` (cube p) takes part in: p's space split per
// output of p, then on inputs.
void AddRowsOf(const Cover& fixed, const MeetIndex& fixedIndex, const Cover& partial,
               const MeetIndex& partialIndex, std::uint32_t self, RegionRows& regions)
{
    const CubeShape& shape = partial.Shape();
    const CubeView p = partial[self];
    // The cubes that meet p, found once for all its outputs.
    std::vector<std::size_t> fixedMeet;
    std::vector<std::size_t> partialMeet;
    const auto meeting = [&](const Cover& cover, const MeetIndex& index,
                             std::vector<std::size_t>& meet) {
        index.Candidates(p, meet);
        std::erase_if(meet, [&](std::size_t i) { return !Intersects(shape, cover[i], p); });
    };
    meeting(fixed, fixedIndex, fixedMeet);
    meeting(partial, partialIndex, partialMeet);
    std::vector<std::uint64_t> raised(shape.InputWords());
    for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
        if (!HasOutput(shape, p, j)) {
            continue;
        }
        regions.Clear();
        // Each cube raised outside p.
        const auto add = [&](CubeView q, std::uint32_t tag) {
            if (!HasOutput(shape, q, j)) {
                return;
            }
            for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
                raised[w] = q[w] | (~p[w] & shape.FullWord(w));
            }
            regions.Add(raised.data(), tag);
        };
        for (const std::size_t i : fixedMeet) {
            add(fixed[i], kFixed);
        }
        for (const std::size_t i : partialMeet) {
            add(partial[i], static_cast<std::uint32_t>(i));
        }
        regions.AddRows();
    }
}

// A small set of columns meeting every row, as a heuristic minimum cover:
// repeatedly choose the columns that a row alone still names and delete the
// columns whose open rows another column (as cheap in literals) also meets;
// when neither applies, choose the column of most weight (each open row
// weighs 1/its open length). Then the chosen columns that no row needs are
// dropped, last chosen first.
class RowCover {
public:
    RowCover(const std::vector<Row>& rows, const Cover& partial)
        : rows_(rows),
          rowsOf_(partial.Size()),
          literals_(partial.Size()),
          rowOpen_(rows.size(), true),
          columnOpen_(partial.Size(), true),
          chosen_(partial.Size(), false),
          length_(rows.size())
    {
        for (std::uint32_t r = 0; r < rows.size(); ++r) {
            for (const std::uint32_t c : rows[r]) {
                rowsOf_[c].push_back(r);
            }
            length_[r] = static_cast<std::uint32_t>(rows[r].size());
        }
        for (std::uint32_t c = 0; c < partial.Size(); ++c) {
            literals_[c] = InputLiterals(partial.Shape(), partial[c]);
            pending_.push_back(c);
        }
    }

    std::vector<bool> Solve()
    {
        for (std::uint32_t r = 0; r < rows_.size(); ++r) {
            CheckRow(r);
        }
        for (;;) {
            while (!pending_.empty()) {
                const std::uint32_t c = pending_.back();
                pending_.pop_back();
                if (columnOpen_[c] && Dominated(c)) {
                    Delete(c);
                }
            }
            const std::uint32_t best = Heaviest();
            if (best == kNone) {
                break;
            }
            forcedOnly_ = false;
            Choose(best);
        }
        DropUnneeded();
        return chosen_;
    }

    // True when Solve chose only columns a row alone named once dominated
    // columns were deleted: then its cover has fewest columns, and fewest
    // literals among those (each deletion keeps a minimum: a column no
    // dearer serves the deleted one's rows).
    bool Minimum() const { return forcedOnly_; }

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};

    void CheckRow(std::uint32_t r)
    {
        if (!rowOpen_[r] || length_[r] != 1) {
            return;
        }
        for (const std::uint32_t c : rows_[r]) {
            if (columnOpen_[c]) {
                Choose(c);
                return;
            }
        }
    }

    void Choose(std::uint32_t c)
    {
        chosen_[c] = true;
        order_.push_back(c);
        columnOpen_[c] = false;
        for (const std::uint32_t r : rowsOf_[c]) {
            if (!rowOpen_[r]) {
                continue;
            }
            rowOpen_[r] = false;
            for (const std::uint32_t other : rows_[r]) {
                if (columnOpen_[other]) {
                    pending_.push_back(other);
                }
            }
        }
    }

    void Delete(std::uint32_t c)
    {
        columnOpen_[c] = false;
        for (const std::uint32_t r : rowsOf_[c]) {
            if (rowOpen_[r]) {
                --length_[r];
                CheckRow(r);
            }
        }
    }

    // True when another open column, no dearer, meets every open row of c
    // (or c meets none).
    bool Dominated(std::uint32_t c) const
    {
        std::uint32_t shortest = kNone;
        for (const std::uint32_t r : rowsOf_[c]) {
            if (rowOpen_[r] && (shortest == kNone || length_[r] < length_[shortest])) {
                shortest = r;
            }
        }
        if (shortest == kNone) {
            return true;
        }
        for (const std::uint32_t other : rows_[shortest]) {
            if (other == c || !columnOpen_[other] || literals_[other] > literals_[c]) {
                continue;
            }
            const bool covers =
                std::all_of(rowsOf_[c].begin(), rowsOf_[c].end(), [&](std::uint32_t r) {
                    return !rowOpen_[r] ||
                           std::binary_search(rows_[r].begin(), rows_[r].end(), other);
                });
            if (covers) {
                return true;
            }
        }
        return false;
    }

    std::uint32_t Heaviest() const
    {
        std::uint32_t best = kNone;
        double bestWeight = 0;
        for (std::uint32_t c = 0; c < columnOpen_.size(); ++c) {
            if (!columnOpen_[c]) {
                continue;
            }
            double weight = 0;
            for (const std::uint32_t r : rowsOf_[c]) {
                weight += rowOpen_[r] ? 1.0 / static_cast<double>(length_[r]) : 0.0;
            }
            if (weight > bestWeight ||
                (weight == bestWeight && best != kNone && literals_[c] < literals_[best])) {
                best = c;
                bestWeight = weight;
            }
        }
        return best;
    }

    void DropUnneeded()
    {
        std::vector<std::uint32_t> hits(rows_.size(), 0);
        for (const std::uint32_t c : order_) {
            for (const std::uint32_t r : rowsOf_[c]) {
                ++hits[r];
            }
        }
        for (auto c = order_.rbegin(); c != order_.rend(); ++c) {
            const bool needed = std::any_of(rowsOf_[*c].begin(), rowsOf_[*c].end(),
                                            [&](std::uint32_t r) { return hits[r] == 1; });
            if (!needed) {
                chosen_[*c] = false;
                for (const std::uint32_t r : rowsOf_[*c]) {
                    --hits[r];
                }
            }
        }
    }

    const std::vector<Row>& rows_;
    std::vector<std::vector<std::uint32_t>> rowsOf_;
    std::vector<std::uint32_t> literals_;
    std::vector<bool> rowOpen_;
    std::vector<bool> columnOpen_;
    std::vector<bool> chosen_;
    std::vector<std::uint32_t> length_;   // open columns of each open row
    std::vector<std::uint32_t> pending_;  // columns whose open rows changed
    std::vector<std::uint32_t> order_;
    bool forcedOnly_ = true;  // no column chosen by weight
};

// Past the budget of regions: each partially redundant cube, those of most
// literals first, dropped when the others kept and the fixed cubes cover it.
std::vector<bool> DropInTurn(const Cover& fixed, const Cover& partial)
{
    Cover all = partial;
    all.Append(fixed);
    std::vector<bool> skip(all.Size(), false);
    const MeetIndex index(all);
    std::vector<std::uint32_t> order(partial.Size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return InputLiterals(all.Shape(), all[a]) > InputLiterals(all.Shape(), all[b]);
    });
    for (const std::uint32_t c : order) {
        skip[c] = true;
        skip[c] = CoversCube(all, all[c], skip, index);
    }
    std::vector<bool> chosen(partial.Size());
    for (std::size_t c = 0; c < partial.Size(); ++c) {
        chosen[c] = !skip[c];
    }
    return chosen;
}

// The most search nodes of the exact cover that may improve the greedy one.
constexpr std::uint64_t kExactNodes = 200;

// The rows' cover by fewest columns (then literals) that a branch and bound
// finds within kExactNodes nodes, starting from `greedy`: never worse.
std::vector<bool> ImprovedCover(const std::vector<Row>& rows, const Cover& partial,
                                const std::vector<bool>& greedy)
{
    CoverProblem problem;
    problem.numColumns = static_cast<std::uint32_t>(rows.size());
    problem.rows.resize(partial.Size());
    problem.literals.resize(partial.Size());
    for (std::uint32_t r = 0; r < rows.size(); ++r) {
        for (const std::uint32_t c : rows[r]) {
            problem.rows[c].push_back(r);
        }
    }
    std::vector<std::uint32_t> start;
    for (std::uint32_t c = 0; c < partial.Size(); ++c) {
        problem.literals[c] = InputLiterals(partial.Shape(), partial[c]);
        if (greedy[c]) {
            start.push_back(c);
        }
    }
    Deadline deadline = Deadline::AfterNodes(kExactNodes);
    const ExactCoverResult result = SolveExactCover(problem, start, deadline, false);
    std::vector<bool> chosen(partial.Size(), false);
    for (const std::uint32_t c : result.rows) {
        chosen[c] = true;
    }
    return chosen;
}

}  // namespace

Cover IrredundantCover(const Cover& f, const Cover& d)
{
    const CubeShape& shape = f.Shape();
    Cover all = f;
    all.Append(d);
    std::vector<bool> skip(all.Size(), false);
    std::vector<bool> essential(f.Size(), false);
    const MeetIndex allIndex(all);
    for (std::size_t i = 0; i < f.Size(); ++i) {
        skip[i] = true;
        essential[i] = !CoversCube(all, f[i], skip, allIndex);
        skip[i] = false;
    }
    Cover fixed(shape);
    for (std::size_t i = 0; i < f.Size(); ++i) {
        if (essential[i]) {
            fixed.Add(f[i]);
        }
    }
    fixed.Append(d);
    std::vector<std::size_t> partialAt;
    Cover partial(shape);
    const MeetIndex fixedIndex(fixed);
    const std::vector<bool> none;
    for (std::size_t i = 0; i < f.Size(); ++i) {
        if (!essential[i] && !CoversCube(fixed, f[i], none, fixedIndex)) {
            partialAt.push_back(i);
            partial.Add(f[i]);
        }
    }
    std::vector<Row> rows;
    std::size_t budget = kMaxRegions;
    const MeetIndex partialIndex(partial);
    RegionRows regions(shape, rows, budget);
    for (std::uint32_t c = 0; c < partial.Size() && budget != 0; ++c) {
        AddRowsOf(fixed, fixedIndex, partial, partialIndex, c, regions);
    }
    std::vector<bool> chosen;
    if (budget == 0) {
        chosen = DropInTurn(fixed, partial);
    } else {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        RowCover rowCover(rows, partial);
        chosen = rowCover.Solve();
        // A minimum is what the search would return: it keeps only a
        // strictly cheaper cover, and the greedy one is irredundant.
        if (!rows.empty() && !rowCover.Minimum()) {
            chosen = ImprovedCover(rows, partial, chosen);
        }
    }
    std::vector<bool> keep = essential;
    for (std::size_t c = 0; c < partialAt.size(); ++c) {
        keep[partialAt[c]] = chosen[c];
    }
    Cover result = f;
    result.Keep(keep);
    return result;
}

}  // namespace qmsop
