// SPDX-License-Identifier: MIT
#include "tutor/kmap.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "base/utf8.h"

namespace qmsop {

namespace {

std::uint32_t Gray(std::uint32_t i)
{
    // Consecutive Gray codes differ in one bit: 0, 1, 2, 3 map to 0, 1, 3, 2, so the headings read
    // 00, 01, 11, 10.
    return i ^ (i >> 1);
}

// The bits of `value`, `width` of them, most significant first.
std::string Bits(std::uint32_t value, std::uint32_t width)
{
    std::string text;
    // The condition b-- > 0 runs b from width - 1 down to 0, so Bits(2, 2) is "10".
    for (std::uint32_t b = width; b-- > 0;) {
        text += ((value >> b) & 1u) != 0 ? '1' : '0';
    }
    return text;
}

std::string NamesOf(const std::vector<std::string>& names, std::uint32_t first, std::uint32_t count)
{
    std::string text;
    for (std::uint32_t k = 0; k < count; ++k) {
        // The names are joined with no separator, so a and b give the heading ab.
        text += names[first + k];
    }
    return text;
}

char LoopLetter(std::size_t k)
{
    // The first 26 loops take A to Z, and the ones after them take a, b, and so on.
    return static_cast<char>(k < 26 ? 'A' + k : 'a' + (k - 26));
}

char ValueChar(PointValue value)
{
    // A don't-care cell shows as '-', the same mark the cube patterns use for a free variable.
    return value == PointValue::kOne ? '1' : value == PointValue::kZero ? '0' : '-';
}

// True when the positions used (of `count`) include both ends but not all.
bool Wraps(const std::vector<bool>& used)
{
    const bool all = std::all_of(used.begin(), used.end(), [](bool u) { return u; });
    // With only two positions the ends are already neighbours, so nothing wraps. On four columns,
    // using {0,3} (00 and 10) wraps, but using all four spans the row and is not called a wrap.
    return used.size() > 2 && used.front() && used.back() && !all;
}

}  // namespace

std::uint32_t KMapPoint(const KMap& map, std::uint32_t mapIndex, std::uint32_t row,
                        std::uint32_t column)
{
    // The map index takes the top bits, then the Gray code of the row, then the Gray code of the
    // column. With n = 4, row 2 and column 3 give (3 << 2) | 2 = 14.
    return (mapIndex << (map.rowVars + map.columnVars)) | (Gray(row) << map.columnVars) |
           Gray(column);
}

KMap BuildKMap(const TutorFunction& func)
{
    const std::uint32_t n = func.numVars();
    KMap map;
    // Three variables use 1 row bit and 2 column bits. Four use 2 and 2. Each variable beyond four
    // doubles the number of maps: 5 variables give 2 maps and 6 give 4.
    map.columnVars = n >= 3 ? 2 : 1;
    map.rowVars = n >= 4 ? 2 : 1;
    map.mapVars = n - map.rowVars - map.columnVars;
    const std::vector<PointValue> points = func.Points();
    const std::uint32_t rows = 1u << map.rowVars;
    const std::uint32_t columns = 1u << map.columnVars;
    // Cells are pushed map by map, then row by row, then column by column. The cell at (m, r, c)
    // is therefore at index (m * rows + r) * columns + c, and WriteKMap relies on that index.
    for (std::uint32_t m = 0; m < (1u << map.mapVars); ++m) {
        for (std::uint32_t r = 0; r < rows; ++r) {
            for (std::uint32_t c = 0; c < columns; ++c) {
                const std::uint32_t point = KMapPoint(map, m, r, c);
                map.cells.push_back({m, r, c, point, points[point]});
            }
        }
    }
    // There is one loop per product of the run's cover, in cover order, so loop k is lettered
    // LoopLetter(k) both here and in the cell text.
    for (const Cube& cube : func.chosen) {
        KMapLoop loop;
        loop.cube = cube;
        std::vector<bool> rowUsed(rows, false);
        std::vector<bool> columnUsed(columns, false);
        for (const KMapCell& cell : map.cells) {
            if (!cube.Contains(cell.point)) {
                continue;
            }
            loop.points.push_back(cell.point);
            rowUsed[cell.row] = true;
            columnUsed[cell.column] = true;
            // Cells come grouped by map, so each map a loop touches is recorded once, in ascending
            // order.
            if (loop.maps.empty() || loop.maps.back() != cell.map) {
                loop.maps.push_back(cell.map);
            }
        }
        // Points were gathered in Gray order within each map, so they are sorted into ascending
        // numbers for the listing.
        std::sort(loop.points.begin(), loop.points.end());
        loop.wrapsRows = Wraps(rowUsed);
        loop.wrapsColumns = Wraps(columnUsed);
        map.loops.push_back(std::move(loop));
    }
    return map;
}

void WriteKMap(std::ostream& out, const TutorFunction& func, const KMap& map)
{
    const auto& names = func.names;
    const std::uint32_t rows = 1u << map.rowVars;
    const std::uint32_t columns = 1u << map.columnVars;
    const std::uint32_t maps = 1u << map.mapVars;
    // Each cell's text: number:value, then the letters of its loops.
    std::vector<std::string> cellText;
    for (const KMapCell& cell : map.cells) {
        std::string text = std::to_string(cell.point) + ":" + ValueChar(cell.value);
        std::string letters;
        for (std::size_t k = 0; k < map.loops.size(); ++k) {
            if (map.loops[k].cube.Contains(cell.point)) {
                letters += LoopLetter(k);
            }
        }
        if (!letters.empty()) {
            text += " " + letters;
        }
        cellText.push_back(std::move(text));
    }
    // Map variables come first in name order, row variables next and column variables last,
    // matching the bit layout of KMapPoint.
    const std::string rowName = NamesOf(names, map.mapVars, map.rowVars);
    const std::string columnName = NamesOf(names, map.mapVars + map.rowVars, map.columnVars);
    // The column width fits both the widest cell text and a heading such as "cd=10", which is the
    // name, '=' and the bits.
    std::size_t width = columnName.size() + 1 + map.columnVars;
    for (const std::string& text : cellText) {
        width = std::max(width, text.size());
    }
    const std::size_t label = rowName.size() + 1 + map.rowVars;
    const auto pad = [](std::string text, std::size_t to) {
        text.resize(std::max(text.size(), to), ' ');
        return text;
    };
    // A grid is its row label plus, for each column, a two-space gap and a cell. Map titles are
    // padded to this width plus the four-space gap between maps, so each title sits over its own
    // grid.
    const std::size_t mapWidth = label + columns * (width + 2);
    std::string head;
    AppendFunctionHead(head, {func.name}, names);
    std::string text = "Karnaugh map of " + head + ": a cell is number:value, then its loops\n";
    // Maps side by side, two across: 5 variables one band, 6 two bands.
    const std::uint32_t across = maps >= 2 ? 2 : 1;
    for (std::uint32_t band = 0; band * across < maps; ++band) {
        std::string line;
        if (map.mapVars > 0) {
            for (std::uint32_t k = 0; k < across; ++k) {
                const std::uint32_t m = band * across + k;
                line +=
                    pad(NamesOf(names, 0, map.mapVars) + "=" + Bits(m, map.mapVars), mapWidth + 4);
            }
            // Trailing padding is trimmed so that no printed line ends in spaces.
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            text += "  " + line + "\n";
            line.clear();
        }
        for (std::uint32_t k = 0; k < across; ++k) {
            std::string one = std::string(label, ' ');
            for (std::uint32_t c = 0; c < columns; ++c) {
                // Column headings follow the Gray order of KMapPoint, so each heading names the
                // column beneath it.
                one += "  " + pad(columnName + "=" + Bits(Gray(c), map.columnVars), width);
            }
            line += (k == 0 ? "" : "    ") + one;
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += "  " + line + "\n";
        for (std::uint32_t r = 0; r < rows; ++r) {
            line.clear();
            for (std::uint32_t k = 0; k < across; ++k) {
                const std::uint32_t m = band * across + k;
                std::string one = rowName + "=" + Bits(Gray(r), map.rowVars);
                for (std::uint32_t c = 0; c < columns; ++c) {
                    // The cell index repeats the ordering that BuildKMap used to push the cells.
                    one += "  " + pad(cellText[(m * rows + r) * columns + c], width);
                }
                line += (k == 0 ? "" : "    ") + one;
            }
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
            text += "  " + line + "\n";
        }
    }
    for (std::size_t k = 0; k < map.loops.size(); ++k) {
        const KMapLoop& loop = map.loops[k];
        text += "  " + std::string(1, LoopLetter(k)) + " = " + ProductText(loop.cube, names) +
                ": cells " + NumberList(loop.points);
        std::vector<std::string> notes;
        if (loop.wrapsRows) {
            notes.emplace_back("wraps top to bottom");
        }
        if (loop.wrapsColumns) {
            notes.emplace_back("wraps left to right");
        }
        if (loop.maps.size() > 1) {
            notes.emplace_back("on " + std::to_string(loop.maps.size()) + " maps");
        }
        for (std::size_t j = 0; j < notes.size(); ++j) {
            text += (j == 0 ? " (" : ", ") + notes[j];
        }
        text += notes.empty() ? "\n" : ")\n";
    }
    // No chosen product means the cover is empty, so the map has no loops to list.
    if (map.loops.empty()) {
        text += "  no loops: the function is 0\n";
    }
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void JsonString(JsonWriter& json, const std::string& text)
{
    // Text passes through ValidUtf8 before reaching rapidjson, so that invalid byte sequences in
    // names never reach the JSON output.
    const std::string valid = ValidUtf8(text);
    json.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

// The names of `count` variables from `first`, as a JSON array.
void JsonNames(JsonWriter& json, const std::vector<std::string>& names, std::uint32_t first,
               std::uint32_t count)
{
    json.StartArray();
    for (std::uint32_t k = 0; k < count; ++k) {
        JsonString(json, names[first + k]);
    }
    json.EndArray();
}

}  // namespace

std::string KMapJson(const TutorFunction& func, const KMap& map)
{
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("variables");
    json.StartObject();
    json.Key("maps");
    JsonNames(json, func.names, 0, map.mapVars);
    json.Key("rows");
    JsonNames(json, func.names, map.mapVars, map.rowVars);
    json.Key("columns");
    JsonNames(json, func.names, map.mapVars + map.rowVars, map.columnVars);
    json.EndObject();
    json.Key("cells");
    json.StartArray();
    for (const KMapCell& cell : map.cells) {
        json.StartObject();
        json.Key("map");
        json.Uint(cell.map);
        json.Key("row");
        json.Uint(cell.row);
        json.Key("column");
        json.Uint(cell.column);
        json.Key("number");
        json.Uint(cell.point);
        json.Key("value");
        // The value is a one-character C string ending in a null byte, which is what json.String
        // expects without a length.
        const char value[2] = {ValueChar(cell.value), '\0'};
        json.String(value);
        json.EndObject();
    }
    json.EndArray();
    json.Key("loops");
    json.StartArray();
    for (const KMapLoop& loop : map.loops) {
        json.StartObject();
        json.Key("product");
        JsonString(json, ProductText(loop.cube, func.names));
        json.Key("cube");
        JsonString(json, loop.cube.Pattern());
        json.Key("cells");
        json.StartArray();
        for (const std::uint32_t point : loop.points) {
            json.Uint(point);
        }
        json.EndArray();
        json.Key("wrapsRows");
        json.Bool(loop.wrapsRows);
        json.Key("wrapsColumns");
        json.Bool(loop.wrapsColumns);
        json.Key("maps");
        json.StartArray();
        for (const std::uint32_t m : loop.maps) {
            json.Uint(m);
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    // The string is built with the buffer's size rather than only its pointer.
    return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace qmsop
