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
#include "io/plain_line.h"
#include "io/report.h"
#include "io/solution.h"
#include "run/range.h"
#include "tabulation/mccluskey.h"
#include "tabulation/quine.h"
#include "tabulation/small.h"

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

// One product of a small function's cover.
MinimizeProduct ProductOf(SmallCube cube, const std::vector<std::string>& names)
{
    const std::uint32_t numVars = static_cast<std::uint32_t>(names.size());
    MinimizeProduct product;
    product.pattern.assign(numVars, '0');
    for (std::uint32_t v = 0; v < numVars; ++v) {
        const std::uint32_t bit = 1u << (numVars - 1 - v);
        if ((cube.mask & bit) != 0) {
            product.pattern[v] = '-';
        } else {
            product.pattern[v] = (cube.value & bit) != 0 ? '1' : '0';
            ++product.literals;
        }
    }
    SmallMinimiser::AppendProduct(product.text, cube, numVars, names);
    return product;
}

// The greedy cover of a small function as SmallMinimiser finds it: the same
// output as the tabulation and the chart give.
MinimizeOutput SmallOutput(const SmallMinimiser& small, const BooleanFunction& func,
                           std::string name)
{
    MinimizeOutput output;
    output.inputs = func.names;
    output.primeImplicants.reserve(small.primeImplicants().size());
    for (const SmallCube cube : small.primeImplicants()) {
        output.primeImplicants.push_back(ProductOf(cube, func.names));
    }
    output.products.reserve(small.chosen().size());
    AppendFunctionHead(output.result, {name, false}, func.names);
    output.result += " = ";
    for (const std::uint32_t row : small.chosen()) {
        output.products.push_back(output.primeImplicants[row]);
        output.result += output.products.size() > 1 ? " + " : "";
        output.result += output.products.back().text;
    }
    output.name = std::move(name);
    return output;
}

// Tabulates and covers `func` as qmsop::Run does for --result-only.
MinimizeOutput MinimiseOne(const BooleanFunction& func, std::string name, const RunOptions& options)
{
    const bool exact = options.cover == CoverMode::kExact;
    if (!exact) {
        SmallMinimiser small;
        if (small.Minimise(func)) {
            return SmallOutput(small, func, std::move(name));
        }
    }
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
    BooleanFunction func;
    std::string name = options.name;
    MinimizeResult result;
    if (options.input != InputFormat::kExpr && PlainLineReader().Read(line, func)) {
        // Accepted without a warning, as ReadFunction would.
        result.accepted = true;
        result.outputs.push_back(MinimiseOne(func, std::move(name), options));
        return result;
    }
    std::istringstream in{std::string(line)};
    ReadResult read = options.input == InputFormat::kExpr ? ReadExpression(in, func, name, 1)
                                                          : ReadFunction(in, func, 1);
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
