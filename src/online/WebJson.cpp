/*
 * Parses reply bodies and reads typed fields out of them, lenient about the spelling of keys and
 * about numbers sent as texts. ParseBody yields the document; the records' Decode functions then
 * pull out fields with the Read functions, which share FindKey for the lookup and Refuse for the
 * error. An absent key leaves the target as it was, and a value that cannot be converted throws
 * DecodeError with the field's name. Pointers from FindKey, RecordValue and ListValue point into
 * the document and are valid only while it lives.
 */
#include "online/WebJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/JsonText.h"

namespace online {

namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string Describe(const nlohmann::json& value) {
    switch (value.type()) {
    // Cut to 40 bytes so that a long value does not swamp the message.
    case nlohmann::json::value_t::string: return "the text " + pw::JsonQuote(value.get_ref<const std::string&>().substr(0, 40));
    case nlohmann::json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "a list";
    default: return "the number " + value.dump();
    }
}

[[noreturn]] void Refuse(std::string_view name, std::string_view wanted, const nlohmann::json& value) {
    throw DecodeError(std::string(name) + " should be " + std::string(wanted) + ", not " + Describe(value));
}

// An empty text counts as no value, so a record or list sent as "" is treated like null; a text
// with content is still refused by the callers.
bool IsAbsent(const nlohmann::json& value) {
    return value.is_null() || (value.is_string() && value.get_ref<const std::string&>().empty());
}

}  // namespace

const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    // The exact spelling wins: with both "Data" and "data" present, asking for "data" gives the
    // latter. The search that ignores case runs when this fails and takes the first match in the
    // object's own order.
    if (auto exact = object.find(name); exact != object.end()) return &*exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameNoCase(it.key(), name)) return &it.value();
    return nullptr;
}

std::optional<int32_t> IntegerOf(const nlohmann::json& value) {
    constexpr int64_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
    if (value.is_number_integer()) {
        // Unsigned values are tested in their own type first. Read as int64_t,
        // 18446744073709551615 would turn into -1 and pass the range test below.
        if (value.is_number_unsigned()) {
            const uint64_t u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(high)) return std::nullopt;
            return static_cast<int32_t>(u);
        }
        const int64_t n = value.get<int64_t>();
        if (n < low || n > high) return std::nullopt;
        return static_cast<int32_t>(n);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The range test must precede the cast, because converting a double that does not fit
        // int32_t is undefined. So 2147483648.0 is refused, 3.0 gives 3, and 3.5 fails the floor
        // test.
        if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
        return static_cast<int32_t>(d);
    }
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
        // Eleven digits fit easily in int64_t, so the parse cannot overflow and the range test
        // decides: 99999999999 parses and is then refused. Leading zeros count as digits, so a
        // text of twelve is refused however small its value.
        if (digits.empty() || digits.size() > 11) return std::nullopt;
        for (const char c : digits)
            if (c < '0' || c > '9') return std::nullopt;
        int64_t n = 0;
        // from_chars reads a leading minus itself, so it gets the whole text and not `digits`; a
        // lone "-" has already been refused for having no digits.
        if (std::from_chars(text.data(), text.data() + text.size(), n).ec != std::errc() || n < low || n > high)
            return std::nullopt;
        return static_cast<int32_t>(n);
    }
    return std::nullopt;
}

// Numbers are taken as texts, so 12 becomes "12" and a ranking score may arrive either way. Null
// clears the field, whereas an absent key leaves it; true, a list or an object is refused.
void ReadText(const nlohmann::json& object, std::string_view name, std::optional<std::string>& into) {
    const nlohmann::json* value = FindKey(object, name);
    if (!value) return;
    if (value->is_string()) into = value->get<std::string>();
    else if (value->is_number_integer()) into = value->dump();
    else if (value->is_number_float()) into = value->dump();
    else if (value->is_null()) into.reset();
    else Refuse(name, "a text", *value);
}

void ReadInt(const nlohmann::json& object, std::string_view name, int32_t& into) {
    const nlohmann::json* value = FindKey(object, name);
    if (!value) return;
    const std::optional<int32_t> n = IntegerOf(*value);
    // Null and "" end here too, since IntegerOf has no number for them; `into` is changed only
    // after a successful conversion.
    if (!n) Refuse(name, "a whole number of 32 bits", *value);
    into = *n;
}

void ReadFlag(const nlohmann::json& object, std::string_view name, bool& into) {
    const nlohmann::json* value = FindKey(object, name);
    if (!value) return;
    // Nothing is converted to a flag: 1, "true" and null are refused alike.
    if (!value->is_boolean()) Refuse(name, "true or false", *value);
    into = value->get<bool>();
}

const nlohmann::json* RecordValue(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* value = FindKey(object, name);
    if (!value || IsAbsent(*value)) return nullptr;
    if (!value->is_object()) Refuse(name, "a record", *value);
    return value;
}

const nlohmann::json* ListValue(const nlohmann::json& object, std::string_view name) {
    const nlohmann::json* value = FindKey(object, name);
    if (!value || IsAbsent(*value)) return nullptr;
    if (!value->is_array()) Refuse(name, "a list", *value);
    return value;
}

std::optional<nlohmann::json> ParseBody(std::string_view body) {
    bool blank = true;
    for (const char c : body)
        if (!std::isspace(static_cast<unsigned char>(c))) blank = false;
    // An empty body never enters the loop, so it counts as blank like one made of spaces.
    if (blank) return std::nullopt;
    // The strict reader bounds the nesting, so a hostile reply cannot exhaust the stack.
    pw::JsonProblem problem;
    std::optional<pw::JsonDocument> document = pw::ParseJson(body, problem);
    if (!document) throw DecodeError("the reply is not JSON (" + problem.Describe() + ")");
    // A list or a bare number is turned away here, since FindKey would find nothing in it and the
    // fields would silently keep their defaults. A body of null passes and comes back as a null
    // value, distinct from the nullopt of a blank body.
    if (!document->value.is_object() && !document->value.is_null()) throw DecodeError("the reply is not a record");
    return std::move(document->value);
}

}  // namespace online
