/*
 * Counts destroyed objects towards level goals and reads goal lists from JSON. Parsing runs in
 * layers: the text becomes a JSON document, the root is checked, then each entry passes through
 * ReadGoal, which uses ReadInt32 for its numbers. The first refusal ends the whole parse, so a
 * caller gets a complete list or nothing. The helpers know only the key and the reason;
 * ParseTargetLevel turns these into a place in the text.
 */
#include "core/TargetObject.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/JsonText.h"

// Only an accepted object adds `c`. A score goal takes the offered score as its new total and
// leaves `accepted` false, so nothing is added on top: an offer with score 1500 and `c` 1 leaves
// countCollected at 1500 and returns false.
bool TargetObject::SetOff(const GoalOffer& item, int c) {
    bool accepted = false;
    switch (type) {
        case Target::SCORE: countCollected = item.score; break;
        case Target::COLLECT: accepted = item.piece && item.color == color; break;
        case Target::INGREDIENT: accepted = item.piece && item.picture == icon; break;
        // A solid box counts only for a block goal that shows the box: the level's block
        // goals count layers unless their picture says otherwise.
        case Target::BLOCKS: accepted = item.blockLayer || (item.solidBox && icon == "solid_box"); break;
    }
    if (accepted) countCollected += c;
    return accepted;
}

namespace {

using Json = nlohmann::json;

// Reads a JSON integer that must fit 32 bits; a float such as 20.0 is refused so a typo in
// a goal list is noticed rather than truncated.
std::optional<int32_t> ReadInt32(const Json& value, std::string_view field, std::string& problem)
{
    if (!value.is_number_integer()) {
        problem = "\"" + std::string(field) + "\" must be a whole number, not "
            + (value.is_number_float() ? value.dump() : std::string(value.type_name()));
        return std::nullopt;
    }
    // Unsigned values are compared as unsigned first, because a huge one read as int64_t could
    // wrap: 18446744073709551615 would turn into -1 and pass the signed test.
    const bool fits = value.is_number_unsigned()
        ? value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
        : value.get<int64_t>() >= std::numeric_limits<int32_t>::min()
            && value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
    if (!fits) {
        problem = "\"" + std::string(field) + "\" " + value.dump() + " does not fit 32 bits";
        return std::nullopt;
    }
    return static_cast<int32_t>(value.get<int64_t>());
}

// On a refusal `field` is the key to blame (empty when the goal as a whole is) and `problem`
// says what is wrong with it.
std::optional<TargetObject> ReadGoal(const Json& entry, std::string& field, std::string& problem)
{
    if (!entry.is_object()) {
        problem = std::string("a goal must be an object, not ") + entry.type_name();
        return std::nullopt;
    }
    TargetObject goal;
    bool hasType = false;
    bool hasIcon = false;
    bool hasCount = false;
    for (const auto& [key, value] : entry.items()) {
        // Set before any check, so each refusal inside the loop blames the key being read.
        field = key;
        if (key == "type") {
            const auto number = ReadInt32(value, key, problem);
            if (!number)
                return std::nullopt;
            // The range is tested before the cast, so `type` can't hold a value outside the enum;
            // 4 is refused here.
            if (*number < static_cast<int32_t>(Target::SCORE) || *number > static_cast<int32_t>(Target::BLOCKS)) {
                problem = "\"type\" " + std::to_string(*number)
                    + " is no goal kind (0 SCORE, 1 COLLECT, 2 INGREDIENT, 3 BLOCKS)";
                return std::nullopt;
            }
            goal.type = static_cast<Target>(*number);
            hasType = true;
        } else if (key == "icon") {
            if (!value.is_string()) {
                problem = std::string("\"icon\" must be a string, not ") + value.type_name();
                return std::nullopt;
            }
            goal.icon = value.get<std::string>();
            hasIcon = true;
        } else if (key == "color") {
            const auto number = ReadInt32(value, key, problem);
            if (!number)
                return std::nullopt;
            // Any 32-bit value is taken, negative ones included; without the key the default 0
            // stays.
            goal.color = *number;
        } else if (key == "targetCount") {
            const auto number = ReadInt32(value, key, problem);
            if (!number)
                return std::nullopt;
            if (*number < 0) {
                problem = "\"targetCount\" must not be negative";
                return std::nullopt;
            }
            goal.targetCount = *number;
            hasCount = true;
        } else if (key == "countCollected") {
            problem = "\"countCollected\" is progress made in play and is never stored";
            return std::nullopt;
        } else {
            problem = "unknown field " + pw::JsonQuote(key);
            return std::nullopt;
        }
    }
    // From here the goal as a whole is to blame, not the last key read.
    field.clear();
    if (!hasType || !hasIcon || !hasCount) {
        // Names just the first gap in the order type, icon, targetCount: a goal holding only
        // "icon" is reported as missing "type".
        problem = std::string("missing field \"") + (!hasType ? "type" : !hasIcon ? "icon" : "targetCount") + "\"";
        return std::nullopt;
    }
    return goal;
}

} // namespace

std::optional<TargetLevel> ParseTargetLevel(std::string_view jsonText, pw::JsonProblem& problem)
{
    auto parsed = pw::ParseJson(jsonText, problem);
    if (!parsed)
        return std::nullopt;
    const pw::JsonDocument& document = *parsed;
    const Json& root = document.value;
    if (!root.is_object()) {
        problem = document.ProblemAt("", "the goal list must be an object with \"targets\"");
        return std::nullopt;
    }
    // Runs before the search for "targets", so {"goals": []} is reported as an unknown field
    // rather than as a missing list.
    for (const auto& [key, value] : root.items()) {
        if (key != "targets") {
            problem = document.ProblemAt(pw::JsonMember("", key), "unknown field " + pw::JsonQuote(key));
            // Must follow the assignment above, which replaces the whole problem.
            problem.field.clear();
            return std::nullopt;
        }
    }
    const auto targets = root.find("targets");
    if (targets == root.end() || !targets->is_array()) {
        problem = document.ProblemAt(targets == root.end() ? "" : "targets", "\"targets\" must be a list of goals");
        problem.field.clear();
        return std::nullopt;
    }

    TargetLevel level;
    // An empty list passes and gives a level without goals.
    for (size_t i = 0; i < targets->size(); ++i) {
        const std::string goalPath = pw::JsonElement("targets", i);
        std::string problemField;
        std::string what;
        auto goal = ReadGoal((*targets)[i], problemField, what);
        if (!goal) {
            // The text names the goal; the place points at the field when one is to blame.
            problem = document.ProblemAt(problemField.empty() ? goalPath : pw::JsonMember(goalPath, problemField), what);
            // Overrides the name only: a bad "color" in the second goal keeps the position of that
            // field but is reported under "targets[1]".
            problem.field = goalPath;
            return std::nullopt;
        }
        level.targets.push_back(std::move(*goal));
    }
    return level;
}

std::optional<TargetLevel> ParseTargetLevel(std::string_view jsonText, std::string_view sourceName, std::string& error)
{
    pw::JsonProblem problem;
    auto level = ParseTargetLevel(jsonText, problem);
    // With a line known, a space joins the name to the description; otherwise a colon does. On
    // success `error` is left as it was.
    if (!level)
        error = std::string(sourceName) + (problem.line > 0 ? " " : ": ") + problem.Describe();
    return level;
}
