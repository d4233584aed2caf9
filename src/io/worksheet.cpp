// SPDX-License-Identifier: MIT
#include "io/worksheet.h"

#include <utility>

#include "io/report.h"

namespace qmsop {

namespace {

WorksheetImplicant ImplicantOf(const Implicant& implicant, std::uint32_t numVars)
{
    WorksheetImplicant row;
    AppendNumberList(row.minterms, implicant.Minterms());
    if (const auto diffs = implicant.Diffs()) {
        AppendNumberList(row.differences, *diffs);
    }
    row.cube = CubeOf(implicant, numVars).Pattern();
    row.combined = implicant.used;
    row.pi = implicant.used ? 0 : implicant.piNumber;
    return row;
}

WorksheetLists ListsOf(const BooleanFunction& func, const FunctionHead& head)
{
    WorksheetLists lists;
    AppendEchoLine(lists.echo, func, head);
    AppendNumberList(lists.minterms, func.minterms);
    AppendNumberList(lists.dontCares, func.dontCares);
    return lists;
}

std::vector<WorksheetColumn> ColumnsOf(const Quine& quine)
{
    std::vector<WorksheetColumn> columns;
    const std::uint32_t numVars = quine.func.numVars();
    for (std::uint32_t c = 0; c < quine.numColumns(); ++c) {
        WorksheetColumn column;
        column.number = c + 1;
        const Column& tabulated = *quine.Columns()[c];
        for (std::uint32_t g = 0; g < tabulated.numGroups(); ++g) {
            const Group& group = *tabulated.GroupAt(g);
            if (group.numImplicants() == 0) {
                continue;
            }
            WorksheetGroup row{g, {}};
            row.implicants.reserve(group.numImplicants());
            for (const Implicant& implicant : group.Implicants()) {
                row.implicants.push_back(ImplicantOf(implicant, numVars));
            }
            column.groups.push_back(std::move(row));
        }
        if (!column.groups.empty()) {
            columns.push_back(std::move(column));
        }
    }
    return columns;
}

std::vector<WorksheetRow> RowsOf(const McCluskey& chart)
{
    std::vector<WorksheetRow> rows(chart.numPIs());
    const std::uint32_t numVars = chart.func().numVars();
    for (std::uint32_t i = 0; i < chart.numPIs(); ++i) {
        rows[i].pi = i + 1;
        rows[i].cube = CubeOf(*chart.primeImplicants()[i], numVars);
        chart.piTable()[i].ForEachColumn([&](std::uint32_t j) { rows[i].covers.push_back(j); });
    }
    for (const std::uint32_t row : chart.chosen()) {
        if (row < rows.size()) {
            rows[row].chosen = true;
        }
    }
    return rows;
}

}  // namespace

Worksheet WorksheetOf(const Solution& solution)
{
    Worksheet sheet;
    sheet.name = solution.name;
    sheet.names = solution.quine.func.names;
    sheet.read = ListsOf(solution.func, {solution.name, false});
    if (solution.pos) {
        sheet.complement = ListsOf(solution.quine.func, {solution.name, true});
    }
    sheet.columns = ColumnsOf(solution.quine);
    sheet.chartColumns = solution.quine.func.minterms;
    sheet.rows = RowsOf(solution.chart);
    sheet.result = ResultCubes(solution);
    sheet.form = solution.pos ? CoverForm::kProductOfSums : CoverForm::kSumOfProducts;
    Result cover;
    cover.AddOutput(solution.name, sheet.result, solution.pos);
    sheet.constant = cover.ConstantOf(0);
    sheet.resultLine = ResultLine(solution);
    return sheet;
}

}  // namespace qmsop
