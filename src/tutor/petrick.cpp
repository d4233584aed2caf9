// SPDX-License-Identifier: MIT
#include "tutor/petrick.h"

#include <algorithm>
#include <bit>
#include <ostream>
#include <string>
#include <tuple>

namespace qmsop {

namespace {

using Rows = std::uint64_t;  // a set of core rows, bit k for coreRows[k]

using Word = std::uint64_t;

// Rounds up, so 65 bits take 2 words and 0 bits take none.
std::size_t WordsFor(std::size_t bits)
{
    return (bits + 63) / 64;
}

// Bit i lives in word i / 64, at position i % 64. SetBit and ClearBit below use the same layout.
bool TestBit(const std::vector<Word>& bits, std::size_t i)
{
    return ((bits[i / 64] >> (i % 64)) & 1u) != 0;
}

void ClearBit(std::vector<Word>& bits, std::size_t i)
{
    bits[i / 64] &= ~(Word{1} << (i % 64));
}

void SetBit(std::vector<Word>& bits, std::size_t i)
{
    bits[i / 64] |= Word{1} << (i % 64);
}

// The chart as it is reduced: rows as bitsets of columns and columns as
// bitsets of rows, fixed, with the live rows and columns as masks, so that a
// dominance test is a few word operations.
class Reduction {
public:
    // Every row starts live. A column becomes live only when some row covers it, which is how
    // uncovered columns are ignored. Column indices at or past numColumns are dropped.
    Reduction(const CoverProblem& problem, PetrickResult& result)
        : problem(problem),
          result(result),
          numRows(problem.rows.size()),
          numColumns(problem.numColumns),
          rowWords(WordsFor(numRows)),
          columnWords(WordsFor(numColumns)),
          rowBits(numRows, std::vector<Word>(columnWords, 0)),
          columnBits(numColumns, std::vector<Word>(rowWords, 0)),
          rowLive(rowWords, 0),
          columnLive(columnWords, 0)
    {
        for (std::size_t r = 0; r < numRows; ++r) {
            SetBit(rowLive, r);
            for (const std::uint32_t c : problem.rows[r]) {
                if (c < numColumns) {
                    SetBit(rowBits[r], c);
                    SetBit(columnBits[c], r);
                    SetBit(columnLive, c);
                }
            }
        }
    }

    // The first essentials run alone, so the chart after them can be recorded. Then row dominance,
    // column dominance and secondary essentials repeat until a pass changes nothing. Each call
    // sits on the left of `||` so that it always runs.
    void Run()
    {
        ChooseEssentials(false);
        result.afterRows = LiveRows();
        result.afterColumns = LiveColumns();
        bool changed = true;
        while (changed) {
            changed = DropRows();
            changed = DropColumns() || changed;
            changed = ChooseEssentials(true) || changed;
        }
        // At the fixed point, whatever is still live is the cyclic core.
        result.coreRows = LiveRows();
        result.coreColumns = LiveColumns();
        // Essentials are found in column order, so they are sorted here to keep the ascending
        // promise.
        std::sort(result.essentials.begin(), result.essentials.end());
    }

private:
    // The live columns of row r (live rows of column c), counted.
    std::size_t ColumnCount(std::size_t r) const
    {
        std::size_t count = 0;
        for (std::size_t w = 0; w < columnWords; ++w) {
            // Masking by the live columns means columns already covered by chosen rows are not
            // counted.
            count += static_cast<std::size_t>(std::popcount(rowBits[r][w] & columnLive[w]));
        }
        return count;
    }
    std::size_t RowCount(std::size_t c) const
    {
        std::size_t count = 0;
        for (std::size_t w = 0; w < rowWords; ++w) {
            count += static_cast<std::size_t>(std::popcount(columnBits[c][w] & rowLive[w]));
        }
        return count;
    }
    // True when every live column of row a is a column of row b.
    bool RowWithin(std::size_t a, std::size_t b) const
    {
        for (std::size_t w = 0; w < columnWords; ++w) {
            // Any live column of `a` missing from `b` fails the test; columns that are no longer
            // live are ignored.
            if ((rowBits[a][w] & columnLive[w] & ~rowBits[b][w]) != 0) {
                return false;
            }
        }
        return true;
    }
    // True when every live row of column a is a row of column b.
    bool ColumnWithin(std::size_t a, std::size_t b) const
    {
        for (std::size_t w = 0; w < rowWords; ++w) {
            if ((columnBits[a][w] & rowLive[w] & ~columnBits[b][w]) != 0) {
                return false;
            }
        }
        return true;
    }

    std::vector<std::uint32_t> LiveRows() const
    {
        std::vector<std::uint32_t> rows;
        for (std::size_t r = 0; r < numRows; ++r) {
            // A live row with no live column left is left out. This matters for afterRows, which
            // is taken before DropRows can remove such rows.
            if (TestBit(rowLive, r) && ColumnCount(r) != 0) {
                rows.push_back(static_cast<std::uint32_t>(r));
            }
        }
        return rows;
    }

    std::vector<std::uint32_t> LiveColumns() const
    {
        std::vector<std::uint32_t> columns;
        for (std::size_t c = 0; c < numColumns; ++c) {
            if (TestBit(columnLive, c)) {
                columns.push_back(static_cast<std::uint32_t>(c));
            }
        }
        return columns;
    }

    // Chooses the only row of each column that has one; true if any.
    bool ChooseEssentials(bool secondary)
    {
        bool any = false;
        for (std::size_t c = 0; c < numColumns; ++c) {
            // Counts are taken afresh for each column, because choosing a row earlier in this loop
            // may already have covered this column or left it with one row.
            if (!TestBit(columnLive, c) || RowCount(c) != 1) {
                continue;
            }
            std::size_t r = 0;
            // Only one live bit exists, so the single nonzero word gives the row.
            for (std::size_t w = 0; w < rowWords; ++w) {
                if (const Word live = columnBits[c][w] & rowLive[w]; live != 0) {
                    r = w * 64 + static_cast<std::size_t>(std::countr_zero(live));
                }
            }
            result.steps.push_back({PetrickStep::Kind::kEssential, static_cast<std::uint32_t>(r),
                                    static_cast<std::uint32_t>(c), 0, secondary});
            result.essentials.push_back(static_cast<std::uint32_t>(r));
            for (std::size_t w = 0; w < columnWords; ++w) {
                // Choosing the row covers all of its columns, so they leave the chart and the row
                // is retired.
                columnLive[w] &= ~rowBits[r][w];
            }
            ClearBit(rowLive, r);
            any = true;
        }
        return any;
    }

    // Removes empty and strictly dominated rows; true if any.
    bool DropRows()
    {
        bool any = false;
        for (std::size_t r = 0; r < numRows; ++r) {
            if (!TestBit(rowLive, r)) {
                continue;
            }
            // An empty row is removed and logged before any dominance test.
            if (ColumnCount(r) == 0) {
                ClearBit(rowLive, r);
                result.steps.push_back(
                    {PetrickStep::Kind::kEmptyRow, static_cast<std::uint32_t>(r), 0, 0, false});
                any = true;
                continue;
            }
            for (std::size_t o = 0; o < numRows; ++o) {
                // Only strictly fewer literals dominate. A row of equal cost stays, so identical
                // equal-cost rows both survive, and a row already removed in this pass can no
                // longer dominate others.
                if (o != r && TestBit(rowLive, o) && problem.literals[o] < problem.literals[r] &&
                    RowWithin(r, o)) {
                    ClearBit(rowLive, r);
                    result.steps.push_back({PetrickStep::Kind::kRowDominance,
                                            static_cast<std::uint32_t>(r), 0,
                                            static_cast<std::uint32_t>(o), false});
                    any = true;
                    break;
                }
            }
        }
        return any;
    }

    // Removes dominating columns; true if any.
    bool DropColumns()
    {
        // Counts are taken once per pass. That is enough because rows do not change liveness
        // inside DropColumns.
        std::vector<std::size_t> counts(numColumns, 0);
        for (std::size_t c = 0; c < numColumns; ++c) {
            counts[c] = TestBit(columnLive, c) ? RowCount(c) : 0;
        }
        bool any = false;
        for (std::size_t c = 0; c < numColumns; ++c) {
            if (!TestBit(columnLive, c)) {
                continue;
            }
            for (std::size_t o = 0; o < numColumns; ++o) {
                // Of two equal columns the later one goes.
                if (o != c && TestBit(columnLive, o) &&
                    (counts[o] < counts[c] || (counts[o] == counts[c] && o < c)) &&
                    ColumnWithin(o, c)) {
                    ClearBit(columnLive, c);
                    result.steps.push_back({PetrickStep::Kind::kColumnDominance, 0,
                                            static_cast<std::uint32_t>(c),
                                            static_cast<std::uint32_t>(o), false});
                    any = true;
                    break;
                }
            }
        }
        return any;
    }

    const CoverProblem& problem;
    PetrickResult& result;
    std::size_t numRows;
    std::size_t numColumns;
    std::size_t rowWords;
    std::size_t columnWords;
    std::vector<std::vector<Word>> rowBits;     // per row, its columns
    std::vector<std::vector<Word>> columnBits;  // per column, its rows
    // The live masks; the bitsets above never change after construction.
    std::vector<Word> rowLive;
    std::vector<Word> columnLive;
};

// Keeps the terms no other term is contained in, each once.
void Absorb(std::vector<Rows>& terms)
{
    // Sorting by popcount, then value, puts every strict subset before its supersets. After
    // unique, a term is kept only if no kept term is a subset of it. For example, P1, P1P3, P3P5
    // keeps P1 and P3P5.
    std::sort(terms.begin(), terms.end(), [](Rows a, Rows b) {
        return std::make_pair(std::popcount(a), a) < std::make_pair(std::popcount(b), b);
    });
    terms.erase(std::unique(terms.begin(), terms.end()), terms.end());
    std::vector<Rows> kept;
    for (const Rows t : terms) {
        if (std::none_of(kept.begin(), kept.end(), [t](Rows k) { return (k & ~t) == 0; })) {
            kept.push_back(t);
        }
    }
    terms = std::move(kept);
}

// Multiplies the sums out; false when a partial product grows past the limit.
bool Expand(const std::vector<Rows>& sums, std::size_t maxTerms, std::vector<Rows>& terms)
{
    // The empty product starts the expansion. With no sums it stays a single empty term, meaning
    // the core needs no rows.
    terms = {0};
    for (const Rows sum : sums) {
        std::vector<Rows> next;
        for (const Rows t : terms) {
            // A term that already holds a row of this sum absorbs every extension (t + t*x = t),
            // so it is kept once as it is.
            if ((t & sum) != 0) {
                next.push_back(t);
                continue;
            }
            // Walks the sum's set bits: left & -left isolates the lowest one and left &= left - 1
            // clears it. For example, 0b101 adds t|1 and t|4.
            for (Rows left = sum; left != 0; left &= left - 1) {
                next.push_back(t | (left & -left));
            }
        }
        Absorb(next);
        // The limit is checked after absorption. On failure `terms` keeps the last partial
        // product, which the caller does not use.
        if (next.size() > maxTerms) {
            return false;
        }
        terms = std::move(next);
    }
    return true;
}

}  // namespace

PetrickResult Petrick(const CoverProblem& problem, const PetrickLimits& limits)
{
    PetrickResult result;
    // The reduction fills the essentials, steps and core; the product of sums is then built over
    // the core only.
    Reduction(problem, result).Run();
    const std::vector<std::uint32_t>& core = result.coreRows;
    std::vector<Rows> sums;
    for (const std::uint32_t c : result.coreColumns) {
        std::vector<std::uint32_t> rows;
        Rows bits = 0;
        for (std::uint32_t k = 0; k < core.size(); ++k) {
            const auto& columns = problem.rows[core[k]];
            // binary_search assumes each problem row lists its columns in ascending order.
            if (std::binary_search(columns.begin(), columns.end(), c)) {
                rows.push_back(core[k]);
                // Bit k stands for core[k], not for the row index. Bits past 64 are not set, but
                // then the expansion is skipped below.
                bits |= k < kMaxPetrickRows ? Rows{1} << k : 0;
            }
        }
        result.sums.push_back(std::move(rows));
        sums.push_back(bits);
    }
    std::vector<Rows> terms;
    // A core of more than kMaxPetrickRows rows, or too many terms, leaves `expanded` false. The
    // result still holds the reduction and the sums.
    if (core.size() > kMaxPetrickRows || !Expand(sums, limits.maxTerms, terms)) {
        return result;
    }
    result.expanded = true;
    std::uint64_t baseLiterals = 0;
    for (const std::uint32_t r : result.essentials) {
        // Every cover includes the essentials, so their literals are added to each term's own.
        baseLiterals += problem.literals[r];
    }
    using Key = std::tuple<std::uint32_t, std::uint64_t, std::vector<std::uint32_t>>;
    std::vector<Key> keyed;
    for (const Rows t : terms) {
        std::vector<std::uint32_t> rows;
        std::uint64_t literals = 0;
        for (Rows left = t; left != 0; left &= left - 1) {
            // Set bits go up and core is ascending, so each term's rows come out ascending.
            const std::uint32_t r = core[static_cast<std::size_t>(std::countr_zero(left))];
            rows.push_back(r);
            literals += problem.literals[r];
        }
        keyed.emplace_back(static_cast<std::uint32_t>(rows.size()), literals, std::move(rows));
    }
    std::sort(keyed.begin(), keyed.end());
    for (auto& [products, literals, rows] : keyed) {
        result.terms.push_back(rows);
    }
    // keyed always has at least one term. With an empty core it is the empty term, and minProducts
    // is then the number of essentials.
    const auto& [bestProducts, bestLiterals, bestRows] = keyed.front();
    result.minProducts = bestProducts + static_cast<std::uint32_t>(result.essentials.size());
    result.minLiterals = bestLiterals + baseLiterals;
    // The minimum covers are the leading run of terms tied with the best on both products and
    // literals.
    for (const auto& [products, literals, rows] : keyed) {
        if (products != bestProducts || literals != bestLiterals) {
            break;
        }
        std::vector<std::uint32_t> cover = result.essentials;
        cover.insert(cover.end(), rows.begin(), rows.end());
        std::sort(cover.begin(), cover.end());
        result.minimumCovers.push_back(std::move(cover));
    }
    return result;
}

}  // namespace qmsop

namespace qmsop {

namespace {

std::string RowName(const TutorFunction& func, std::uint32_t r)
{
    // Rows are shown 1-based, so row 0 is "PI#1".
    return "PI#" + std::to_string(r + 1) + " " + ProductText(func.primes[r], func.names);
}

std::string Joined(const std::vector<std::string>& items, const std::string& between)
{
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        text += (k == 0 ? "" : between) + items[k];
    }
    return text;
}

std::string RowList(const std::vector<std::uint32_t>& rows, const std::string& between)
{
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const std::uint32_t r : rows) {
        std::string name = std::to_string(r + 1);
        // Rows print as "P" and their 1-based index. With an empty separator a term reads like
        // "P1P3".
        name.insert(name.begin(), 'P');
        names.push_back(std::move(name));
    }
    return Joined(names, between);
}

std::string CoverText(const TutorFunction& func, const std::vector<std::uint32_t>& rows)
{
    std::vector<std::string> products;
    std::vector<std::string> labels;
    for (const std::uint32_t r : rows) {
        products.push_back(ProductText(func.primes[r], func.names));
        labels.push_back("PI#" + std::to_string(r + 1));
    }
    // An empty cover is the constant 0.
    return products.empty() ? std::string("0   (no products)")
                            : Joined(products, " + ") + "   (" + Joined(labels, ", ") + ")";
}

// The chart of `rows` over `columns` (column k is minterm ones[k]).
void AppendChart(std::string& text, const TutorFunction& func,
                 const std::vector<std::uint32_t>& rows, const std::vector<std::uint32_t>& columns)
{
    // Row names are padded to the longest one, so the marks line up.
    std::size_t labelWidth = 0;
    for (const std::uint32_t r : rows) {
        labelWidth = std::max(labelWidth, RowName(func, r).size());
    }
    // Each column is cell+1 characters wide: the header number is right-aligned in that width, and
    // each mark is `cell` spaces then one character. For example, minterm 13 gives cell=3, a
    // header of "  13" and marks of "   X".
    std::size_t cell = 2;
    for (const std::uint32_t c : columns) {
        cell = std::max(cell, std::to_string(func.ones[c]).size() + 1);
    }
    text += "    " + std::string(labelWidth, ' ');
    for (const std::uint32_t c : columns) {
        const std::string number = std::to_string(func.ones[c]);
        text += std::string(cell + 1 - number.size(), ' ') + number;
    }
    text += '\n';
    for (const std::uint32_t r : rows) {
        const std::string name = RowName(func, r);
        text += "    " + name + std::string(labelWidth - name.size(), ' ');
        for (const std::uint32_t c : columns) {
            const Cube& prime = func.primes[r];
            // A column index stands for the minterm ones[c], which is what the prime is tested
            // against.
            text += std::string(cell, ' ') + (prime.Contains(func.ones[c]) ? "X" : ".");
        }
        text += '\n';
    }
}

std::string StepText(const TutorFunction& func, const PetrickStep& step)
{
    // Steps name columns by their minterm, not by their index.
    const auto column = [&func](std::uint32_t c) { return std::to_string(func.ones[c]); };
    switch (step.kind) {
        case PetrickStep::Kind::kEssential:
            return std::string(step.secondary ? "secondary essential: " : "essential: ") +
                   RowName(func, step.row) + " (the only row of column " + column(step.column) +
                   ")";
        case PetrickStep::Kind::kEmptyRow:
            return "row removed: " + RowName(func, step.row) + " (covers no column left)";
        case PetrickStep::Kind::kRowDominance:
            return "row dominance: " + RowName(func, step.row) + " removed (" +
                   RowName(func, step.other) + " covers its columns with fewer literals)";
        case PetrickStep::Kind::kColumnDominance:
            return "column dominance: column " + column(step.column) +
                   " removed (every row of column " + column(step.other) + " covers it)";
    }
    return {};
}

}  // namespace

void WritePetrick(std::ostream& out, const TutorFunction& func, const PetrickResult& result,
                  const ExactCoverResult& exact)
{
    std::string text = "Petrick's method:\n";
    std::size_t shown = 0;
    // Every step is counted, but only the first kPetrickStepsShown are written; the count feeds
    // the "more steps" line.
    const auto step = [&](const PetrickStep& one) {
        if (shown++ < kPetrickStepsShown) {
            text += "  " + StepText(func, one) + "\n";
        }
    };
    std::size_t k = 0;
    // Run records the first, non-secondary essentials before anything else, so they are written
    // ahead of the chart.
    for (; k < result.steps.size() && result.steps[k].kind == PetrickStep::Kind::kEssential &&
           !result.steps[k].secondary;
         ++k) {
        step(result.steps[k]);
    }
    if (k == 0) {
        text += "  essential rows: none\n";
    }
    const auto size = [](std::size_t rows, std::size_t columns) {
        return std::to_string(rows) + " rows, " + std::to_string(columns) + " columns";
    };
    if (result.afterColumns.empty()) {
        text += "  the essential rows cover every column\n";
    } else if (result.afterRows.size() > kPetrickChartShown ||
               result.afterColumns.size() > kPetrickChartShown) {
        text += "  chart after the essential rows: " +
                size(result.afterRows.size(), result.afterColumns.size()) +
                " (too large to draw)\n";
    } else {
        text += "  chart after the essential rows:\n";
        AppendChart(text, func, result.afterRows, result.afterColumns);
    }
    // No step after the first essentials means neither dominance nor secondary essentials changed
    // the chart.
    if (!result.afterColumns.empty() && k == result.steps.size()) {
        text += "  row and column dominance: none\n";
    }
    for (; k < result.steps.size(); ++k) {
        step(result.steps[k]);
    }
    if (shown > kPetrickStepsShown) {
        text += "  ... (" + std::to_string(shown - kPetrickStepsShown) + " more steps)\n";
    }
    if (result.coreColumns.empty()) {
        text += "  cyclic core: none\n";
    } else if (result.coreColumns.size() > kPetrickChartShown) {
        text += "  cyclic core: " + size(result.coreRows.size(), result.coreColumns.size()) + "\n";
    } else {
        std::vector<std::string> columns;
        for (const std::uint32_t c : result.coreColumns) {
            columns.push_back(std::to_string(func.ones[c]));
        }
        text += "  cyclic core: " + RowList(result.coreRows, ", ") + " over columns " +
                Joined(columns, ",") + "\n";
        std::string product;
        for (const auto& sum : result.sums) {
            product += '(';
            product += RowList(sum, " + ");
            product += ')';
        }
        text += "  P = " + product + "\n";
    }
    // When the core was not multiplied out, the exact cover search's result stands in for the
    // minimum covers, and the section ends early.
    if (!result.expanded) {
        text += "  the cyclic core (" + std::to_string(result.coreRows.size()) + " rows, " +
                std::to_string(result.coreColumns.size()) +
                " columns) is too large to multiply out; the exact cover:\n  " +
                CertificateLine(exact) + "\n";
        std::vector<std::uint32_t> rows(exact.rows.begin(), exact.rows.end());
        text += "    " + CoverText(func, rows) + "\n";
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    // With an empty core the expansion is just the empty term, so no "=" line is written.
    if (!result.coreColumns.empty()) {
        std::vector<std::string> terms;
        for (std::size_t k = 0; k < result.terms.size() && k < kPetrickShown; ++k) {
            terms.push_back(RowList(result.terms[k], ""));
        }
        text += "    = " + Joined(terms, " + ");
        // The total is given, not only the number hidden.
        if (result.terms.size() > kPetrickShown) {
            text += " + ... (" + std::to_string(result.terms.size()) + " terms)";
        }
        text += "\n";
    }
    const std::size_t count = result.minimumCovers.size();
    const auto plural = [](std::uint64_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    text += "  minimum covers: " + std::to_string(count) + ", each of " +
            plural(result.minProducts, "product") + " and " +
            plural(result.minLiterals, "literal") + "\n";
    // At most kPetrickShown covers are written; the rest are counted on the next line.
    for (std::size_t k = 0; k < count && k < kPetrickShown; ++k) {
        text += "    " + CoverText(func, result.minimumCovers[k]) + "\n";
    }
    if (count > kPetrickShown) {
        text += "    ... (" + std::to_string(count - kPetrickShown) + " more)\n";
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace qmsop
