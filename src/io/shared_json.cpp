// SPDX-License-Identifier: MIT
#include "io/shared_json.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ostream>
#include <string_view>

#include "base/utf8.h"

#ifndef QMSOP_VERSION
#define QMSOP_VERSION "unknown"
#endif

namespace qmsop {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void Key(Writer& json, std::string_view key)
{
    json.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
}

void String(Writer& json, std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    json.String(valid.data(), static_cast<rapidjson::SizeType>(valid.size()));
}

void Refusal(Writer& json, const SharedJsonContext& context)
{
    Key(json, "refusal");
    if (!context.refusal) {
        json.Null();
        return;
    }
    const ReadResult& where = *context.refusal;
    json.StartObject();
    Key(json, "line");
    json.Uint64(where.line);
    Key(json, "column");
    json.Uint64(where.column);
    Key(json, "atEnd");
    json.Bool(where.atEnd);
    Key(json, "reason");
    String(json, where.reason);
    Key(json, "message");
    String(json, context.refusalMessage);
    json.EndObject();
}

void Warnings(Writer& json, const SharedJsonContext& context)
{
    Key(json, "warnings");
    json.StartArray();
    for (const Diagnostic& warning : context.warnings) {
        json.StartObject();
        Key(json, "line");
        json.Uint64(warning.line);
        Key(json, "column");
        json.Uint64(warning.column);
        Key(json, "message");
        String(json, warning.message);
        json.EndObject();
    }
    json.EndArray();
}

// The output's result line: "f(a,b,c) = ab + c", "0" without products.
std::string OutputText(const SharedCover& shared, std::uint32_t o,
                       const std::vector<std::size_t>& products)
{
    std::string text = shared.outputs[o] + "(";
    for (std::size_t i = 0; i < shared.inputs.size(); ++i) {
        text += i != 0 ? "," : "";
        text += shared.inputs[i];
    }
    text += ") = ";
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
    Key(json, "outputs");
    json.StartArray();
    for (std::uint32_t o = 0; accepted && o < shared.outputs.size(); ++o) {
        const std::vector<std::size_t> products = ProductsOf(shared, o);
        json.StartObject();
        Key(json, "name");
        String(json, shared.outputs[o]);
        Key(json, "products");
        json.StartArray();
        for (const std::size_t c : products) {
            json.Uint64(c);
        }
        json.EndArray();
        Key(json, "text");
        String(json, OutputText(shared, o, products));
        json.EndObject();
    }
    json.EndArray();
}

// The products and the count of their products and literals.
void Products(Writer& json, const SharedCover& shared, bool accepted)
{
    const CubeShape& shape = shared.cover.Shape();
    const std::size_t size = accepted ? shared.cover.Size() : 0;
    std::uint64_t literals = 0;
    Key(json, "products");
    json.StartArray();
    for (std::size_t c = 0; c < size; ++c) {
        const CubeView cube = shared.cover[c];
        json.StartObject();
        Key(json, "cube");
        std::string pattern;
        for (std::uint32_t i = 0; i < shape.NumInputs(); ++i) {
            const unsigned part = InputPart(cube, i);
            pattern += part == 1 ? '0' : part == 2 ? '1' : '-';
        }
        String(json, pattern);
        Key(json, "text");
        std::string text;
        AppendSharedProduct(text, shared, c);
        String(json, text);
        Key(json, "literals");
        json.Uint(InputLiterals(shape, cube));
        literals += InputLiterals(shape, cube);
        Key(json, "outputs");
        json.StartArray();
        for (std::uint32_t o = 0; o < shape.NumOutputs(); ++o) {
            if (HasOutput(shape, cube, o)) {
                json.Uint(o);
            }
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
    Key(json, "count");
    json.StartObject();
    Key(json, "products");
    json.Uint64(size);
    Key(json, "literals");
    json.Uint64(literals);
    json.EndObject();
}

}  // namespace

void WriteSharedJson(std::ostream& out, const SharedCover& shared, const SharedJsonContext& context)
{
    const bool accepted = !context.refusal.has_value();
    rapidjson::StringBuffer buffer;
    Writer json(buffer);
    json.StartObject();
    Key(json, "qmsop");
    json.String(QMSOP_VERSION);
    Key(json, "input");
    json.StartObject();
    Key(json, "name");
    String(json, context.inputName);
    Key(json, "line");
    json.Uint64(context.line);
    json.EndObject();
    Key(json, "options");
    json.StartObject();
    Key(json, "cover");
    String(json, context.cover);
    json.EndObject();
    Key(json, "method");
    String(json, context.method);
    Key(json, "accepted");
    json.Bool(accepted);
    Refusal(json, context);
    Warnings(json, context);
    Key(json, "inputs");
    json.StartArray();
    for (std::size_t i = 0; accepted && i < shared.inputs.size(); ++i) {
        String(json, shared.inputs[i]);
    }
    json.EndArray();
    Outputs(json, shared, accepted);
    Products(json, shared, accepted);
    Key(json, "verified");
    json.Bool(accepted && context.verified);
    json.EndObject();
    out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
    out.put('\n');
}

}  // namespace qmsop
