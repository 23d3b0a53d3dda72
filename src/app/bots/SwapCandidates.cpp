/*
 * Finds the exchanges of neighbouring pieces that would hold on a board at rest, and rates what
 * each would line up. PossibleSwaps and JudgeSwap both turn a move into two cells with Cells,
 * reject it with Movable, then put each piece in the other's cell while a search runs. Both write
 * back the board state they save first, so moves can be tried one after another. BetterSwap orders
 * two of the resulting judgements.
 */
#include "app/bots/SwapCandidates.h"

#include <algorithm>

#include "board/Board.h"
#include "board/CombineManager.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

namespace {

struct Exchange {
    Square* from = nullptr;  // where the dragged piece starts
    Square* to = nullptr;    // the neighbour it goes into
};

// Only the sign of the direction counts, and x is looked at before y. A cell or neighbour that
// does not exist leaves a null pointer for Movable to catch.
Exchange Cells(Board& board, const BotMove& move) {
    Exchange e;
    e.from = board.GetSquare(move.col, move.row);
    if (!e.from) return e;
    if (move.dir.x > 0) e.to = e.from->GetNeighborRight();
    else if (move.dir.x < 0) e.to = e.from->GetNeighborLeft();
    else if (move.dir.y > 0) e.to = e.from->GetNeighborTop();
    else if (move.dir.y < 0) e.to = e.from->GetNeighborBottom();
    return e;
}

// Must pass before Stands or the judging code runs, since both read the two items without a null
// check.
bool Movable(const Exchange& e) {
    if (!e.from || !e.to || !e.from->item || !e.to->item) return false;
    // A caged piece cannot be picked up, and a piece cannot be dragged into a cage.
    return e.from->type != SquareTypes::WIREBLOCK && e.to->type != SquareTypes::WIREBLOCK;
}

bool IsSpecial(ItemsTypes t) { return t != ItemsTypes::NONE && t != ItemsTypes::INGREDIENT; }

// The swap gesture's own rule for whether an exchange stands (a Hand boost aside): the
// flood search around both cells after the exchange, plus what special pieces add.
bool Stands(Board& board, const Exchange& e) {
    Item* p = e.from->item;
    Item* q = e.to->item;
    // The flood search leaves what it examined on the board for the whole-board search.
    const std::vector<Item*> counted = board.countedSquares;
    // Only the cells' item pointers change hands, and they go back before the counts are used: a
    // is found around the cell the dragged piece enters, b around the one it left.
    e.to->item = p;
    e.from->item = q;
    const int a = static_cast<int>(e.to->FindMatchesAround(FindSeparating::NONE, 3, nullptr).size());
    const int b = static_cast<int>(e.from->FindMatchesAround(FindSeparating::NONE, 3, nullptr).size());
    e.to->item = q;
    e.from->item = p;
    board.countedSquares = counted;

    // A bomb beside a plain piece stands with no match, as m becomes 1. An ingredient beside a
    // striped piece also gets m = 1, but fails because m + b is under 3. As m already holds b, b
    // weighs twice in that test. Two ingredients reset m to 0 and leave b alone to decide.
    int m = a + b;
    const ItemsTypes pt = p->currentType, qt = q->currentType;
    if (pt == ItemsTypes::BOMB && qt != ItemsTypes::INGREDIENT) m += 1;
    else if (qt == ItemsTypes::BOMB && pt != ItemsTypes::INGREDIENT) m += 1;
    if (pt != ItemsTypes::NONE && qt != ItemsTypes::NONE) {
        if (pt == ItemsTypes::INGREDIENT && qt == ItemsTypes::INGREDIENT) m = 0;
        else m += 1;
    }
    const bool ingredient = pt == ItemsTypes::INGREDIENT || qt == ItemsTypes::INGREDIENT;
    return !((m <= 0 && b <= 0) || (ingredient && m + b < 3));
}

}  // namespace

int SpecialRank(ItemsTypes type) {
    switch (type) {
        case ItemsTypes::BOMB: return 3;
        case ItemsTypes::PACKAGE: return 2;
        case ItemsTypes::HORIZONTAL_STRIPPED:
        case ItemsTypes::VERTICAL_STRIPPED: return 1;
        default: return 0;
    }
}

std::vector<BotMove> PossibleSwaps(Board& board) {
    std::vector<BotMove> moves;
    for (int col = 0; col < board.maxCols; ++col)
        for (int row = 0; row < board.maxRows; ++row)
            for (const pw::Vec3 dir : {pw::Vec3{1, 0, 0}, pw::Vec3{0, -1, 0}}) {
                // The order settles ties: the lookahead bot keeps the earlier of two moves that
                // are equal in score and judgement.
                const BotMove move{col, row, dir};
                const Exchange e = Cells(board, move);
                if (Movable(e) && Stands(board, e)) moves.push_back(move);
            }
    return moves;
}

// A move that fails Movable gets the all-zero judgement. Whether the swap stands is not checked
// here.
SwapJudgement JudgeSwap(Board& board, const BotMove& move) {
    SwapJudgement j;
    const Exchange e = Cells(board, move);
    if (!Movable(e)) return j;
    Item* p = e.from->item;
    Item* q = e.to->item;
    const ItemsTypes pt = p->currentType, qt = q->currentType;
    // Striped with package gives 2, bomb with striped 3, two bombs 4. A bomb with an ingredient
    // stays at 0.
    if (IsSpecial(pt) && IsSpecial(qt))
        j.specialSwap = 2 + (pt == ItemsTypes::BOMB ? 1 : 0) + (qt == ItemsTypes::BOMB ? 1 : 0);
    else if ((pt == ItemsTypes::BOMB && qt == ItemsTypes::NONE) || (qt == ItemsTypes::BOMB && pt == ItemsTypes::NONE))
        j.specialSwap = 1;

    // The shape detector marks carriers and draws from the game's generator; both are put
    // back, so judging a move changes nothing the game will do.
    pw::Random& random = board.world().engine().random();
    // A copy of the generator's state; the assignment at the end writes it back through the
    // reference.
    const pw::Random savedRandom = random;
    std::vector<std::pair<Item*, ItemsTypes>> kinds;
    for (Square* s : board.squaresArray)
        if (s && s->item) kinds.emplace_back(s->item, s->item->nextType);
    const pw::Ref<Item> dragged = board.lastDraggedItem, switched = board.lastSwitchedItem;

    e.to->item = p;
    e.from->item = q;
    board.lastDraggedItem = p;
    board.lastSwitchedItem = q;
    CombineManager& shapes = *board.combineManager;
    const std::vector<std::vector<Item*>>& found = shapes.GetCombine();
    for (size_t i = 0; i < found.size(); ++i) {
        // Sorting a copy lets unique drop a piece listed twice in one shape: A, B, B, C counts 3.
        // A piece in two shapes counts once in each.
        std::vector<Item*> members = found[i];
        std::sort(members.begin(), members.end());
        j.destroyed += static_cast<int>(std::unique(members.begin(), members.end()) - members.begin());
        if (i < shapes.combines.size()) j.bestSpecial = std::max(j.bestSpecial, SpecialRank(shapes.combines[i]->nextType));
    }
    e.to->item = q;
    e.from->item = p;

    board.lastDraggedItem = dragged;
    board.lastSwitchedItem = switched;
    // Has to come after the loop above, which reads nextType for the rank.
    for (auto& [item, kind] : kinds) item->nextType = kind;
    random = savedRandom;
    return j;
}

// A later field matters only when the earlier ones are equal, and equal judgements give false both
// ways round.
bool BetterSwap(const SwapJudgement& a, const SwapJudgement& b) {
    if (a.specialSwap != b.specialSwap) return a.specialSwap > b.specialSwap;
    if (a.bestSpecial != b.bestSpecial) return a.bestSpecial > b.bestSpecial;
    return a.destroyed > b.destroyed;
}
