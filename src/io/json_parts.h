// SPDX-License-Identifier: MIT
// The parts that the JSON documents share, the trace (io/trace.h) and the
// shared cover (io/shared_json.h): a key, a string made valid UTF-8, the
// refusal, the warnings and the counts of an exact cover's certificate.
// Templates over RapidJSON's SAX writer, whatever stream it writes to.
//
//   "refusal":{"line":1,"column":9,"atEnd":false,"reason":"...","message":"..."}
//   "warnings":[{"line":1,"column":3,"message":"..."}]
//
// Cost: linear in what they write. Invariant: every string written is valid
// UTF-8 (base/utf8.h), whatever the input held.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/diagnostic.h"
#include "base/utf8.h"
#include "io/function.h"

namespace qmsop {

template <class Writer>
void JsonKey(Writer& json, std::string_view key)
{
    json.Key(key.data(), static_cast<unsigned>(key.size()));
}

// Writes `text` as a JSON string, its invalid UTF-8 replaced.
template <class Writer>
void JsonText(Writer& json, std::string_view text)
{
    const std::string valid = ValidUtf8(text);
    json.String(valid.data(), static_cast<unsigned>(valid.size()));
}

// Writes "refusal": null, or where and why the input was refused.
template <class Writer>
void JsonRefusal(Writer& json, const std::optional<ReadResult>& refusal, std::string_view message)
{
    JsonKey(json, "refusal");
    if (!refusal) {
        json.Null();
        return;
    }
    json.StartObject();
    JsonKey(json, "line");
    json.Uint64(refusal->line);
    JsonKey(json, "column");
    json.Uint64(refusal->column);
    JsonKey(json, "atEnd");
    json.Bool(refusal->atEnd);
    JsonKey(json, "reason");
    JsonText(json, refusal->reason);
    JsonKey(json, "message");
    JsonText(json, message);
    json.EndObject();
}

// Writes "warnings": the input's warnings, each with its line and column.
template <class Writer>
void JsonWarnings(Writer& json, std::span<const Diagnostic> warnings)
{
    JsonKey(json, "warnings");
    json.StartArray();
    for (const Diagnostic& warning : warnings) {
        json.StartObject();
        JsonKey(json, "line");
        json.Uint64(warning.line);
        JsonKey(json, "column");
        json.Uint64(warning.column);
        JsonKey(json, "message");
        JsonText(json, warning.message);
        json.EndObject();
    }
    json.EndArray();
}

// Writes the certificate's counts and flags, the keys that every exact
// cover's certificate opens with; `Certificate` has their five members.
template <class Writer, class Certificate>
void JsonCertificateCounts(Writer& json, const Certificate& certificate)
{
    JsonKey(json, "products");
    json.Uint64(certificate.products);
    JsonKey(json, "literals");
    json.Uint64(certificate.literals);
    JsonKey(json, "lowerBound");
    json.Uint64(certificate.lowerBound);
    JsonKey(json, "proven");
    json.Bool(certificate.proven);
    JsonKey(json, "timeLimitReached");
    json.Bool(certificate.timeLimitReached);
}

}  // namespace qmsop
