#pragma once
// The keys of the stored settings the game writes, in one place, so the level controller,
// the launcher and the script runner read and write the same ones (and the player record's
// table of keys can take them over as they are).

#include <string>

#include "core/BoostType.h"

namespace SaveKeys {

// The level last opened; the launcher starts there.
inline constexpr const char* OpenLevel = "OpenLevel";

// The player record: lives, gems, the life clock and when the player last left play.
inline constexpr const char* Lifes = "Lifes";
inline constexpr const char* Gems = "Gems";
inline constexpr const char* RestLifeTimer = "RestLifeTimer";
inline constexpr const char* DateOfExit = "DateOfExit";
// Set to 1 once the first launch has handed out the starting lives and gems (spelled so).
inline constexpr const char* Lauched = "Lauched";
// 1 on, 0 off; read as the channel's volume.
inline constexpr const char* Music = "Music";
inline constexpr const char* Sound = "Sound";
// The player opened the store page to rate the game.
inline constexpr const char* Rated = "Rated";

// "Level.007.StarsCount": the best stars earned on a level.
std::string StarsCount(int level);
// "Score7": the best score on a level.
std::string Score(int level);

// "Bomb", "Hand", ...: how many of a boost the player owns, under the boost's own name.
inline const char* BoostCount(BoostType boost) { return ToString(boost); }

}  // namespace SaveKeys
