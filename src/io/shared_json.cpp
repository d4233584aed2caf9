// SPDX-License-Identifier: MIT
#include "io/shared_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ostream>

#include "io/json_parts.h"

#ifndef QMSOP_VERSION
// When the build defines no version, the document's "qmsop" key reads "unknown".
#define QMSOP_VERSION "unknown"
#endif

namespace qmsop {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// The output's result line: "f(a,b,c) = ab + c", "0" without products.
std::string OutputText(const SharedCover& shared, std::uint32_t o,
                       const std::vector<std::size_t>& products)
{
    // The head lists every input, comma-separated, for example "f(a,b,c) = ". Even an output with
    // no products keeps the full input list.
    std::string text = shared.outputs[o] + "(";
    for (std::size_t i = 0; i < shared.inputs.size(); ++i) {
        text += i != 0 ? "," : "";
        text += shared.inputs[i];
    }
    text += ") = ";
    // Products are joined by " + ". A literal-free product is written as "1", and an output with
    // no products as "0".
    for (std::size_t p = 0; p < products.size(); ++p) {
        text += p != 0 ? " + " : "";
        AppendSharedProduct(text, shared, products[p]);
    }
    if (products.empty()) {
        text += '0';
    }
    return text;
}

void Outputs(Writer& json, const SharedCover& shared, bool accepted)
{
    JsonKey(json, "outputs");
    json.StartArray();
    // The accepted test sits in the loop condition, so a refused input still writes the "outputs"
    // key, holding an empty array.
    for (std::uint32_t o = 0; accepted && o < shared.outputs.size(); ++o) {
        const std::vector<std::size_t> products = ProductsOf(shared, o);
        json.StartObject();
        JsonKey(json, "name");
        JsonText(json, shared.outputs[o]);
        JsonKey(json, "products");
        json.StartArray();
        for (const std::size_t c : products) {
            // These are cover positions. They index "products" because Products writes every cube
            // of the same cover in cover order.
            json.Uint64(c);
        }
        json.EndArray();
        JsonKey(json, "text");
        JsonText(json, OutputText(shared, o, products));
        json.EndObject();
    }
    json.EndArray();
}

// The products and the count of their products and literals.
void Products(Writer& json, const SharedCover& shared, bool accepted)
{
    const CubeShape& shape = shared.cover.Shape();
    // A size of 0 on refusal gives an empty list and a count of 0 products and 0 literals.
    const std::size_t size = accepted ? shared.cover.Size() : 0;
    std::uint64_t literals = 0;
    JsonKey(json, "products");
    json.StartArray();
    for (std::size_t c = 0; c < size; ++c) {
        const CubeView cube = shared.cover[c];
        json.StartObject();
        JsonKey(json, "cube");
        std::string pattern;
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(cube, i);
            // The input pattern uses the PLA's characters: part 1 as '0', part 2 as '1', anything
            // else as '-'.
            pattern += part == 1 ? '0' : part == 2 ? '1' : '-';
        }
        JsonText(json, pattern);
        JsonKey(json, "text");
        std::string text;
        AppendSharedProduct(text, shared, c);
        JsonText(json, text);
        JsonKey(json, "literals");
        json.Uint(InputLiterals(shape, cube));
        // The count's literals are the sum over all products. For example, products with 2, 1 and
        // 1 literals give 4.
        literals += InputLiterals(shape, cube);
        JsonKey(json, "outputs");
        json.StartArray();
        // Output indices are listed in ascending order, pointing into "outputs".
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, cube, o)) {
                json.Uint(o);
            }
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    JsonKey(json, "count");
    json.StartObject();
    JsonKey(json, "products");
    json.Uint64(size);
    JsonKey(json, "literals");
    json.Uint64(literals);
    json.EndObject();
}

// The exact cover's certificate, the single function's keys and "budget".
void Certificate(Writer& json, const SharedCertificate& certificate)
{
    JsonKey(json, "certificate");
    json.StartObject();
    JsonCertificateCounts(json, certificate);
    JsonKey(json, "budget");
    // An empty budget is written as JSON null rather than "".
    if (certificate.budget.empty()) {
        json.Null();
    } else {
        JsonText(json, certificate.budget);
    }
    JsonKey(json, "text");
    JsonText(json, certificate.text);
    json.EndObject();
}

}  // namespace

void WriteSharedJson(std::ostream& out, const SharedCover& shared, const SharedJsonContext& context)
{
    // Every list below depends on this flag, so a refusal yields the same keys with empty lists.
    const bool accepted = !context.refusal.has_value();
    // The whole document is built in memory first, then written with one write followed by '\n'.
    rapidjson::StringBuffer buffer;
    Writer json(buffer);
    json.StartObject();
    JsonKey(json, "qmsop");
    json.String(QMSOP_VERSION);
    JsonKey(json, "input");
    json.StartObject();
    JsonKey(json, "name");
    JsonText(json, context.inputName);
    JsonKey(json, "line");
    json.Uint64(context.line);
    json.EndObject();
    JsonKey(json, "options");
    json.StartObject();
    JsonKey(json, "cover");
    JsonText(json, context.cover);
    json.EndObject();
    JsonKey(json, "method");
    JsonText(json, context.method);
    JsonKey(json, "accepted");
    json.Bool(accepted);
    JsonRefusal(json, context.refusal, context.refusalMessage);
    JsonWarnings(json, context.warnings);
    JsonKey(json, "inputs");
    json.StartArray();
    for (std::size_t i = 0; accepted && i < shared.inputs.size(); ++i) {
        JsonText(json, shared.inputs[i]);
    }
    json.EndArray();
    Outputs(json, shared, accepted);
    Products(json, shared, accepted);
    // The certificate comes after "count", because Products writes "count" last.
    if (accepted && shared.certificate) {
        Certificate(json, *shared.certificate);
    }
    JsonKey(json, "verified");
    // A refused input is never reported as verified, whatever the context says.
    json.Bool(accepted && context.verified);
    json.EndObject();
    out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
    out.put('\n');
}

}  // namespace qmsop
