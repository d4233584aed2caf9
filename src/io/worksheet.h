// SPDX-License-Identifier: MIT
// Worksheet: the working of one minimised function as plain values, which
// the typeset formats (--format=latex, io/latex.h; --format=markdown,
// io/markdown.h) lay out as tables. It holds what the text report shows:
//
//   column 1, group 1:   1        (no differences)   cube 001   combined
//   column 3, group 0:   1,3,5,7  differences 2,4    cube --1   PI 2
//   chart row PI 2:      chosen, product c, covers the columns of 1, 3, 5, 7
//   result:              the chosen cubes, f(a,b,c) = c
//
// Columns and groups without implicants are left out; every other column,
// group and implicant keeps the order of the text report. Chart columns are
// the minimised function's minterms in input order, as in the text chart.
// Bit order: the first name is the most significant bit.
//
// Cost: linear in the tabulation's implicants and the chart's set cells;
// memory holds them all as text, so the typeset formats are for functions
// whose working a reader means to read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cube/cube.h"
#include "io/solution.h"
#include "run/options.h"

namespace qmsop {

// One implicant of the tabulation.
struct WorksheetImplicant {
    std::string minterms;     // "1,3,5,7"
    std::string differences;  // "2,4"; empty for a single minterm
    std::string cube;         // "--1"
    bool combined = false;    // took part in a combination
    std::uint32_t pi = 0;     // its prime implicant number, 0 for none
};

// The implicants of one group; `ones` is the group's index in its column
// (the count of 1 bits that its implicants share).
struct WorksheetGroup {
    std::uint32_t ones = 0;
    std::vector<WorksheetImplicant> implicants;
};

// One column of the tabulation: `number` counts from 1 over every column.
struct WorksheetColumn {
    std::uint32_t number = 1;
    std::vector<WorksheetGroup> groups;
};

// One row of the chart: prime implicant `pi` (from 1), its cube, whether the
// cover chose it, and the chart columns (positions from 0) it covers,
// ascending.
struct WorksheetRow {
    std::uint32_t pi = 0;
    Cube cube;
    bool chosen = false;
    std::vector<std::uint32_t> covers;
};

// A function's echo line, "f(a,b,c) = m(1,3,5,7) + d(0)", and its lists as
// the line writes them: "1,3,5,7" and "0".
struct WorksheetLists {
    std::string echo;
    std::string minterms;
    std::string dontCares;
};

// The whole working of one function, and its result.
struct Worksheet {
    std::string name = "f";          // the output's name
    std::vector<std::string> names;  // the variables, most significant first
    WorksheetLists read;             // the function as read
    // With a product of sums, the lists of the complement, which the
    // tabulation and the chart are about.
    std::optional<WorksheetLists> complement;
    std::vector<WorksheetColumn> columns;
    std::vector<std::uint32_t> chartColumns;  // the minterm of each chart column
    std::vector<WorksheetRow> rows;
    std::vector<Cube> result;  // the chosen cubes, in the result line's order
    CoverForm form = CoverForm::kSumOfProducts;
    int constant = -1;       // 0 or 1 for a constant result, else -1
    std::string resultLine;  // the text result line: "f(a,b,c) = c"
};

// The worksheet of a solved function whose tabulation kept its columns
// (TabulationOptions::releaseColumns false).
Worksheet WorksheetOf(const Solution& solution);

// What a typeset format writes beside the worksheet.
struct TypesetContext {
    // The refusal message ("input refused at line 1, column 5: ..."), empty
    // when the input was accepted; a refused input writes only it.
    std::string refusal;
    // The exact cover's statement, "minimum: 2 products, 4 literals (proven)",
    // written after the result; empty for none.
    std::string certificate;
    bool resultOnly = false;  // write the result (and certificate) only
    LatexComplement complement = LatexComplement::kOverline;  // LaTeX only
};

}  // namespace qmsop
