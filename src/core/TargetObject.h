#pragma once
// A level goal. The goal list resource holds the originals; each level load copies them into
// the level controller, so counting progress never alters the resource. The level screen
// adds the link to the goal's icon.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Target.h"
#include "platform/JsonText.h"

namespace pw {
class GameObject;
}

// What the board destroyed, as a goal sees it.
struct GoalOffer {
    bool piece = false;        // a piece, with its colour index and picture
    int color = 0;
    std::string_view picture;
    bool blockLayer = false;   // a removed block layer
    bool solidBox = false;     // a destroyed solid box
    int score = 0;             // the level score when it was destroyed
};

struct TargetObject {
    Target type = Target::SCORE;
    std::string icon;           // picture name in resources/art; also links the goal to its icon
    int32_t color = 0;          // colour index a COLLECT goal counts
    int32_t targetCount = 0;
    int32_t countCollected = 0; // progress; never stored in a goal list

    bool Done() const { return static_cast<int64_t>(targetCount) - countCollected < 1; }
    int32_t GetCount() const { return targetCount - countCollected; }
    TargetObject DeepCopy() const { return *this; }
    // Offers a destroyed object: true when this goal counts it (`c` times). A score goal
    // never takes an object but catches up with the score it carries.
    bool SetOff(const GoalOffer& item, int c);

    // The icon showing this goal on the level screen, where collected objects fly; set by
    // the goal display for the level in play, empty without one.
    // Held weakly and as the engine's own object, so the record stays free of engine code.
    std::weak_ptr<pw::GameObject> guiObj{};

    // The goal itself, not where it is shown.
    bool operator==(const TargetObject& o) const {
        return type == o.type && icon == o.icon && color == o.color && targetCount == o.targetCount &&
               countCollected == o.countCollected;
    }
};

using TargetList = std::vector<TargetObject>;

// The goal list resource of one level ("Targets/LevelN").
struct TargetLevel {
    TargetList targets;
};

// Reads a goal list: { "targets": [ { "type", "icon", "color", "targetCount" }, ... ] }.
// `type`, `icon` and `targetCount` are required, `color` defaults to 0. Unknown fields, a
// stored `countCollected`, wrong JSON types, numbers outside 32 bits, a negative
// `targetCount`, a `type` that is no Target value and anything the strict JSON reader
// refuses are errors: nullopt is returned and `problem` gives the line and column of the
// field to blame and names the goal ("targets[1]").
std::optional<TargetLevel> ParseTargetLevel(std::string_view jsonText, pw::JsonProblem& problem);
// The same, with the problem written as one line that starts with `sourceName`:
// "Targets/Level7 line 3, column 9: targets[0]: \"icon\" must be a string, not number".
std::optional<TargetLevel> ParseTargetLevel(std::string_view jsonText, std::string_view sourceName, std::string& error);
