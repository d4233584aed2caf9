// SPDX-License-Identifier: MIT
#include "cover/zero_half.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

namespace qmsop::cover {

namespace {

using Bits = std::vector<std::uint64_t>;

void Flip(Bits& bits, std::size_t i)
{
    bits[i / 64] ^= std::uint64_t{1} << (i % 64);
}

bool Has(const Bits& bits, std::size_t i)
{
    return ((bits[i / 64] >> (i % 64)) & 1u) != 0;
}

void Xor(Bits& into, const Bits& from)
{
    for (std::size_t w = 0; w < into.size(); ++w) {
        into[w] ^= from[w];
    }
}

// Calls visit(i) for every set bit, ascending.
template <typename Visit>
void ForEach(const Bits& bits, Visit visit)
{
    for (std::size_t w = 0; w < bits.size(); ++w) {
        for (std::uint64_t left = bits[w]; left != 0; left &= left - 1) {
            visit(w * 64 + static_cast<std::size_t>(std::countr_zero(left)));
        }
    }
}

// A combination of rows mod 2: its odd fractional variables, the parity of
// its right-hand side (after the bounds x_i <= 1 of the odd variables above
// 1/2) and the rows it sums.
struct Combination {
    Bits odd;      // over the fractional variables, costliest first
    bool parity;   // the right-hand side is odd
    Bits rows;     // over the candidate rows
    double slack;  // of its rows
    bool alive = true;
};

// The separation state: the candidate rows and their combinations.
class Separator {
public:
    Separator(std::span<const IntegerRow> rows, std::span<const double> x, double minViolation);
    // The combinations met during the elimination whose cut may be violated,
    // as sets of rows of the input.
    std::vector<std::vector<std::uint32_t>> Run();

private:
    double Cost(const Combination& c) const;
    void Keep(const Combination& c);
    double RowsSlack(const Bits& rows) const;

    double limit;                      // S must stay below this
    std::vector<std::uint32_t> rowOf;  // candidate -> input row
    std::vector<double> rowSlack;      // per candidate
    std::vector<double> cost;          // per fractional variable, costliest first
    std::vector<Combination> work;
    std::set<Bits> kept;
};

Separator::Separator(std::span<const IntegerRow> rows, std::span<const double> x,
                     double minViolation)
    : limit(1.0 - 2.0 * minViolation)
{
    // The fractional variables, costliest first (the index breaks ties).
    auto costOf = [&](std::uint32_t i) { return std::min(x[i], 1.0 - x[i]); };
    std::vector<std::uint32_t> fractional;
    for (std::uint32_t i = 0; i < x.size(); ++i) {
        if (costOf(i) > 1e-9) {
            fractional.push_back(i);
        }
    }
    std::stable_sort(fractional.begin(), fractional.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return costOf(a) > costOf(b); });
    std::vector<std::int64_t> position(x.size(), -1);
    for (std::size_t p = 0; p < fractional.size(); ++p) {
        position[fractional[p]] = static_cast<std::int64_t>(p);
        cost.push_back(costOf(fractional[p]));
    }
    for (std::uint32_t j = 0; j < rows.size(); ++j) {
        const double s = Slack(rows[j], x);
        if (s < limit) {
            rowOf.push_back(j);
            rowSlack.push_back(std::max(0.0, s));
        }
    }
    const std::size_t oddWords = (fractional.size() + 63) / 64;
    const std::size_t rowWords = (rowOf.size() + 63) / 64;
    for (std::size_t k = 0; k < rowOf.size(); ++k) {
        const IntegerRow& row = rows[rowOf[k]];
        Combination c{Bits(oddWords, 0), (row.rhs & 1) != 0, Bits(rowWords, 0), rowSlack[k]};
        Flip(c.rows, k);
        for (std::size_t e = 0; e < row.variable.size(); ++e) {
            if ((row.coefficient[e] & 1) == 0) {
                continue;
            }
            const std::uint32_t i = row.variable[e];
            if (position[i] >= 0) {
                Flip(c.odd, static_cast<std::size_t>(position[i]));
            }
            if (x[i] > 0.5) {
                c.parity = !c.parity;  // the bound x_i <= 1 makes it even
            }
        }
        work.push_back(std::move(c));
    }
}

double Separator::Cost(const Combination& c) const
{
    double total = c.slack;
    ForEach(c.odd, [&](std::size_t p) { total += cost[p]; });
    return total;
}

double Separator::RowsSlack(const Bits& rows) const
{
    double total = 0;
    ForEach(rows, [&](std::size_t k) { total += rowSlack[k]; });
    return total;
}

void Separator::Keep(const Combination& c)
{
    if (c.parity && Cost(c) < limit) {
        kept.insert(c.rows);
    }
}

std::vector<std::vector<std::uint32_t>> Separator::Run()
{
    for (const Combination& c : work) {
        Keep(c);
    }
    for (std::size_t p = 0; p < cost.size(); ++p) {
        // The pivot: the live combination of least slack with variable p odd.
        std::size_t pivot = work.size();
        for (std::size_t k = 0; k < work.size(); ++k) {
            if (work[k].alive && Has(work[k].odd, p) &&
                (pivot == work.size() || work[k].slack < work[pivot].slack)) {
                pivot = k;
            }
        }
        if (pivot == work.size()) {
            continue;
        }
        work[pivot].alive = false;
        for (std::size_t k = 0; k < work.size(); ++k) {
            Combination& c = work[k];
            if (!c.alive || !Has(c.odd, p)) {
                continue;
            }
            Xor(c.odd, work[pivot].odd);
            Xor(c.rows, work[pivot].rows);
            c.parity = c.parity != work[pivot].parity;
            c.slack = RowsSlack(c.rows);
            if (c.slack >= limit) {
                c.alive = false;
                continue;
            }
            Keep(c);
        }
    }
    std::vector<std::vector<std::uint32_t>> sets;
    for (const Bits& rows : kept) {
        std::vector<std::uint32_t>& set = sets.emplace_back();
        ForEach(rows, [&](std::size_t k) { set.push_back(rowOf[k]); });
    }
    return sets;
}

// The cut of half the sum of `set` and of the bounds x_i <= 1 of its odd
// variables above 1/2, rounded up; integer arithmetic throughout.
IntegerRow CutOf(std::span<const IntegerRow> rows, const std::vector<std::uint32_t>& set,
                 std::span<const double> x)
{
    std::vector<std::int64_t> sum(x.size(), 0);
    std::int64_t rhs = 0;
    for (const std::uint32_t j : set) {
        for (std::size_t e = 0; e < rows[j].variable.size(); ++e) {
            sum[rows[j].variable[e]] += rows[j].coefficient[e];
        }
        rhs += rows[j].rhs;
    }
    IntegerRow cut;
    for (std::uint32_t i = 0; i < sum.size(); ++i) {
        std::int64_t d = sum[i];
        if ((d & 1) != 0 && x[i] > 0.5) {
            --d;  // plus -x_i >= -1
            --rhs;
        }
        // ceil(d / 2) for d >= -1
        const std::int64_t coefficient = (d + 1) >> 1;
        if (coefficient != 0) {
            cut.variable.push_back(i);
            cut.coefficient.push_back(coefficient);
        }
    }
    cut.rhs = (rhs + 1) >> 1;
    return cut;
}

}  // namespace

double Slack(const IntegerRow& row, std::span<const double> x)
{
    double activity = 0;
    for (std::size_t e = 0; e < row.variable.size(); ++e) {
        activity += static_cast<double>(row.coefficient[e]) * x[row.variable[e]];
    }
    return activity - static_cast<double>(row.rhs);
}

std::vector<IntegerRow> SeparateZeroHalf(std::span<const IntegerRow> rows,
                                         std::span<const double> x, std::size_t maxCuts,
                                         double minViolation)
{
    // The best maxCuts cuts so far, by violation, then by the order found. A
    // cut met again has the same violation and comes later, so it can only
    // matter while its twin is among these: the cuts of the elimination are
    // never all held (each can have as many terms as the program has variables).
    struct Found {
        double violation;
        std::size_t order;
        IntegerRow cut;
    };
    auto before = [](const Found& a, const Found& b) {
        return a.violation > b.violation || (a.violation == b.violation && a.order < b.order);
    };
    std::vector<Found> best;
    if (maxCuts == 0) {
        return {};
    }
    Separator separator(rows, x, minViolation);
    std::size_t order = 0;
    for (const std::vector<std::uint32_t>& set : separator.Run()) {
        IntegerRow cut = CutOf(rows, set, x);
        const double violation = -Slack(cut, x);
        if (violation < minViolation || cut.rhs < 1) {
            continue;
        }
        const bool full = best.size() == maxCuts;
        if (full && violation <= best.back().violation) {
            continue;
        }
        const bool twin = std::any_of(best.begin(), best.end(), [&](const Found& f) {
            return f.violation == violation && f.cut.variable == cut.variable &&
                   f.cut.coefficient == cut.coefficient;
        });
        if (twin) {
            continue;
        }
        if (full) {
            best.pop_back();
        }
        Found entry{violation, order++, std::move(cut)};
        best.insert(std::upper_bound(best.begin(), best.end(), entry, before), std::move(entry));
    }
    std::vector<IntegerRow> cuts;
    cuts.reserve(best.size());
    for (Found& f : best) {
        cuts.push_back(std::move(f.cut));
    }
    return cuts;
}

}  // namespace qmsop::cover
