#pragma once
// The script runner's board commands, on the level being played (LevelManager::THIS). Each
// returns false with the reason when there is no board to act on or the command does not fit.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// board: lays out the pieces in the board notation (ScriptBoard.cpp).
bool ScriptSetBoard(const std::vector<std::string>& rows, std::string& why);
// The board part of dump: per row, per cell its type, layer count, piece colour and kind.
nlohmann::json ScriptDumpBoard();
// swap, tap and settle, through the real pointer (ScriptMoves.cpp).
bool ScriptSwap(int col, int row, const std::string& dir, std::string& why);
bool ScriptTap(int col, int row, std::string& why);
// No level, or its board is still: what settle waits for.
bool ScriptBoardStill();
