#include "core/TargetObject.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Reads a JSON integer that must fit 32 bits; a float such as 20.0 is refused so a typo in
// a goal list is noticed rather than truncated.
std::optional<int32_t> ReadInt32(const Json& value, std::string_view field, std::string& problem)
{
    if (!value.is_number_integer()) {
        problem = "\"" + std::string(field) + "\" must be a whole number, not " + value.type_name();
        return std::nullopt;
    }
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

std::optional<TargetObject> ReadGoal(const Json& entry, std::string& problem)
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
        if (key == "type") {
            const auto number = ReadInt32(value, key, problem);
            if (!number)
                return std::nullopt;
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
            problem = "unknown field \"" + key + "\"";
            return std::nullopt;
        }
    }
    if (!hasType || !hasIcon || !hasCount) {
        problem = std::string("missing field \"") + (!hasType ? "type" : !hasIcon ? "icon" : "targetCount") + "\"";
        return std::nullopt;
    }
    return goal;
}

} // namespace

std::optional<TargetLevel> ParseTargetLevel(std::string_view jsonText, std::string_view sourceName, std::string& error)
{
    const std::string source(sourceName);
    Json document;
    try {
        document = Json::parse(jsonText);
    } catch (const Json::parse_error& failure) {
        error = source + ": not valid JSON near byte " + std::to_string(failure.byte);
        return std::nullopt;
    }
    if (!document.is_object()) {
        error = source + ": the goal list must be an object with \"targets\"";
        return std::nullopt;
    }
    for (const auto& [key, value] : document.items()) {
        if (key != "targets") {
            error = source + ": unknown field \"" + key + "\"";
            return std::nullopt;
        }
    }
    const auto targets = document.find("targets");
    if (targets == document.end() || !targets->is_array()) {
        error = source + ": \"targets\" must be a list of goals";
        return std::nullopt;
    }

    TargetLevel level;
    for (size_t i = 0; i < targets->size(); ++i) {
        std::string problem;
        auto goal = ReadGoal((*targets)[i], problem);
        if (!goal) {
            error = source + ": targets[" + std::to_string(i) + "]: " + problem;
            return std::nullopt;
        }
        level.targets.push_back(std::move(*goal));
    }
    return level;
}
