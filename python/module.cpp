// SPDX-License-Identifier: MIT
// The Python module qmsop: the library's value call (api/minimize.h) and the
// JSON trace, bound with pybind11.
//
//   >>> import qmsop
//   >>> r = qmsop.minimize([1, 3, 5, 7], [0])
//   >>> r.products, r.cubes
//   (['c'], ['--1'])
//
// Every call converts its arguments, releases the GIL for the minimisation
// and converts the result back, so threads may minimise side by side. A
// refused input raises ValueError with the program's message.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/minimize.h"
#include "run/run.h"

namespace py = pybind11;

namespace {

// The default names of n variables: a, b, ..., z while they last, else x0,
// x1, ... (the first is the most significant bit).
std::vector<std::string> DefaultNames(std::uint32_t n)
{
    // With 26 names or fewer each is a single letter; with more, every name takes the x form, so
    // 27 variables give x0 through x26, not a to z then x26.
    std::vector<std::string> names;
    names.reserve(n);
    for (std::uint32_t v = 0; v < n; ++v) {
        names.push_back(n <= 26 ? std::string(1, static_cast<char>('a' + v))
                                : "x" + std::to_string(v));
    }
    return names;
}

// The function of a call: the given names, or as many default names as the
// largest number needs (at least one).
qmsop::MinimizeInput InputOf(std::vector<std::uint32_t> minterms,
                             std::vector<std::uint32_t> dontCares,
                             std::optional<std::vector<std::string>> names)
{
    qmsop::MinimizeInput input;
    if (names) {
        // Given names are moved in as they are; nothing here checks them against the numbers.
        input.names = std::move(*names);
    } else {
        // Without names, the count is the bit width of the largest minterm or don't-care: largest
        // 7 gives three names a, b, c, largest 8 gives four, and empty lists or only 0 give the
        // one name a.
        std::uint32_t largest = 0;
        for (const std::uint32_t v : minterms) {
            largest = std::max(largest, v);
        }
        for (const std::uint32_t v : dontCares) {
            largest = std::max(largest, v);
        }
        input.names = DefaultNames(std::max<std::uint32_t>(1, std::bit_width(largest)));
    }
    input.minterms = std::move(minterms);
    input.dontCares = std::move(dontCares);
    return input;
}

qmsop::RunOptions OptionsOf(bool exact, double timeLimit)
{
    qmsop::RunOptions options;
    // Only the cover mode and time limit are set; every other option keeps its default.
    options.cover = exact ? qmsop::CoverMode::kExact : qmsop::CoverMode::kGreedy;
    options.timeLimitSeconds = timeLimit;
    return options;
}

// The outputs of an accepted result; a refusal raises ValueError.
std::vector<qmsop::MinimizeOutput> OutputsOf(qmsop::MinimizeResult result)
{
    // A refused input becomes a Python ValueError carrying the program's message, so callers never
    // see a refused result.
    if (!result.accepted) {
        throw py::value_error(result.message);
    }
    // The outputs are moved out of the result rather than copied.
    return std::move(result.outputs);
}

// The readable products, in the order the output holds them.
std::vector<std::string> Texts(const std::vector<qmsop::MinimizeProduct>& products)
{
    std::vector<std::string> texts;
    texts.reserve(products.size());
    for (const qmsop::MinimizeProduct& product : products) {
        texts.push_back(product.text);
    }
    return texts;
}

// The cube patterns of the products, in the same order as Texts gives.
std::vector<std::string> Patterns(const std::vector<qmsop::MinimizeProduct>& products)
{
    std::vector<std::string> patterns;
    patterns.reserve(products.size());
    for (const qmsop::MinimizeProduct& product : products) {
        patterns.push_back(product.pattern);
    }
    return patterns;
}

// The JSON trace of a function line (one dict) or a PLA text (a list: one
// dict per output), as Python objects.
py::object Trace(const std::string& text, qmsop::InputFormat format, bool exact, double timeLimit)
{
    // The trace uses the same cover mode and time limit as minimize, with JSON output and the
    // chosen input format, so exact and time_limit behave as they do there.
    qmsop::RunOptions options = OptionsOf(exact, timeLimit);
    options.format = qmsop::OutputFormat::kJson;
    options.input = format;
    std::string json;
    {
        // The GIL is released only while Run works on plain C++ strings; it comes back at the end
        // of this block, before json.loads builds Python objects, which needs it.
        const py::gil_scoped_release release;
        std::istringstream in(text);
        std::ostringstream out;
        // Run's status is not looked at: whatever it wrote is parsed.
        qmsop::Run(in, out, options);
        json = out.str();
    }
    // One JSON document per line: one per output of a PLA.
    const py::object loads = py::module_::import("json").attr("loads");
    py::list documents;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        documents.append(loads(line));
    }
    if (format == qmsop::InputFormat::kPla) {
        return documents;
    }
    // A function line yields its first document, or None when Run wrote nothing.
    return documents.empty() ? py::object(py::none()) : py::object(documents[0]);
}

}  // namespace

PYBIND11_MODULE(qmsop, m)
{
    m.doc() = "Quine-McCluskey minimiser of Boolean functions (the qmsop library)";

    // Certificate exposes the exact cover's figures read-only; its repr is its text line.
    py::class_<qmsop::MinimizeCertificate>(m, "Certificate",
                                           "The exact cover's size and its proven lower bound")
        .def_readonly("products", &qmsop::MinimizeCertificate::products)
        .def_readonly("literals", &qmsop::MinimizeCertificate::literals)
        .def_readonly("product_bound", &qmsop::MinimizeCertificate::productBound)
        .def_readonly("proven", &qmsop::MinimizeCertificate::proven)
        .def_readonly("time_limit_reached", &qmsop::MinimizeCertificate::timeLimitReached)
        .def_readonly("text", &qmsop::MinimizeCertificate::text)
        .def("__repr__", [](const qmsop::MinimizeCertificate& c) { return c.text; });

    // The Python attribute `names` reads the output's inputs field; products, cubes and the prime
    // lists are built afresh as new Python lists on each access.
    py::class_<qmsop::MinimizeOutput>(m, "Result", "One minimised output")
        .def_readonly("name", &qmsop::MinimizeOutput::name)
        .def_readonly("names", &qmsop::MinimizeOutput::inputs)
        .def_property_readonly("products",
                               [](const qmsop::MinimizeOutput& o) { return Texts(o.products); })
        .def_property_readonly("cubes",
                               [](const qmsop::MinimizeOutput& o) { return Patterns(o.products); })
        .def_property_readonly(
            "prime_implicants",
            [](const qmsop::MinimizeOutput& o) { return Texts(o.primeImplicants); })
        .def_property_readonly(
            "prime_cubes",
            [](const qmsop::MinimizeOutput& o) { return Patterns(o.primeImplicants); })
        .def_readonly("result", &qmsop::MinimizeOutput::result)
        .def_readonly("certificate", &qmsop::MinimizeOutput::certificate)
        .def("__str__", [](const qmsop::MinimizeOutput& o) { return o.result; })
        .def("__repr__",
             [](const qmsop::MinimizeOutput& o) { return "<qmsop.Result " + o.result + ">"; });

    m.def(
        "minimize",
        [](std::vector<std::uint32_t> minterms, std::vector<std::uint32_t> dontCares,
           std::optional<std::vector<std::string>> names, bool exact, double timeLimit) {
            // The arguments are converted and the input built while the GIL is held; only Minimize
            // runs without it.
            const qmsop::MinimizeInput input =
                InputOf(std::move(minterms), std::move(dontCares), std::move(names));
            qmsop::MinimizeResult result;
            {
                const py::gil_scoped_release release;
                result = qmsop::Minimize(input, OptionsOf(exact, timeLimit));
            }
            // minimize returns only the first output of the accepted result.
            return std::move(OutputsOf(std::move(result)).front());
        },
        py::arg("minterms"), py::arg("dont_cares") = std::vector<std::uint32_t>{},
        py::arg("names") = py::none(), py::arg("exact") = false, py::arg("time_limit") = 10.0,
        "Minimises one function: its minterms, don't-cares and variable names (the first is\n"
        "the most significant bit; by default a, b, c, ... as many as the largest number\n"
        "needs). exact=True chooses the fewest products and gives a certificate.");

    m.def(
        "minimize_pla",
        [](const std::string& text, bool exact, double timeLimit) {
            qmsop::MinimizeResult result;
            {
                const py::gil_scoped_release release;
                // Same pattern as minimize, but the text is read as a PLA and every output comes
                // back as a list of Results.
                result = qmsop::MinimizePla(text, OptionsOf(exact, timeLimit));
            }
            return OutputsOf(std::move(result));
        },
        py::arg("text"), py::arg("exact") = false, py::arg("time_limit") = 10.0,
        "Minimises every output of a PLA text; one Result per output.");

    m.def(
        "trace",
        [](std::vector<std::uint32_t> minterms, std::vector<std::uint32_t> dontCares,
           std::optional<std::vector<std::string>> names, bool exact, double timeLimit) {
            const qmsop::MinimizeInput input =
                InputOf(std::move(minterms), std::move(dontCares), std::move(names));
            // The input is written back out as a function line and traced through Run as
            // function-line input.
            return Trace(qmsop::FunctionLineOf(input), qmsop::InputFormat::kFunction, exact,
                         timeLimit);
        },
        py::arg("minterms"), py::arg("dont_cares") = std::vector<std::uint32_t>{},
        py::arg("names") = py::none(), py::arg("exact") = false, py::arg("time_limit") = 10.0,
        "The JSON trace (qmsop --format=json) of one function, as Python objects.");

    m.def(
        "trace_text",
        [](const std::string& text, bool pla, bool exact, double timeLimit) {
            // pla picks the input format; with it the result is a list, without it one dict or
            // None.
            return Trace(text, pla ? qmsop::InputFormat::kPla : qmsop::InputFormat::kFunction,
                         exact, timeLimit);
        },
        py::arg("text"), py::arg("pla") = false, py::arg("exact") = false,
        py::arg("time_limit") = 10.0,
        "The JSON trace of a function line as Python objects (with pla=True: of a PLA text, a\n"
        "list with one trace per output).");
}
