// SPDX-License-Identifier: MIT
#include "tutor/explain.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace qmsop {

namespace {

std::string Plural(std::uint64_t count, const std::string& word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The note on the greedy cover against the exact one.
std::string GreedyNote(const TutorFunction& func, const ExactCoverResult& exact)
{
    const std::uint64_t products = func.chosen.size();
    const std::uint64_t literals = LiteralsOf(func.chosen);
    const std::string size =
        Plural(exact.products, "product") + ", " + Plural(exact.literals, "literal");
    if (products == exact.products && literals == exact.literals) {
        return exact.proven ? "the greedy cover is minimal (proven by the exact cover)"
                            : "the greedy cover is not proven minimal (the exact search ran out "
                              "of time at the same size)";
    }
    return "the greedy cover is not minimal: --exact finds " + size +
           (exact.proven ? " (proven)" : " (not proven)");
}

}  // namespace

void WriteExplained(std::ostream& out, const TutorFunction& func,
                    const std::optional<ExactCoverResult>& exact)
{
    const std::vector<std::uint32_t> essential = EssentialRows(func.Problem());
    std::vector<std::string> points;
    std::size_t pointsWidth = 0;
    for (const Cube& prime : func.primes) {
        points.push_back(NumberList(PointsOf(prime)));
        pointsWidth = std::max(pointsWidth, points.back().size());
    }
    const std::size_t labelWidth = 4 + std::to_string(func.primes.size()).size();
    std::string text =
        "Explained:\n  prime implicants (E: essential, *: chosen; cube bits in name order):\n";
    for (std::uint32_t r = 0; r < func.primes.size(); ++r) {
        const Cube& prime = func.primes[r];
        const bool isEssential = std::binary_search(essential.begin(), essential.end(), r);
        const bool chosen =
            std::find(func.chosen.begin(), func.chosen.end(), prime) != func.chosen.end();
        std::string label = "PI#" + std::to_string(r + 1);
        label.resize(labelWidth, ' ');
        std::string list = points[r];
        list.resize(pointsWidth, ' ');
        text += "    ";
        text += isEssential ? 'E' : ' ';
        text += chosen ? '*' : ' ';
        text.append("  ").append(label).append("  ").append(list).append("  ");
        text.append(prime.Pattern()).append("  ").append(ProductText(prime, func.names));
        text += '\n';
    }
    if (func.primes.empty()) {
        text += "    none: the function is 0\n";
    }
    if (exact) {
        text += "  note: " + GreedyNote(func, *exact) + "\n";
    }
    out << text;
}

}  // namespace qmsop
