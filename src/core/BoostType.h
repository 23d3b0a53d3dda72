#pragma once
// The boosts. A member's name is also the stored-settings key that holds the player's count
// of that boost, so the names are part of the save format and never change.

#include <cstdint>
#include <optional>
#include <string_view>

enum class BoostType : int32_t {
    ExtraMoves = 0,
    Packages = 1,
    Stripes = 2,
    ExtraTime = 3,
    Bomb = 4,
    Colorful_bomb = 5,
    Hand = 6,
    Random_color = 7,
    None = 8,
};

// The member's name (the stored-settings key), or "" for a number no member has.
inline const char* ToString(BoostType boost)
{
    switch (boost) {
    case BoostType::ExtraMoves: return "ExtraMoves";
    case BoostType::Packages: return "Packages";
    case BoostType::Stripes: return "Stripes";
    case BoostType::ExtraTime: return "ExtraTime";
    case BoostType::Bomb: return "Bomb";
    case BoostType::Colorful_bomb: return "Colorful_bomb";
    case BoostType::Hand: return "Hand";
    case BoostType::Random_color: return "Random_color";
    case BoostType::None: return "None";
    }
    return "";
}

// Exact, case-sensitive match of a member's name (the script runner's `boost NAME`).
inline std::optional<BoostType> ParseBoostType(std::string_view name)
{
    for (int32_t value = 0; value <= static_cast<int32_t>(BoostType::None); ++value) {
        const auto boost = static_cast<BoostType>(value);
        if (name == ToString(boost))
            return boost;
    }
    return std::nullopt;
}
