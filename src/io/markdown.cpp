// SPDX-License-Identifier: MIT
#include "io/markdown.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/utf8.h"

namespace qmsop {

namespace {

// The mark written in a tabulation row whose implicant combined, and in the Chosen cell of each
// chosen chart row.
constexpr std::string_view kCheck = "\xE2\x9C\x93";  // ✓

// "f(a,b,c) = " and the expression of `cubes` in `form`; a constant as 0 or 1.
std::string ResultText(const Worksheet& sheet, bool complement, CoverForm form)
{
    std::string text;
    AppendFunctionHead(text, {sheet.name, complement}, sheet.names);
    text += " = ";
    // sheet.constant belongs only to the form the sheet was minimised in. When another form is
    // asked for, such as the complement's sum of products written before a product-of-sums result,
    // it is taken as -1, so the cubes are written instead.
    const int constant = form == sheet.form ? sheet.constant : -1;
    if (constant >= 0) {
        text += constant == 1 ? "1" : "0";
    } else if (sheet.result.empty()) {
        text += "0";
    } else {
        AppendExpression(text, sheet.result, sheet.names, form, [] {});
    }
    return text;
}

void WriteColumn(std::ostream& out, const WorksheetColumn& column)
{
    // Each implicant gets one table row, in group order and then in its group's order, under its
    // group's count of ones.
    out << "**Tabulation**, column " << column.number << ":\n\n"
        << "| Group | Minterms | Differences | Cube | Mark |\n"
        << "| ---: | --- | --- | --- | --- |\n";
    for (const WorksheetGroup& group : column.groups) {
        for (const WorksheetImplicant& implicant : group.implicants) {
            out << "| " << group.ones << " | " << implicant.minterms << " | "
                << implicant.differences << " | `" << implicant.cube << "` | ";
            // The combined mark wins over a prime-implicant number. A pi of 0 leaves the Mark cell
            // empty.
            if (implicant.combined) {
                out << kCheck;
            } else if (implicant.pi != 0) {
                out << "PI " << implicant.pi;
            }
            out << " |\n";
        }
    }
    out << '\n';
}

void WriteChart(std::ostream& out, const Worksheet& sheet)
{
    const std::size_t numColumns = sheet.chartColumns.size();
    // Besides the three fixed columns there is one column per entry of chartColumns, headed by its
    // minterm number, so a row needs numColumns cells to line up.
    out << "**Prime-implicant chart** (" << kCheck << ": chosen):\n\n"
        << "| Chosen | PI | Product |";
    for (const std::uint32_t m : sheet.chartColumns) {
        out << ' ' << m << " |";
    }
    out << "\n| --- | ---: | --- |";
    for (std::size_t j = 0; j < numColumns; ++j) {
        out << " --- |";
    }
    out << '\n';
    // Reset for each row instead of reallocated. Every index in row.covers must be below
    // numColumns.
    std::vector<bool> covered(numColumns, false);
    for (const WorksheetRow& row : sheet.rows) {
        std::string product;
        AppendProduct(product, row.cube, sheet.names);
        out << "| " << (row.chosen ? kCheck : "") << " | " << row.pi << " | "
            << MarkdownText(product.empty() ? "1" : product) << " |";
        std::fill(covered.begin(), covered.end(), false);
        for (const std::uint32_t j : row.covers) {
            covered[j] = true;
        }
        for (std::size_t j = 0; j < numColumns; ++j) {
            out << (covered[j] ? " X |" : "  |");
        }
        out << '\n';
    }
    out << '\n';
}

void WriteResult(std::ostream& out, const Worksheet& sheet, const TypesetContext& context)
{
    out << "**Result:** ";
    // A product-of-sums result is shown through its complement first, for example "**Result:**
    // <complement in sum of products>, so <f in product of sums>". resultOnly keeps only the
    // second part.
    if (sheet.form == CoverForm::kProductOfSums && !context.resultOnly) {
        out << MarkdownText(ResultText(sheet, true, CoverForm::kSumOfProducts)) << ", so ";
    }
    out << MarkdownText(ResultText(sheet, false, sheet.form)) << "\n\n";
    // The certificate paragraph appears only when the context has one.
    if (!context.certificate.empty()) {
        out << MarkdownText(context.certificate) << "\n\n";
    }
}

}  // namespace

std::string MarkdownText(std::string_view text)
{
    // Each byte in this set gets a backslash. For example "a|b" becomes "a\|b", so a name cannot
    // split a table cell.
    constexpr std::string_view kMarkup = "\\`*_[]<>#!|~&$";
    std::string escaped;
    // Bytes of 128 and above are neither control bytes nor markup, so multi-byte characters pass
    // through unchanged.
    for (const char c : ValidUtf8(std::string(text))) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes and DEL become '?'. Without this, a newline in a name would end a table
        // row early.
        if (byte < ' ' || byte == 127) {
            escaped += '?';
            continue;
        }
        if (kMarkup.find(c) != std::string_view::npos) {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

void WriteMarkdown(std::ostream& out, const Worksheet& sheet, const TypesetContext& context)
{
    // A refusal is the whole output: no heading, tables or result.
    if (!context.refusal.empty()) {
        out << "**Refused:** " << MarkdownText(context.refusal) << "\n\n";
        return;
    }
    if (!context.resultOnly) {
        out << "### " << MarkdownText(sheet.read.echo) << "\n\n";
        if (sheet.complement) {
            out << "Minimised: the complement, " << MarkdownText(sheet.complement->echo) << "\n\n";
        }
        // With no chart rows, the tabulation tables and the chart are both left out, and only the
        // heading and the result are written.
        if (!sheet.rows.empty()) {
            for (const WorksheetColumn& column : sheet.columns) {
                WriteColumn(out, column);
            }
            WriteChart(out, sheet);
        }
    }
    WriteResult(out, sheet, context);
}

}  // namespace qmsop
