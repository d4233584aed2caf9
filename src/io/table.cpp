// SPDX-License-Identifier: MIT
#include "io/table.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "io/expr.h"
#include "io/lines.h"

namespace qmsop {

namespace {

// A refusal at a column (bytes from 1) of the current line.
struct TableError {
    // Counts bytes from 1. An error at the end of a line uses text.size() + 1, the position just
    // past the last byte.
    std::uint64_t column;
    std::string reason;
};

// '\r' counts as a blank, so lines ending in CR LF parse like the rest. ',' and '|' may stand
// between names or values.
bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == ',' || c == '|';
}

// The first character must be a letter, and later ones may also be digits or '_'. So "x_1" is a
// name, and "1x" is refused at its '1'.
bool IsNameChar(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '_'));
}

// Control bytes and bytes from 0x80 up are shown in hex. For byte 0x1B, the high nibble gives '1'
// and the low nibble gives 'B', so it reads "byte 0x1B". Other bytes are quoted, as in "'-'".
std::string Shown(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20) {
        constexpr char kHex[] = "0123456789ABCDEF";
        return std::string("byte 0x") + kHex[byte >> 4U] + kHex[byte & 0xFU];
    }
    return "'" + std::string(1, c) + "'";
}

// The header: input names, then output names.
void ParseHeader(const std::string& text, PlaFile& pla)
{
    std::vector<std::string> names;
    // This is set only by the first '|' that follows at least one name. A leading '|' and any
    // later '|' are treated as separators.
    std::size_t bar = std::string::npos;  // names before the '|'
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '|' && bar == std::string::npos && !names.empty()) {
            bar = names.size();
        }
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        if (!IsNameChar(text[i], true)) {
            throw TableError{i + 1, "expected a name in the header, found " + Shown(text[i])};
        }
        const std::size_t start = i;
        while (i < text.size() && IsNameChar(text[i], false)) {
            ++i;
        }
        names.push_back(text.substr(start, i - start));
        // A name must end at a separator or at the end of the line, so "a-b" is refused at the
        // '-'.
        if (i < text.size() && !IsSeparator(text[i])) {
            throw TableError{i + 1,
                             "expected a blank, ',' or '|' after a name, found " + Shown(text[i])};
        }
    }
    // With no '|', the last name is the only output: "a b c f" gives bar = 3. A header of
    // separators only, such as "|", leaves no names, so bar = 0 and the next check refuses it.
    if (bar == std::string::npos) {
        bar = names.empty() ? 0 : names.size() - 1;
    }
    // "a b |" sets bar to 2 with only two names, leaving no output. It is refused at the column
    // just past the line.
    if (bar == names.size()) {
        throw TableError{text.size() + 1, "expected an output name after the inputs"};
    }
    // Points are packed into 32-bit integers, one bit per input, so more than 32 inputs cannot be
    // stored.
    if (bar > 32) {
        throw TableError{1, "a table takes at most 32 inputs, this one has " + std::to_string(bar)};
    }
    pla.inputs.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(bar));
    for (std::size_t o = bar; o < names.size(); ++o) {
        // Each output starts with its name and three empty lists, which the rows fill.
        pla.outputs.push_back({names[o], {}, {}, {}});
    }
}

// One row: its point, and its values appended to the outputs' sets.
std::uint32_t ParseRow(const std::string& text, PlaFile& pla)
{
    const std::size_t inputs = pla.inputs.size();
    const std::size_t width = inputs + pla.outputs.size();
    // Inputs are read most significant first. Row "1 0 1" gives point = ((1 << 1 | 0) << 1) | 1 =
    // 5.
    std::uint32_t point = 0;
    std::size_t k = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsSeparator(c)) {
            continue;
        }
        // k counts values, not characters. Separators are optional, so "101|1" holds four values,
        // and any value past `width` is refused at its own column.
        if (k == width) {
            throw TableError{i + 1, "expected the end of the row (" + std::to_string(width) +
                                        " values), found " + Shown(c)};
        }
        if (k < inputs) {
            if (c != '0' && c != '1') {
                throw TableError{
                    i + 1, "expected 0 or 1 for input '" + pla.inputs[k] + "', found " + Shown(c)};
            }
            point = (point << 1U) | static_cast<std::uint32_t>(c - '0');
        } else {
            // Every input value comes before the outputs in a row, so `point` is complete by the
            // time any output value is filed under it.
            PlaOutput& output = pla.outputs[k - inputs];
            if (c == '1') {
                output.on.push_back(point);
            } else if (c == '0') {
                output.off.push_back(point);
            } else if (c == '-' || c == 'x' || c == 'X') {
                output.dontCare.push_back(point);
            } else {
                throw TableError{i + 1, "expected 0, 1, '-' or 'x' for output '" + output.name +
                                            "', found " + Shown(c)};
            }
        }
        ++k;
    }
    // A short row is refused at the column just past its end, and the message gives how many
    // values were found.
    if (k < width) {
        throw TableError{text.size() + 1, "expected " + std::to_string(width) +
                                              " values in the row, found " + std::to_string(k)};
    }
    return point;
}

// Refuses a point given by two rows; `rows` holds (point, line) pairs.
void CheckRepeats(std::vector<std::pair<std::uint32_t, std::uint64_t>>& rows, ReadResult& result)
{
    // Sorting (point, line) pairs puts rows with the same point next to each other. Only the first
    // repeat found is reported, giving the later line, with the earlier line in the message.
    std::sort(rows.begin(), rows.end());
    for (std::size_t k = 1; k < rows.size(); ++k) {
        if (rows[k].first == rows[k - 1].first) {
            const auto later = std::max(rows[k].second, rows[k - 1].second);
            const auto earlier = std::min(rows[k].second, rows[k - 1].second);
            result.accepted = false;
            result.line = later;
            result.column = 1;
            result.reason = "row " + std::to_string(rows[k].first) +
                            " is given again (first at line " + std::to_string(earlier) + ")";
            return;
        }
    }
}

// Sorts each output's sets and adds the missing points as don't-cares.
void Finish(PlaFile& pla, bool missingAreDontCares)
{
    // The lists are sorted even without missingAreDontCares, since every caller of ReadTable
    // receives ascending sets.
    for (PlaOutput& output : pla.outputs) {
        std::sort(output.on.begin(), output.on.end());
        std::sort(output.off.begin(), output.off.end());
        std::sort(output.dontCare.begin(), output.dontCare.end());
        if (!missingAreDontCares) {
            continue;
        }
        std::vector<std::uint32_t> listed;
        // Repeated points are refused earlier and each row gives each output one value. So the
        // three merged lists hold each point at most once, and `merged` is strictly ascending,
        // which the single-cursor walk below relies on.
        std::merge(output.on.begin(), output.on.end(), output.off.begin(), output.off.end(),
                   std::back_inserter(listed));
        std::vector<std::uint32_t> merged;
        std::merge(listed.begin(), listed.end(), output.dontCare.begin(), output.dontCare.end(),
                   std::back_inserter(merged));
        std::vector<std::uint32_t> dontCares;
        auto next = merged.begin();
        // The count is 64-bit, so with 32 inputs 2^32 does not overflow. For 2 inputs and merged =
        // {0, 3}, the walk adds 1 and 2 as don't-cares.
        const std::uint64_t points = std::uint64_t{1} << pla.inputs.size();
        for (std::uint64_t p = 0; p < points; ++p) {
            if (next != merged.end() && *next == p) {
                ++next;
            } else {
                dontCares.push_back(static_cast<std::uint32_t>(p));
            }
        }
        // Merging the given and the added don't-cares keeps dontCare ascending, and they share no
        // point because the added ones were absent from `merged`.
        std::vector<std::uint32_t> all;
        std::merge(output.dontCare.begin(), output.dontCare.end(), dontCares.begin(),
                   dontCares.end(), std::back_inserter(all));
        output.dontCare = std::move(all);
    }
}

}  // namespace

ReadResult ReadTable(std::istream& in, PlaFile& pla, bool missingAreDontCares)
{
    // `pla` is cleared first, so nothing from an earlier read survives into this one.
    pla = {};
    ReadResult result;
    LineReader lines(in);
    Line line;
    bool header = false;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
    for (;;) {
        const LineReader::Status status = lines.Next(line);
        // A stream failure returns at once with the reader's error and no line or column.
        if (status == LineReader::Status::kReadError) {
            result.readError = lines.error();
            return result;
        }
        if (status == LineReader::Status::kTooLong) {
            result.line = lines.number();
            // The column is the first byte past the length limit.
            result.column = kMaxLineLength + 1;
            result.reason = "line longer than " + std::to_string(kMaxLineLength) + " bytes";
            return result;
        }
        if (status == LineReader::Status::kEnd) {
            break;
        }
        // Comments and lines of only blanks are skipped both before and after the header, so the
        // header is the first line with content.
        if (line.comment || line.text.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        try {
            if (!header) {
                ParseHeader(line.text, pla);
                header = true;
                // Filling in missing points walks all 2^n of them, so this case is capped at
                // kMaxExprVars inputs. The check runs as soon as the header is known, before any
                // row is read.
                if (missingAreDontCares && pla.inputs.size() > kMaxExprVars) {
                    throw TableError{1, "missing rows as don't-cares take at most " +
                                            std::to_string(kMaxExprVars) + " inputs"};
                }
            } else {
                // Each row's point is kept with its line number, so CheckRepeats can name both
                // lines of a repeated point.
                rows.emplace_back(ParseRow(line.text, pla), lines.number());
            }
        } catch (const TableError& error) {
            // Every refusal from ParseHeader or ParseRow is placed on the line just read, at the
            // column the parser gave.
            result.line = lines.number();
            result.column = error.column;
            result.reason = error.reason;
            return result;
        }
    }
    if (!header) {
        // An input with only comments or blank lines is refused as ending before the header.
        result.atEnd = true;
        result.reason = "expected a header with the names of the inputs and outputs";
        return result;
    }
    // accepted is set before CheckRepeats because CheckRepeats only ever clears it. Finish runs
    // only when no point was repeated.
    result.accepted = true;
    CheckRepeats(rows, result);
    if (result.accepted) {
        Finish(pla, missingAreDontCares);
    }
    return result;
}

std::string PlaTextOf(const PlaFile& pla)
{
    const std::size_t numInputs = pla.inputs.size();
    const std::size_t numOutputs = pla.outputs.size();
    // Every point that is 1 or a don't-care somewhere, ascending, with its
    // value in each output ('0' until a set says otherwise).
    std::vector<std::uint32_t> points;
    for (const PlaOutput& output : pla.outputs) {
        points.insert(points.end(), output.on.begin(), output.on.end());
        points.insert(points.end(), output.dontCare.begin(), output.dontCare.end());
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<std::string> values(points.size(), std::string(numOutputs, '0'));
    const auto mark = [&](const std::vector<std::uint32_t>& set, std::size_t o, char value) {
        for (const std::uint32_t point : set) {
            // Every point in an on or dontCare list was put into `points`, so lower_bound always
            // lands on that exact point.
            const auto at = std::lower_bound(points.begin(), points.end(), point);
            values[static_cast<std::size_t>(at - points.begin())][o] = value;
        }
    };
    for (std::size_t o = 0; o < numOutputs; ++o) {
        mark(pla.outputs[o].on, o, '1');
        // The on and dontCare lists of one output are disjoint, so '-' never overwrites a '1'
        // here.
        mark(pla.outputs[o].dontCare, o, '-');
    }
    std::string text =
        ".i " + std::to_string(numInputs) + "\n.o " + std::to_string(numOutputs) + "\n.ilb";
    for (const std::string& name : pla.inputs) {
        text += ' ' + name;
    }
    text += "\n.ob";
    for (const PlaOutput& output : pla.outputs) {
        text += ' ' + output.name;
    }
    text += "\n.type fd\n";
    for (std::size_t p = 0; p < points.size(); ++p) {
        // Bits are written most significant first, as ParseRow packs them. Point 5 with 3 inputs
        // gives "101".
        for (std::size_t bit = numInputs; bit-- > 0;) {
            text += ((points[p] >> bit) & 1U) != 0 ? '1' : '0';
        }
        // A row reads, for example, "101 1-0": the input bits, then one character per output.
        text += ' ' + values[p] + '\n';
    }
    text += ".e\n";
    return text;
}

}  // namespace qmsop
