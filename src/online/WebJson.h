#pragma once
// How the service's replies are read into the game's records. Keys match a field exactly,
// else ignoring letter case; unknown keys are ignored and missing ones keep the field's
// default. Scalars are loose the way the service writes them: a text field takes a string
// or a number, an integer field a number or a string of decimal digits (only whole 32-bit
// values either way), a flag only true or false. A nested record or list that is null or ""
// is absent. Anything else is a DecodeError naming the field.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace online {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The object value for a field name: the exact key, else the first key equal ignoring case.
const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view name);

// Readers for one field of `object` (an object); each leaves `into` alone when the key is missing.
void ReadText(const nlohmann::json& object, std::string_view name, std::optional<std::string>& into);
void ReadInt(const nlohmann::json& object, std::string_view name, int32_t& into);
void ReadFlag(const nlohmann::json& object, std::string_view name, bool& into);
// The value of a nested record, or nullptr when it is absent (missing, null or "").
const nlohmann::json* RecordValue(const nlohmann::json& object, std::string_view name);
const nlohmann::json* ListValue(const nlohmann::json& object, std::string_view name);

// Parses a reply body. nullopt for an empty body (no record, no error); a DecodeError for
// text that is not JSON or a document that is neither an object nor null.
std::optional<nlohmann::json> ParseBody(std::string_view body);

// Parses and decodes with `T::Decode(const nlohmann::json&)`; nullopt for an empty or null body.
template <class T>
std::optional<T> Decode(std::string_view body) {
    std::optional<nlohmann::json> document = ParseBody(body);
    if (!document || document->is_null()) return std::nullopt;
    return T::Decode(*document);
}

// Reads a nested record field with T::Decode.
template <class T>
void ReadRecord(const nlohmann::json& object, std::string_view name, std::optional<T>& into) {
    if (const nlohmann::json* value = RecordValue(object, name)) into = T::Decode(*value);
    else if (FindKey(object, name)) into.reset();
}

// A whole 32-bit integer from a JSON number or a decimal string; nullopt for anything else.
std::optional<int32_t> IntegerOf(const nlohmann::json& value);

}  // namespace online
