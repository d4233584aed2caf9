// SPDX-License-Identifier: MIT
#include "api/minimize.h"

#include <span>
#include <sstream>
#include <utility>

#include "base/diagnostic.h"
#include "cover/cover.h"
#include "cube/cube.h"
#include "io/expr.h"
#include "io/function.h"
#include "io/pla.h"
#include "io/report.h"
#include "io/solution.h"
#include "run/range.h"
#include "tabulation/mccluskey.h"
#include "tabulation/quine.h"

namespace qmsop {

namespace {

MinimizeProduct ProductOf(const Cube& cube, const std::vector<std::string>& names)
{
    MinimizeProduct product;
    product.pattern = cube.Pattern();
    AppendProduct(product.text, cube, names);
    product.literals = cube.NumLiterals();
    return product;
}

std::vector<MinimizeProduct> ProductsOf(std::span<const Cube> cubes,
                                        const std::vector<std::string>& names)
{
    std::vector<MinimizeProduct> products;
    products.reserve(cubes.size());
    for (const Cube& cube : cubes) {
        products.push_back(ProductOf(cube, names));
    }
    return products;
}

MinimizeCertificate CertificateOf(const ExactCoverResult& result)
{
    return {result.products,         static_cast<std::uint32_t>(result.literals),
            result.productBound,     result.proven,
            result.timeLimitReached, CertificateLine(result)};
}

// The exact cover of the function of no variables that is 1: one product
// without literals, proven (the chart has no rows for it).
MinimizeCertificate ConstantOneCertificate()
{
    ExactCoverResult result;
    result.products = 1;
    result.productBound = 1;
    result.productsProven = true;
    result.proven = true;
    return CertificateOf(result);
}

// Tabulates and covers `func` as qmsop::Run does for --result-only.
MinimizeOutput MinimiseOne(const BooleanFunction& func, std::string name, const RunOptions& options)
{
    const bool exact = options.cover == CoverMode::kExact;
    Quine quine;
    quine.func = exact ? WithinRange(func) : func;
    TabulationOptions tabulation;
    tabulation.releaseColumns = true;
    quine.FindPrimeImplicants(tabulation);
    McCluskey chart(quine);
    MinimizeOutput output;
    if (exact) {
        ExactCoverOptions exactOptions;
        exactOptions.timeLimitSeconds = options.timeLimitSeconds;
        exactOptions.stop = options.stop;
        ExactCoverResult result;
        chart.Solve(ExactCoverSelector(exactOptions, &result));
        output.certificate = CertificateOf(result);
    } else {
        chart.Solve();
    }
    const Solution solution{func, quine, chart, name, false};
    const std::vector<Cube> cubes = ResultCubes(solution);
    if (output.certificate && cubes.size() > chart.products().size()) {
        output.certificate = ConstantOneCertificate();
    }
    output.inputs = func.names;
    output.products = ProductsOf(cubes, func.names);
    std::vector<Cube> primes;
    primes.reserve(chart.numPIs());
    for (const Implicant* const implicant : chart.primeImplicants()) {
        primes.push_back(CubeOf(*implicant, func.numVars()));
    }
    output.primeImplicants = ProductsOf(primes, func.names);
    output.result = ResultLine(solution);
    output.name = std::move(name);
    return output;
}

// Keeps the read's warnings, or under --strict turns the first into the
// refusal; true when the input was accepted.
bool Judge(ReadResult& read, const RunOptions& options, MinimizeResult& result)
{
    const bool refusedByStrict = options.strict && RefuseFirstWarning(read);
    if (!read.readError.empty()) {
        result.message = "error reading input: " + read.readError;
        return false;
    }
    if (!read.accepted) {
        result.message = DescribeRefusal(read);
        return false;
    }
    if (!refusedByStrict) {
        for (const Diagnostic& warning : read.warnings) {
            result.warnings.push_back(DescribeDiagnostic(warning));
        }
        if (read.moreWarnings != 0) {
            result.warnings.push_back(std::to_string(read.moreWarnings) +
                                      " more warnings not shown");
        }
    }
    result.accepted = true;
    return true;
}

}  // namespace

MinimizeResult MinimizeLine(std::string_view line, const RunOptions& options)
{
    std::istringstream in{std::string(line)};
    BooleanFunction func;
    std::string name = options.name;
    ReadResult read = options.input == InputFormat::kExpr ? ReadExpression(in, func, name, 1)
                                                          : ReadFunction(in, func, 1);
    MinimizeResult result;
    if (Judge(read, options, result)) {
        result.outputs.push_back(MinimiseOne(func, std::move(name), options));
    }
    return result;
}

std::string FunctionLineOf(const MinimizeInput& input)
{
    BooleanFunction func;
    func.names = input.names;
    func.minterms = input.minterms;
    func.dontCares = input.dontCares;
    std::string line;
    AppendEchoLine(line, func, FunctionHead{});
    line.push_back('\n');
    return line;
}

MinimizeResult Minimize(const MinimizeInput& input, const RunOptions& options)
{
    RunOptions lineOptions = options;
    lineOptions.input = InputFormat::kFunction;
    return MinimizeLine(FunctionLineOf(input), lineOptions);
}

MinimizeResult MinimizePla(std::string_view text, const RunOptions& options)
{
    std::istringstream in{std::string(text)};
    PlaFile pla;
    ReadResult read = ReadPla(in, pla);
    MinimizeResult result;
    if (Judge(read, options, result)) {
        for (std::size_t o = 0; o < pla.outputs.size(); ++o) {
            result.outputs.push_back(MinimiseOne(FunctionOf(pla, o), pla.outputs[o].name, options));
        }
    }
    return result;
}

}  // namespace qmsop
