/*
 * Plays a move by feeding the engine's pointer and running frames, and answers two questions for
 * whoever drives such moves: which move is possible, and whether the board has come to rest.
 * FirstPossibleMove yields a cell and a direction that DragPiece accepts as they are. DragPiece
 * runs the engine itself and returns only after the exchange has ended or its wait has timed out.
 */
#include "board/PointerGestures.h"

#include <cmath>

#include "board/AI.h"
#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

namespace {

constexpr int kSwapDragFrames = 3;
constexpr double kSwapTimeout = 5;  // game seconds for the exchange to play out

}  // namespace

bool SwapDirection(const std::string& name, pw::Vec3& dir) {
    if (name == "left") dir = {-1, 0, 0};
    else if (name == "right") dir = {1, 0, 0};
    else if (name == "up") dir = {0, 1, 0};
    else if (name == "down") dir = {0, -1, 0};
    else return false;
    return true;
}

// True means the gesture was made, not that the swap stood: a refused exchange and a timeout
// return true as well. A distance of 0.1 or less picks no neighbour in Item::SwitchDirection.
bool DragPiece(Board& board, int col, int row, pw::Vec3 dir, float distance, std::string& why) {
    if (col < 0 || row < 0 || col >= board.maxCols || row >= board.maxRows) {
        why = "cell (" + std::to_string(col) + ", " + std::to_string(row) + ") is off the board";
        return false;
    }
    Square* cell = board.GetSquare(col, row);
    if (!cell || !cell->item) {
        why = "no piece at (" + std::to_string(col) + ", " + std::to_string(row) + ")";
        return false;
    }
    pw::Engine& engine = board.world().engine();
    const pw::Vec3 from = cell->item->gameObject()->Position();
    // Read before the press, so a cascade that starts during the drag frames still ends the wait.
    const uint64_t cascades = board.cascadesStarted;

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
    engine.AdvanceUntil([&] { return !board.DragBlocked() || board.cascadesStarted != cascades; }, kSwapTimeout);
    return true;
}

bool BoardStill(const Board& board) {
    if (board.DragBlocked()) return false;
    for (pw::GameObject* o : board.world().FindWithTag("Item")) {
        const Item* item = o->GetComponent<Item>();
        if (!item) return false;
        if (item->board == &board && (item->falling || item->destroying)) return false;
    }
    return true;
}

bool FirstPossibleMove(Board& board, int& col, int& row, pw::Vec3& dir) {
    AI* ai = board.MoveSearch();
    if (!ai || !ai->FindPossibleMove() || !ai->tipItem || !ai->tipItem->square) return false;
    col = ai->tipItem->square->col;
    row = ai->tipItem->square->row;
    const pw::Vec2 v = ai->vDirection;
    // A tie goes to the vertical: (0.3, -0.9) and (0.5, -0.5) both give down.
    if (std::abs(v.x) > std::abs(v.y)) dir = {v.x > 0 ? 1.f : -1.f, 0, 0};
    else dir = {0, v.y > 0 ? 1.f : -1.f, 0};
    return true;
}
