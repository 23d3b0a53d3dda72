#pragma once
// The board's share of the level controller's per-frame pointer work: a press on a piece
// starts its drag, a release over a piece ends it. Tap boosts claim a press before this.

class LevelManager;
class Item;
namespace pw {
struct Vec3;
}

void HandleBoardPointer(LevelManager& level);
// The piece whose pointer box contains the world point, or nullptr.
Item* ItemAtPoint(LevelManager& level, const pw::Vec3& point);
