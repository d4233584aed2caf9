// SPDX-License-Identifier: MIT
#include "cube/irredundant.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "cube/urp.h"

namespace qmsop {

namespace {

using Words = std::vector<std::uint64_t>;
using Row = std::vector<std::uint32_t>;

// The tag of a cube of E or D in a region: it is no column.
constexpr std::uint32_t kFixed = ~std::uint32_t{0};

// The cofactor against c of the cubes of `cover` that `use` marks (all when
// it is empty), the cubes of `more` after them.
Cover CofactorOf(const Cover& cover, const std::vector<bool>& use, const Cover& more, CubeView c)
{
    const CubeShape& shape = cover.Shape();
    Cover result(shape);
    Words raised(shape.Words());
    const auto add = [&](CubeView p) {
        if (!Intersects(shape, p, c)) {
            return;
        }
        for (std::uint32_t w = 0; w < shape.Words(); ++w) {
            raised[w] = p[w] | (~c[w] & shape.FullWord(w));
        }
        result.Add(raised);
    };
    for (std::size_t i = 0; i < cover.Size(); ++i) {
        if (use.empty() || use[i]) {
            add(cover[i]);
        }
    }
    for (std::size_t i = 0; i < more.Size(); ++i) {
        add(more[i]);
    }
    return result;
}

// The cubes of one region of a partially redundant cube's space, every
// output set, each tagged with its column (kFixed for E and D).
struct Region {
    Cover cubes;
    std::vector<std::uint32_t> tags;
};

bool InputsFull(const CubeShape& shape, CubeView cube)
{
    for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
        if (cube[w] != shape.FullWord(w)) {
            return false;
        }
    }
    return true;
}

// The input to split a region on: one where some column cube is not free,
// the one most cubes are not free in; nullopt-like NumInputs() when every
// column cube is free everywhere.
std::uint32_t SplitInput(const Region& region)
{
    const CubeShape& shape = region.cubes.Shape();
    std::vector<std::uint32_t> bound(shape.NumInputs(), 0);
    std::vector<bool> columnBound(shape.NumInputs(), false);
    for (std::size_t i = 0; i < region.cubes.Size(); ++i) {
        for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
            const std::uint64_t x = region.cubes[i][w];
            for (std::uint64_t b = ~(x & (x >> 1)) & shape.LowBits(w); b != 0; b &= b - 1) {
                const std::uint32_t v =
                    w * 32 + static_cast<std::uint32_t>(std::countr_zero(b)) / 2;
                ++bound[v];
                if (region.tags[i] != kFixed) {
                    columnBound[v] = true;
                }
            }
        }
    }
    std::uint32_t best = shape.NumInputs();
    for (std::uint32_t v = 0; v < shape.NumInputs(); ++v) {
        if (columnBound[v] && (best == shape.NumInputs() || bound[v] > bound[best])) {
            best = v;
        }
    }
    return best;
}

// The half of a region where `input` takes one value (part 1: 0, 2: 1).
Region Half(const Region& region, std::uint32_t input, unsigned part)
{
    const CubeShape& shape = region.cubes.Shape();
    Region half{Cover(shape), {}};
    Words raised(shape.Words());
    for (std::size_t i = 0; i < region.cubes.Size(); ++i) {
        if ((InputPart(region.cubes[i], input) & part) == 0) {
            continue;
        }
        std::copy(region.cubes[i].begin(), region.cubes[i].end(), raised.begin());
        SetInputPart(raised, input, 3);
        half.cubes.Add(raised);
        half.tags.push_back(region.tags[i]);
    }
    return half;
}

// Adds the rows of a region: none where E and D cover it; one, the columns
// whose cubes contain it, once every column cube meeting it contains it;
// else the rows of its two halves.
void AddRows(const Region& region, std::vector<Row>& rows)
{
    const CubeShape& shape = region.cubes.Shape();
    for (std::size_t i = 0; i < region.cubes.Size(); ++i) {
        if (region.tags[i] == kFixed && InputsFull(shape, region.cubes[i])) {
            return;
        }
    }
    const std::uint32_t input = SplitInput(region);
    if (input == shape.NumInputs()) {
        Cover fixed(shape);
        Row row;
        for (std::size_t i = 0; i < region.cubes.Size(); ++i) {
            if (region.tags[i] == kFixed) {
                fixed.Add(region.cubes[i]);
            } else {
                row.push_back(region.tags[i]);
            }
        }
        if (!Tautology(fixed)) {
            std::sort(row.begin(), row.end());
            rows.push_back(std::move(row));
        }
        return;
    }
    AddRows(Half(region, input, 1), rows);
    AddRows(Half(region, input, 2), rows);
}

// The rows that column `self` (cube p) takes part in: p's space split per
// output of p, then on inputs.
void AddRowsOf(const Cover& fixed, const Cover& partial, std::uint32_t self, std::vector<Row>& rows)
{
    const CubeShape& shape = partial.Shape();
    const CubeView p = partial[self];
    Words raised(shape.Words());
    for (std::uint32_t j = 0; j < shape.NumOutputs(); ++j) {
        if (!HasOutput(shape, p, j)) {
            continue;
        }
        Region region{Cover(shape), {}};
        const auto add = [&](CubeView q, std::uint32_t tag) {
            if (!HasOutput(shape, q, j) || !Intersects(shape, q, p)) {
                return;
            }
            for (std::uint32_t w = 0; w < shape.InputWords(); ++w) {
                raised[w] = q[w] | (~p[w] & shape.FullWord(w));
            }
            for (std::uint32_t w = shape.InputWords(); w < shape.Words(); ++w) {
                raised[w] = shape.FullWord(w);
            }
            region.cubes.Add(raised);
            region.tags.push_back(tag);
        };
        for (std::size_t i = 0; i < fixed.Size(); ++i) {
            add(fixed[i], kFixed);
        }
        for (std::uint32_t i = 0; i < partial.Size(); ++i) {
            add(partial[i], i);
        }
        AddRows(region, rows);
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
            Choose(best);
        }
        DropUnneeded();
        return chosen_;
    }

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
};

}  // namespace

Cover IrredundantCover(const Cover& f, const Cover& d)
{
    const CubeShape& shape = f.Shape();
    std::vector<bool> others(f.Size(), true);
    std::vector<bool> essential(f.Size(), false);
    for (std::size_t i = 0; i < f.Size(); ++i) {
        others[i] = false;
        essential[i] = !Tautology(CofactorOf(f, others, d, f[i]));
        others[i] = true;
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
    for (std::size_t i = 0; i < f.Size(); ++i) {
        if (!essential[i] && !CoversCube(fixed, f[i])) {
            partialAt.push_back(i);
            partial.Add(f[i]);
        }
    }
    std::vector<Row> rows;
    for (std::uint32_t c = 0; c < partial.Size(); ++c) {
        AddRowsOf(fixed, partial, c, rows);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const std::vector<bool> chosen = RowCover(rows, partial).Solve();
    std::vector<bool> keep = essential;
    for (std::size_t c = 0; c < partialAt.size(); ++c) {
        keep[partialAt[c]] = chosen[c];
    }
    Cover result = f;
    result.Keep(keep);
    return result;
}

}  // namespace qmsop
