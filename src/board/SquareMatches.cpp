#include <algorithm>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"

namespace {
bool Holds(const CountedSquares& counted, const Item* item) {
    return std::find(counted.begin(), counted.end(), item) != counted.end();
}

bool Matchable(const Board* board, const Item* item, int color) {
    if (!item || item->destroying || item->COLOR != color) return false;
    if (item->currentType == ItemsTypes::BOMB || item->currentType == ItemsTypes::INGREDIENT) return false;
    // While a refill is being cleaned of ready-made lines, only the fresh pieces count.
    return !(board && board->onlyFalling && !item->justCreatedItem);
}

// Every examined piece is remembered by the whole-board search, so no piece of a segment
// starts a search of its own.
void Remember(Board* board, const CountedSquares& segment) {
    if (!board) return;
    for (Item* item : segment)
        if (!Holds(board->countedSquares, item)) board->countedSquares.push_back(item);
}
}  // namespace

CountedSquares& Square::FindMoreMatches(int spr_COLOR, CountedSquares& countedSquares, FindSeparating separating,
                                        CountedSquares* countedSquaresGlobal) {
    if (!Matchable(board, item, spr_COLOR) || Holds(countedSquares, item)) return countedSquares;
    countedSquares.push_back(item);
    Square* first = nullptr;
    Square* second = nullptr;
    if (separating == FindSeparating::HORIZONTAL) {
        first = GetNeighborLeft();
        second = GetNeighborRight();
    } else if (separating == FindSeparating::VERTICAL) {
        first = GetNeighborTop();
        second = GetNeighborBottom();
    }
    if (first) first->FindMoreMatches(spr_COLOR, countedSquares, separating, countedSquaresGlobal);
    if (second) second->FindMoreMatches(spr_COLOR, countedSquares, separating, countedSquaresGlobal);
    return countedSquares;
}

std::vector<Item*> Square::FindMatchesAround(FindSeparating separating, int matches,
                                             CountedSquares* countedSquaresGlobal) {
    CountedSquares segment;
    if (!item) return segment;
    // Most segments are a piece or two; one allocation holds them and a short run.
    segment.reserve(4);
    const auto enough = [&] { return static_cast<int>(segment.size()) >= matches; };
    // A long enough vertical segment stays, and the horizontal flood then adds nothing
    // because it starts from a piece already counted: the result is one straight run.
    if (separating != FindSeparating::HORIZONTAL) {
        FindMoreMatches(item->COLOR, segment, FindSeparating::VERTICAL, countedSquaresGlobal);
        Remember(board, segment);
        if (!enough()) segment.clear();
    }
    if (separating != FindSeparating::VERTICAL) {
        FindMoreMatches(item->COLOR, segment, FindSeparating::HORIZONTAL, countedSquaresGlobal);
        Remember(board, segment);
        if (!enough()) segment.clear();
    }
    return segment;
}
