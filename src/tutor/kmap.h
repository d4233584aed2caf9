// SPDX-License-Identifier: MIT
// Karnaugh maps of 2 to 6 variables: the cells in Gray-code order with their
// textbook numbers, and each chosen product as a loop of cells.
//
//   Karnaugh map of f(a,b,c): a cell is number:value, then its loops
//           bc=00   bc=01   bc=11   bc=10
//     a=0   0:1 A   1:1 A   3:0     2:1 A
//     a=1   4:0     5:1 B   7:1 B   6:0
//     A = a'c'  ...
//
// Layout: the last variables are the columns (two, or one of two), the
// ones before them the rows (two, or one); with 5 or 6 variables the first
// one or two select one of 2 or 4 maps of 4 x 4, side by side (6: a 2 x 2
// grid, the first variable down, the second across). Rows and columns run
// 00, 01, 11, 10, so neighbours, wrapping at the edges, differ in one bit.
// The first name is the most significant bit of a cell's number.
// Cost: O(2^n * loops). Invariant: a loop holds exactly the cells of its
// cube, and they form a rectangle on each map (wrapping) over a set of maps.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "tutor/function.h"

namespace qmsop {

inline constexpr std::uint32_t kMinKMapVars = 2;
inline constexpr std::uint32_t kMaxKMapVars = 6;

struct KMapCell {
    std::uint32_t map = 0;     // which map (5, 6 variables), by the value of its variables
    std::uint32_t row = 0;     // position on the map, from the top
    std::uint32_t column = 0;  // position on the map, from the left
    std::uint32_t point = 0;   // the cell's number
    PointValue value = PointValue::kZero;
};

struct KMapLoop {
    Cube cube;
    std::vector<std::uint32_t> points;  // its cells' numbers, ascending
    bool wrapsRows = false;             // joins the top and bottom rows, not all rows
    bool wrapsColumns = false;          // joins the left and right columns, not all columns
    std::vector<std::uint32_t> maps;    // the maps it lies on, ascending
};

struct KMap {
    std::uint32_t mapVars = 0;
    std::uint32_t rowVars = 0;
    std::uint32_t columnVars = 0;
    std::vector<KMapCell> cells;  // by map, then row, then column
    std::vector<KMapLoop> loops;  // the chosen products, in order
};

// The map of `func` with its chosen products as loops; `func` has 2 to 6
// variables.
KMap BuildKMap(const TutorFunction& func);

// The point at row `row`, column `column` of map `map`.
std::uint32_t KMapPoint(const KMap& map, std::uint32_t mapIndex, std::uint32_t row,
                        std::uint32_t column);

// The map as one JSON object, for the trace's "kmap" member:
//   {"variables":{"maps":[],"rows":["a","b"],"columns":["c","d"]},
//    "cells":[{"map":0,"row":0,"column":0,"number":0,"value":"1"},...],
//    "loops":[{"product":"b'd'","cube":"-0-0","cells":[0,2,8,10],
//              "wrapsRows":true,"wrapsColumns":true,"maps":[0]},...]}
// Names are written as valid UTF-8. O(cells + loops' cells).
std::string KMapJson(const TutorFunction& func, const KMap& map);

// Writes the map as text: the maps with each cell as number:value and its
// loops' letters, then one line per loop.
void WriteKMap(std::ostream& out, const TutorFunction& func, const KMap& map);

}  // namespace qmsop
