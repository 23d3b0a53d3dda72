// The script runner's move commands drive the same pointer the player does (see
// board/PointerGestures.h).

#include "app/ScriptBoard.h"

#include "board/PointerGestures.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {

constexpr float kSwapDragDistance = 0.6f;  // half a cell: well past the gesture's threshold

// A level object alone is not enough: until levelLoaded is set the moves are refused with the same
// reason as when there is none.
LevelManager* BoardLevel(std::string& why) {
    LevelManager* level = LevelManager::THIS;
    if (level && level->levelLoaded) return level;
    why = "no level is being played";
    return nullptr;
}

// The range is tested before GetSquare is asked, so a bad cell and a board not yet built give
// different reasons. Valid columns run from 0 to maxCols - 1, and rows likewise.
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

// Every check comes before the drag, so a command refused here has not touched the pointer or run
// a frame.
bool ScriptSwap(int col, int row, const std::string& dirName, std::string& why) {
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
    if (!CellAt(*level, col, row, why)) return false;
    return DragPiece(*level, col, row, dir, kSwapDragDistance, why);
}

// Does not ask DragBlocked as the swap does. True means the press and release were sent, not that
// the game acted on them.
bool ScriptTap(int col, int row, std::string& why) {
    LevelManager* level = BoardLevel(why);
    if (!level) return false;
    Square* cell = CellAt(*level, col, row, why);
    if (!cell) return false;
    pw::Engine& engine = level->world().engine();
    const pw::Vec2 at = engine.WorldToScreen(cell->gameObject()->Position());
    engine.input().Press(at);
    // A frame runs between press and release, so the game sees the pointer down before it goes up.
    engine.RunFrame();
    engine.input().Release(at);
    engine.RunFrame();
    return true;
}

// Having no level counts as still, so a wait on this ends when the level is gone.
bool ScriptBoardStill() {
    LevelManager* level = LevelManager::THIS;
    return !level || BoardStill(*level);
}
