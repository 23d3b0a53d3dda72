#pragma once
// Moves through the real pointer, as a player's finger makes them: for the script runner,
// the bot and tests. Each presses on a piece's place on the screen, moves and releases, and
// lets frames of the engine run in between, so a scripted swap goes through exactly the code
// a touch goes through.

#include <string>

#include "platform/Math.h"

class Board;

// "left", "right", "up", "down" as a world direction (y up); false for any other name.
bool SwapDirection(const std::string& name, pw::Vec3& dir);
// Presses on the piece at (col, row), drags the pointer `distance` world units along `dir`
// over a few frames, releases, and runs frames until the exchange has played out.
bool DragPiece(Board& board, int col, int row, pw::Vec3 dir, float distance, std::string& why);
// The move the board's possible-move search reports first, as a drag of its moving piece.
bool FirstPossibleMove(Board& board, int& col, int& row, pw::Vec3& dir);
// No piece of the board falls or is being destroyed and the drag block is clear.
bool BoardStill(const Board& board);
