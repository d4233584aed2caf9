// SPDX-License-Identifier: MIT
#include "tutor/explain.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace qmsop {

namespace {

// The "s" is added for every count except 1, so 0 gives "0 products".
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
    // Both the product and the literal count must match; otherwise the note reports not minimal,
    // with the exact size, whichever count differs.
    if (products == exact.products && literals == exact.literals) {
        return exact.proven ? "the greedy cover is minimal (proven by the exact cover)"
                            : "the greedy cover is not proven minimal (the exact search ran out "
                              "of time at the same size)";
    }
    return "the greedy cover is not minimal: --exact finds " + size +
           (exact.proven ? " (proven)" : " (not proven)");
}

// "0,2 (2)": an implicant's minterms and differences, as the tabulation
// report writes them.
std::string ImplicantText(const Implicant& implicant)
{
    std::string text;
    const auto minterms = implicant.Minterms();
    AppendNumberList(text, {minterms.begin(), minterms.end()});
    const auto diffs = implicant.Diffs();
    // Diffs are written only when present and non-empty, so a lone minterm is just "3".
    if (diffs && !diffs->empty()) {
        text += " (";
        AppendNumberList(text, {diffs->begin(), diffs->end()});
        text += ')';
    }
    return text;
}

// The tabulation, column by column ("." between), group by group ("----"
// between), each implicant with its cube and its mark.
void AppendTabulation(std::string& text, const Quine& quine)
{
    text += "  tabulation (cube bits in name order; *: combined):\n";
    const auto& columns = quine.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) {
        // A first pass finds the widest implicant text of this column so that its cube patterns
        // line up; each column has its own width.
        std::size_t width = 0;
        for (const Group& group : columns[c]->Groups()) {
            for (const Implicant& implicant : group.Implicants()) {
                width = std::max(width, ImplicantText(implicant).size());
            }
        }
        bool firstGroup = true;
        for (const Group& group : columns[c]->Groups()) {
            // Empty groups write nothing and set no separator, so "----" only falls between
            // printed groups.
            if (group.Implicants().empty()) {
                continue;
            }
            if (!firstGroup) {
                text += "    ----\n";
            }
            firstGroup = false;
            for (const Implicant& implicant : group.Implicants()) {
                std::string line = ImplicantText(implicant);
                line.resize(width, ' ');
                text += "    " + line + "  " + CubeOf(implicant, quine.numVars()).Pattern();
                // A combined implicant shows "*" even if it has a PI number; one that is neither
                // combined nor numbered gets no mark.
                if (implicant.used) {
                    text += "  *";
                } else if (implicant.piNumber != 0) {
                    text += "  PI#" + std::to_string(implicant.piNumber);
                }
                text += '\n';
            }
        }
        // "." falls only after a column that printed something, and never after the last.
        if (c + 1 < columns.size() && !firstGroup) {
            text += "    .\n";
        }
    }
}

}  // namespace

void WriteExplained(std::ostream& out, const TutorFunction& func, const Quine& quine,
                    const std::optional<ExactCoverResult>& exact)
{
    // binary_search below needs these row indices in ascending order.
    const std::vector<std::uint32_t> essential = EssentialRows(func.Problem());
    std::vector<std::string> points;
    std::size_t pointsWidth = 0;
    for (const Cube& prime : func.primes) {
        points.push_back(NumberList(PointsOf(prime)));
        pointsWidth = std::max(pointsWidth, points.back().size());
    }
    // "PI#", the digits of the largest number and a space; with 12 primes the width is 4 + 2 = 6,
    // so "PI#12" gets one space.
    const std::size_t labelWidth = 4 + std::to_string(func.primes.size()).size();
    std::string text = "Explained:\n";
    AppendTabulation(text, quine);
    text += "  prime implicants (E: essential, *: chosen):\n";
    for (std::uint32_t r = 0; r < func.primes.size(); ++r) {
        const Cube& prime = func.primes[r];
        const bool isEssential = std::binary_search(essential.begin(), essential.end(), r);
        // Chosen is found by cube equality, not by row index, so every prime equal to a chosen
        // cube is starred.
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
    // With no primes the table stays empty and this line says so.
    if (func.primes.empty()) {
        text += "    none: the function is 0\n";
    }
    if (exact) {
        text += "  note: " + GreedyNote(func, *exact) + "\n";
    }
    // The whole report is built in one string and written with a single call.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace qmsop
