// The script runner's move commands drive the same pointer the player does: they press on
// a piece's place on the screen, move and release, and let frames run in between, so a
// scripted swap goes through exactly the code a touch goes through.

#include "app/ScriptBoard.h"
#include "app/ScriptMoves.h"

#include <cmath>

#include "board/AI.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

constexpr float kSwapDragDistance = 0.6f;  // half a cell: well past the gesture's threshold
constexpr int kSwapDragFrames = 3;
constexpr double kSwapTimeout = 5;         // game seconds for the exchange to play out

LevelManager* BoardLevel(std::string& why) {
    LevelManager* level = LevelManager::THIS;
    if (level && level->levelLoaded) return level;
    why = "no level is being played";
    return nullptr;
}

Square* CellAt(LevelManager& level, int col, int row, std::string& why) {
    if (col < 0 || row < 0 || col >= level.maxCols || row >= level.maxRows) {
        why = "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") is off the board";
        return nullptr;
    }
    Square* cell = level.GetSquare(col, row);
    if (!cell) why = "the board is not built yet (start a level with 'level N' and let it reach Playing)";
    return cell;
}

}  // namespace

bool SwapDirection(const std::string& name, pw::Vec3& dir) {
    if (name == "left") dir = {-1, 0, 0};
    else if (name == "right") dir = {1, 0, 0};
    else if (name == "up") dir = {0, 1, 0};
    else if (name == "down") dir = {0, -1, 0};
    else return false;
    return true;
}

bool DragPiece(LevelManager& level, int col, int row, pw::Vec3 dir, float distance, std::string& why) {
    Square* cell = CellAt(level, col, row, why);
    if (!cell) return false;
    if (!cell->item) {
        why = "no piece at (" + std::to_string(col) + ", " + std::to_string(row) + ")";
        return false;
    }
    pw::Engine& engine = level.world().engine();
    const pw::Vec3 from = cell->item->gameObject()->Position();
    const uint64_t cascades = level.cascadesStarted;

    engine.input().Press(engine.WorldToScreen(from));
    engine.RunFrame();
    for (int i = 1; i <= kSwapDragFrames; ++i) {
        engine.input().MoveTo(engine.WorldToScreen(from + dir * (distance * static_cast<float>(i) / kSwapDragFrames)));
        engine.RunFrame();
    }
    engine.input().Release(engine.WorldToScreen(from + dir * distance));
    engine.RunFrame();

    // The exchange is over when the board is free again (refused, or no exchange at all)
    // or when the cascade it started has begun.
    engine.AdvanceUntil([&] { return !level.DragBlocked() || level.cascadesStarted != cascades; }, kSwapTimeout);
    return true;
}

bool BoardStill(LevelManager& level) {
    if (level.DragBlocked()) return false;
    for (pw::GameObject* o : level.world().FindWithTag("Item")) {
        const Item* item = o->GetComponent<Item>();
        if (!item || item->falling || item->destroying) return false;
    }
    return true;
}

void InstallScriptMoveCommands(ScriptRunner::BoardCommands& commands) {
    commands.swap = [](int col, int row, const std::string& dirName, std::string& why) {
        pw::Vec3 dir;
        if (!SwapDirection(dirName, dir)) {
            why = "direction \"" + dirName + "\" is not left, right, up or down";
            return false;
        }
        LevelManager* level = BoardLevel(why);
        if (!level) return false;
        if (level->DragBlocked()) {
            why = "the board is busy (settle first)";
            return false;
        }
        return DragPiece(*level, col, row, dir, kSwapDragDistance, why);
    };
    commands.tap = [](int col, int row, std::string& why) {
        LevelManager* level = BoardLevel(why);
        if (!level) return false;
        Square* cell = CellAt(*level, col, row, why);
        if (!cell) return false;
        pw::Engine& engine = level->world().engine();
        const pw::Vec2 at = engine.WorldToScreen(cell->gameObject()->Position());
        engine.input().Press(at);
        engine.RunFrame();
        engine.input().Release(at);
        engine.RunFrame();
        return true;
    };
    commands.boardStill = [] {
        LevelManager* level = LevelManager::THIS;
        return !level || BoardStill(*level);
    };
}

bool FirstPossibleMove(int& col, int& row, pw::Vec3& dir) {
    AI* ai = AI::THIS;
    if (!ai || !ai->FindPossibleMove() || !ai->tipItem || !ai->tipItem->square) return false;
    col = ai->tipItem->square->col;
    row = ai->tipItem->square->row;
    const pw::Vec2 v = ai->vDirection;
    if (std::abs(v.x) > std::abs(v.y)) dir = {v.x > 0 ? 1.f : -1.f, 0, 0};
    else dir = {0, v.y > 0 ? 1.f : -1.f, 0};
    return true;
}
