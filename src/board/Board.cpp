/*
 * Creates the board's CombineManager, reads its cell size and container, and starts the move
 * search if its object carries one.
 */
#include "board/Board.h"

#include "board/AI.h"
#include "board/CombineManager.h"
#include "platform/Prefab.h"

Board::Board() : combineManager(std::make_unique<CombineManager>(*this)) {}

// Defaulted here, where CombineManager is complete, because unique_ptr cannot delete a class that
// is only forward-declared.
Board::~Board() = default;

void Board::ConfigureBoard(const nlohmann::json& f, pw::LoadContext& ctx) {
    squareWidth = pw::Fields::Float(f, "squareWidth", squareWidth);
    squareHeight = pw::Fields::Float(f, "squareHeight", squareHeight);
    if (f.contains("GameField") && f["GameField"].is_string())
        ctx.Reference(f["GameField"].get<std::string>(), [this](pw::GameObject* o) { GameField = pw::ObjectRef(o); });
}

AI* Board::MoveSearch() const { return gameObject() ? gameObject()->GetComponent<AI>() : nullptr; }

void Board::StartMoveSearch() {
    if (AI* ai = MoveSearch()) ai->CheckPossibleCombines();
}
