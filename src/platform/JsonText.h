#pragma once
// Strict reading of the game's JSON files: goal lists, templates, scenes and animators. No
// exception leaves the reader; a refused text comes back as a JsonProblem that says where
// (line and column) and which field (its path from the document's root, such as
// "targets[0].targetCount"). Besides malformed JSON it refuses a number too large for a
// double, a field given twice (the parser would silently keep the last one) and nesting
// deeper than kMaxJsonDepth, so code that later copies or walks a document recursively
// cannot be driven off the end of its stack.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace pw {

inline constexpr size_t kMaxJsonDepth = 64;

struct JsonProblem {
    int line = 0;      // 1-based; 0 when no place in the text is known
    int column = 0;    // 1-based, counted in bytes
    std::string field; // path of the field concerned; empty for the whole document
    std::string what;

    // "targets[0].targetCount: the number 1e400 is out of range" (or just `what`).
    std::string Reason() const;
    // "line 3, column 7: " + Reason(), without the place when none is known.
    std::string Describe() const;
};

// A parsed document that remembers where each of its values starts, so a reader that
// refuses a field after parsing can still point at it in the text.
class JsonDocument {
public:
    nlohmann::json value;

    // A problem located at the value with that path (see JsonMember, JsonElement); a member
    // is placed at its key. Without a known place the problem has line 0.
    JsonProblem ProblemAt(const std::string& field, std::string what) const;
    // The path of `node` if it lies inside `value` (found by address), else nullopt.
    std::optional<std::string> PathOf(const nlohmann::json& node) const;

    // What a reader made of this document once for repeated use (the template loader keeps
    // its ready records here), so it lives exactly as long as the document. It may point
    // into `value`, so a copy or a moved-to document starts without it.
    struct Prepared {
        Prepared() = default;
        Prepared(const Prepared&) {}
        Prepared& operator=(const Prepared&) {
            form.reset();
            return *this;
        }
        std::shared_ptr<void> form;
    };
    mutable Prepared prepared;

private:
    friend class JsonDomBuilder;
    std::unordered_map<std::string, size_t> starts; // byte offset of each value, by path
    std::vector<size_t> lineStarts;                 // byte offset of each line's first byte
};

// Parses `text`. On failure returns nullopt and fills `problem`.
std::optional<JsonDocument> ParseJson(std::string_view text, JsonProblem& problem);

// Path segments: JsonMember("targets[0]", "icon") is "targets[0].icon", JsonElement("targets",
// 2) is "targets[2]". A key that is no plain name is written quoted: objects[0]["a b"].
std::string JsonMember(std::string_view parent, std::string_view key);
std::string JsonElement(std::string_view parent, size_t index);
// A key or text as a JSON string literal, control bytes escaped, fit for a log line.
std::string JsonQuote(std::string_view text);

}  // namespace pw
