#pragma once
// What the game does when the player picks an open level on the map: that level becomes the
// level to play (and the one remembered), the level controller loads it, and its play menu
// opens. Listens to LevelsMap::LevelSelected while the map shows in a scene with a player
// record.

#include "map/LevelEvent.h"

void OnLevelClicked(LevelsMap* sender, const LevelReachedEventArgs& args);
