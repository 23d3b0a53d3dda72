#pragma once
// Moves through the real pointer, for the script runner, the bot and tests.

#include <string>

#include "platform/Math.h"

class LevelManager;

// "left", "right", "up", "down" as a world direction (y up); false for any other name.
bool SwapDirection(const std::string& name, pw::Vec3& dir);
// Presses on the piece at (col, row), drags the pointer `distance` world units along `dir`
// over a few frames, releases, and runs frames until the exchange has played out.
bool DragPiece(LevelManager& level, int col, int row, pw::Vec3 dir, float distance, std::string& why);
// The move the possible-move search reports first, as a drag of its moving piece.
bool FirstPossibleMove(int& col, int& row, pw::Vec3& dir);
// No piece falls or is being destroyed and the drag block is clear.
bool BoardStill(LevelManager& level);
