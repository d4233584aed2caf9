// SPDX-License-Identifier: MIT
#include "io/latex.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "base/ascii.h"

namespace qmsop {

namespace {

// The escape of one ASCII character in text mode, or nothing when it needs none.
std::string_view TextEscape(char c)
{
    // Only characters that LaTeX's text mode treats specially get an escape; the trailing {} ends
    // the control word, so that a following letter is not read as part of the command name.
    switch (c) {
        case '\\':
            return "\\textbackslash{}";
        case '~':
            return "\\textasciitilde{}";
        case '^':
            return "\\textasciicircum{}";
        case '<':
            return "\\textless{}";
        case '>':
            return "\\textgreater{}";
        case '|':
            return "\\textbar{}";
        case '#':
            return "\\#";
        case '$':
            return "\\$";
        case '%':
            return "\\%";
        case '&':
            return "\\&";
        case '_':
            return "\\_";
        case '{':
            return "\\{";
        case '}':
            return "\\}";
        default:
            return {};
    }
}

// A literal of `sheet`'s variable v, complemented or not.
std::string Literal(const std::vector<std::string>& names, std::uint32_t v, bool complemented,
                    LatexComplement style)
{
    // `v` must index `names`; the name goes through LatexMathName first, so the prime or overline
    // wraps the already typeset name, e.g. x1 gives x_{1}' or \overline{x_{1}}.
    std::string name = LatexMathName(names[v]);
    if (!complemented) {
        return name;
    }
    return style == LatexComplement::kPrime ? name + "'" : "\\overline{" + name + "}";
}

// The product of `cube` in math mode: "\overline{a}\,b"; "1" without literals.
std::string Product(const Cube& cube, const std::vector<std::string>& names, LatexComplement style)
{
    std::string text;
    bool previousBar = false;
    bool previousLong = false;
    // A thin space \, goes before a literal when it or the previous one has a name longer than one
    // letter, or when both are overlined. E.g. a, b̄, c̄ with kOverline gives
    // "a\overline{b}\,\overline{c}"; with kPrime `bars` stays false, so a'b'c' has no spaces.
    AppendLiterals(text, cube, CoverForm::kSumOfProducts, "", [&](std::uint32_t v, bool bar) {
        const bool isLong = names[v].size() != 1;
        const bool bars = bar && style == LatexComplement::kOverline;
        if (!text.empty() && (isLong || previousLong || (bars && previousBar))) {
            text += "\\,";
        }
        text += Literal(names, v, bar, style);
        previousBar = bars;
        previousLong = isLong;
    });
    // A cube without literals stands for the constant 1.
    return text.empty() ? "1" : text;
}

// The sum that complements `cube`: "(a + \overline{b})".
std::string Sum(const Cube& cube, const std::vector<std::string>& names, LatexComplement style)
{
    std::string text = "(";
    // The literals are joined by " + " inside one pair of parentheses.
    AppendLiterals(text, cube, CoverForm::kProductOfSums, " + ",
                   [&](std::uint32_t v, bool bar) { text += Literal(names, v, bar, style); });
    return text + ")";
}

// The result's right-hand side in `form`; a constant as 0 or 1.
std::string Expression(const Worksheet& sheet, CoverForm form, LatexComplement style)
{
    // The sheet's constant applies only to the form it was computed in; any other form (the
    // complement line of WriteResult) writes the cover itself.
    const int constant = form == sheet.form ? sheet.constant : -1;
    if (constant >= 0) {
        return constant == 1 ? "1" : "0";
    }
    // Past the constant check, an empty cover writes 0.
    if (sheet.result.empty()) {
        return "0";  // the complement's empty cover
    }
    std::string text;
    // Products are joined by " + "; sums are set side by side with no operator, as in "(a +
    // b)(\overline{c})".
    for (const Cube& cube : sheet.result) {
        if (form == CoverForm::kSumOfProducts) {
            text += text.empty() ? "" : " + ";
            text += Product(cube, sheet.names, style);
        } else {
            text += Sum(cube, sheet.names, style);
        }
    }
    return text;
}

// "f(a,b,c)", or "f'(a,b,c)" for the complement, in math mode.
std::string Head(const Worksheet& sheet, bool complement, LatexComplement style)
{
    // The complement mark follows the same style as the literals: f' or \overline{f}.
    std::string name = LatexMathName(sheet.name);
    if (complement) {
        name = style == LatexComplement::kPrime ? name + "'" : "\\overline{" + name + "}";
    }
    name += '(';
    for (std::size_t v = 0; v < sheet.names.size(); ++v) {
        name += v == 0 ? "" : ",";
        name += LatexMathName(sheet.names[v]);
    }
    return name + ')';
}

// "$f(a,b,c) = m(1,3,5,7) + d(0)$"
std::string EchoMath(const Worksheet& sheet, const WorksheetLists& lists, bool complement,
                     LatexComplement style)
{
    // The minterm and don't-care lists are inserted as they come in `lists`, without escaping
    // here.
    std::string text = "$";
    text += Head(sheet, complement, style);
    text += " = m(";
    text += lists.minterms;
    text += ") + d(";
    text += lists.dontCares;
    text += ")$";
    return text;
}

void WriteColumn(std::ostream& out, const WorksheetColumn& column)
{
    // Four left-aligned columns (minterms, differences, cube, mark); @{} drops the padding at the
    // table's outer edges.
    out << "\\begin{tabular}[t]{@{}llll@{}}\n"
        << "\\multicolumn{4}{@{}l@{}}{Column " << column.number << "}\\\\\n";
    for (const WorksheetGroup& group : column.groups) {
        out << "\\hline\n";
        for (const WorksheetImplicant& implicant : group.implicants) {
            out << implicant.minterms << " & "
                << (implicant.differences.empty() ? "" : "(" + implicant.differences + ")")
                << " & \\texttt{" << implicant.cube << "} & ";
            // A combined implicant gets the check mark even when it has a PI number; pi 0 leaves
            // the mark cell empty.
            if (implicant.combined) {
                out << "$\\surd$";
            } else if (implicant.pi != 0) {
                out << "PI$_{" << implicant.pi << "}$";
            }
            out << "\\\\\n";
        }
    }
    out << "\\end{tabular}";
}

void WriteTabulation(std::ostream& out, const Worksheet& sheet)
{
    out << "\\noindent Tabulation:\\par\\smallskip\n\\noindent";
    for (std::size_t c = 0; c < sheet.columns.size(); ++c) {
        WriteColumn(out, sheet.columns[c]);
        // The % after \quad keeps the line end from adding space between two columns; only the
        // last column closes the paragraph.
        out << (c + 1 < sheet.columns.size() ? "\\quad%\n" : "\\par\\medskip\n");
    }
}

void WriteChart(std::ostream& out, const Worksheet& sheet, LatexComplement style)
{
    // One centred column per chart minterm after the "cll|" prefix, e.g. four minterms give
    // "cll|cccc".
    const std::size_t numColumns = sheet.chartColumns.size();
    out << "\\noindent Prime-implicant chart ($\\ast$: chosen):\\par\\smallskip\n"
        << "\\noindent\\begin{tabular}{@{}cll|" << std::string(numColumns, 'c') << "@{}}\n"
        << " & PI & ";
    for (const std::uint32_t m : sheet.chartColumns) {
        out << " & " << m;
    }
    out << "\\\\\n\\hline\n";
    // `covered` is reused and cleared for each row; row.covers holds column indices into
    // chartColumns, not minterm values, so each must be below numColumns.
    std::vector<bool> covered(numColumns, false);
    for (const WorksheetRow& row : sheet.rows) {
        out << (row.chosen ? "$\\ast$" : "") << " & " << row.pi << " & $"
            << Product(row.cube, sheet.names, style) << "$";
        std::fill(covered.begin(), covered.end(), false);
        for (const std::uint32_t j : row.covers) {
            covered[j] = true;
        }
        for (std::size_t j = 0; j < numColumns; ++j) {
            out << (covered[j] ? " & $\\times$" : " & ");
        }
        out << "\\\\\n";
    }
    out << "\\end{tabular}\\par\\medskip\n";
}

void WriteResult(std::ostream& out, const Worksheet& sheet, const TypesetContext& context)
{
    const LatexComplement style = context.complement;
    // For product-of-sums, the complement is written first as a sum of products, then f in
    // product-of-sums form, unless only the result was asked for.
    if (sheet.form == CoverForm::kProductOfSums && !context.resultOnly) {
        out << "\\noindent$" << Head(sheet, true, style) << " = "
            << Expression(sheet, CoverForm::kSumOfProducts, style) << "$\\par\n";
    }
    out << "\\noindent$" << Head(sheet, false, style) << " = "
        << Expression(sheet, sheet.form, style) << "$\\par\n";
    if (!context.certificate.empty()) {
        out << "\\noindent " << LatexText(context.certificate) << "\\par\n";
    }
}

// The echo line as a comment: every byte kept but line ends.
std::string Comment(std::string text)
{
    // Line ends become spaces because a LaTeX comment ends at the line end, and text after a
    // newline would be typeset.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return "% " + text + "\n";
}

}  // namespace

std::string LatexText(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A byte at or above 0x80 opens a UTF-8 sequence; its continuation bytes (10xxxxxx) are
        // skipped, so 0xC3 0xA9 yields a single "?". A lone continuation byte yields its own "?".
        if (byte >= 0x80) {
            escaped += '?';
            while (i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
                ++i;  // the rest of one UTF-8 character
            }
        } else if (byte < ' ' || byte == 127) {
            escaped += '?';
        } else if (const std::string_view escape = TextEscape(text[i]); !escape.empty()) {
            escaped += escape;
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

std::string LatexMathName(std::string_view name)
{
    // `letters` counts the leading ASCII letters; the rest must be all digits for the subscript
    // form. E.g. "x12": letters 1, digits after, giving x_{12}; "ab3" gives \mathit{ab}_{3}.
    const auto letters = static_cast<std::size_t>(
        std::find_if_not(name.begin(), name.end(), IsAsciiLetter) - name.begin());
    const bool digitsAfter =
        letters < name.size() &&
        std::all_of(name.begin() + static_cast<std::ptrdiff_t>(letters), name.end(), IsAsciiDigit);
    // A name starting with a non-letter, like "1x", or with letters then anything other than
    // digits only, like "a-b", falls back to escaped text in \mbox.
    if (letters == 0 || (letters < name.size() && !digitsAfter)) {
        return "\\mbox{" + LatexText(name) + "}";
    }
    const std::string_view stem = name.substr(0, letters);
    std::string math = stem.size() == 1 ? std::string(stem) : "\\mathit{" + std::string(stem) + "}";
    if (digitsAfter) {
        math += "_{" + std::string(name.substr(letters)) + "}";
    }
    return math;
}

void WriteLatex(std::ostream& out, const Worksheet& sheet, const TypesetContext& context)
{
    // A refused input writes its message twice, once as a comment and once escaped as text;
    // nothing of the sheet is written.
    if (!context.refusal.empty()) {
        out << Comment(context.refusal) << "\\par\\noindent " << LatexText(context.refusal)
            << "\\par\\bigskip\n\n";
        return;
    }
    const LatexComplement style = context.complement;
    if (!context.resultOnly) {
        out << Comment(sheet.read.echo) << "\\par\\noindent"
            << EchoMath(sheet, sheet.read, false, style) << "\\par\\medskip\n";
        // When the complement was minimised, its own minterm lists are echoed under the
        // complemented head.
        if (sheet.complement) {
            out << "\\noindent Minimised: the complement, "
                << EchoMath(sheet, *sheet.complement, true, style) << "\\par\\medskip\n";
        }
        // The tabulation and chart are written only when the chart has rows.
        if (!sheet.rows.empty()) {
            WriteTabulation(out, sheet);
            WriteChart(out, sheet, style);
        }
    }
    // The result is always written here, also when context.resultOnly skips the rest.
    WriteResult(out, sheet, context);
    out << "\\bigskip\n\n";
}

}  // namespace qmsop
