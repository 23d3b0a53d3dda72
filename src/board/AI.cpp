#include "board/AI.h"

#include <array>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Animation.h"

AI* AI::THIS = nullptr;

namespace {
constexpr pw::Vec2 kUp{0, 1}, kDown{0, -1}, kLeft{-1, 0}, kRight{1, 0};

// A swap that completes a straight line: the moving piece M goes into the target cell T
// and lines up with L1 and L2. Offsets are (row, column) from T; the pattern applies when
// T is at least `minRow`/`minCol` from the top/left edge and `rowsAfter`/`colsAfter` cells
// away from the bottom/right edge.
struct LinePattern {
    int minRow, rowsAfter, minCol, colsAfter;
    int mRow, mCol, l1Row, l1Col, l2Row, l2Col;
    pw::Vec2 direction;
};

// In search order: the first that fits is the hint.
constexpr std::array<LinePattern, 12> kLinePatterns{{
    {0, 1, 2, 0, +1, 0, 0, -1, 0, -2, kUp},
    {1, 0, 2, 0, -1, 0, 0, -1, 0, -2, kDown},
    {0, 1, 0, 2, +1, 0, 0, +1, 0, +2, kUp},
    {1, 0, 0, 2, -1, 0, 0, +1, 0, +2, kDown},
    {2, 0, 0, 1, 0, +1, -1, 0, -2, 0, kLeft},
    {0, 2, 0, 1, 0, +1, +1, 0, +2, 0, kLeft},
    {2, 0, 1, 0, 0, -1, -1, 0, -2, 0, kRight},
    {0, 2, 1, 0, 0, -1, +1, 0, +2, 0, kRight},
    {0, 0, 1, 2, 0, -1, 0, +1, 0, +2, kRight},
    {0, 0, 2, 1, 0, +1, 0, -1, 0, -2, kLeft},
    {1, 2, 0, 0, -1, 0, +1, 0, +2, 0, kDown},
    {2, 1, 0, 0, +1, 0, -1, 0, -2, 0, kUp},
}};

bool Caged(const Square* square) { return square && square->type == SquareTypes::WIREBLOCK; }

bool SameColour(const Square* square, int color) { return square && square->item && square->item->COLOR == color; }
}  // namespace

AI::~AI() = default;

void AI::Awake() { instance.Claim(this); }

void AI::OnDestroy() { instance.Release(); }

// Both live on one object, so the board found once stays for the search's whole life.
Board* AI::board() const {
    if (!owner) owner = gameObject()->GetComponent<Board>();
    return owner;
}

void AI::CheckPossibleCombines() { StartCoroutine(SearchCycle()); }

pw::Task AI::SearchCycle() {
    co_await Wait(1);
    allowShowTip = true;
    gotTip = false;
    Board* level = nullptr;
    while (!(level = board())) co_await NextFrame();
    while (level->gameStatus() != GameState::Playing) co_await NextFrame();

    if (level->DragBlocked()) {
        co_await NextFrame();
        // A short hold (a swap sliding back) is over by the next frame; a cascade starts a
        // cycle of its own when it ends.
        if (!level->DragBlocked()) CheckPossibleCombines();
        co_return;
    }

    if (FindPossibleMove()) {
        showTip(nextMoveItems);
        co_return;
    }
    if (!level->DragBlocked() && !gotTip) level->NoMatches();
    co_await NextFrame();
    if (!level->DragBlocked()) CheckPossibleCombines();
}

bool AI::FindPossibleMove() {
    const Board* level = board();
    if (!level) return false;
    maxRows = level->maxRows;
    maxCols = level->maxCols;
    nextMoveItems.clear();

    // As many colours as a piece has pictures for.
    int colours = 0;
    for (const Square* square : level->squaresArray)
        if (square && square->item) {
            colours = static_cast<int>(square->item->items.size());
            break;
        }

    for (int color = 0; color < colours; ++color)
        for (int col = 0; col < maxCols; ++col)
            for (int row = 0; row < maxRows; ++row) {
                Square* target = GetSquare(row, col);
                if (!target || Caged(target) || !target->item) continue;
                vDirection = {};
                combineType = CombineType::LShape;
                if (LinePatternAt(row, col, color)) return true;
                if (CrossPatternAt(target, color)) return true;
            }
    nextMoveItems.clear();
    return false;
}

bool AI::LinePatternAt(int row, int col, int color) {
    const Square* target = GetSquare(row, col);
    for (const LinePattern& p : kLinePatterns) {
        if (row < p.minRow || row >= maxRows - p.rowsAfter || col < p.minCol || col >= maxCols - p.colsAfter) continue;
        nextMoveItems.clear();
        CheckSquare(GetSquare(row + p.mRow, col + p.mCol), color, true);
        CheckSquare(GetSquare(row + p.l1Row, col + p.l1Col), color, false);
        CheckSquare(GetSquare(row + p.l2Row, col + p.l2Col), color, false);
        if (nextMoveItems.size() == 3 && target->CanGoInto()) {
            tipItem = nextMoveItems[0];
            vDirection = p.direction;
            return true;
        }
    }
    return false;
}

bool AI::CrossPatternAt(const Square* target, int color) {
    combineType = CombineType::VShape;
    nextMoveItems.clear();
    const int row = target->row;
    const int col = target->col;
    if (row < maxRows - 1) CheckSquare(GetSquare(row + 1, col), color, false);
    if (row >= 1) CheckSquare(GetSquare(row - 1, col), color, false);
    const size_t vertical = nextMoveItems.size();
    if (col >= 1) CheckSquare(GetSquare(row, col - 1), color, false);
    if (col < maxCols - 1) CheckSquare(GetSquare(row, col + 1), color, false);
    const size_t horizontal = nextMoveItems.size() - vertical;
    if (nextMoveItems.size() != 3 || !target->CanGoInto() || Caged(target)) return false;

    if (vertical == 2 && horizontal == 1) {
        // The side piece moves in between the two in the column.
        Item* mover = nextMoveItems[2];
        if (Caged(mover->square)) return false;
        const bool fromLeft = mover->gameObject()->Position().x <= nextMoveItems[0]->gameObject()->Position().x;
        tipItem = mover;
        vDirection = fromLeft ? kRight : kLeft;
        return true;
    }
    if (vertical == 1 && horizontal == 2) {
        Item* mover = nextMoveItems[0];
        if (Caged(mover->square)) return false;
        tipItem = mover;
        vDirection = mover->square->row > row ? kUp : kDown;
        return true;
    }
    return false;
}

void AI::CheckSquare(Square* square, int COLOR, bool moveThis) {
    if (!SameColour(square, COLOR)) return;
    if (moveThis && Caged(square)) return;
    nextMoveItems.push_back(square->item);
}

Square* AI::GetSquare(int row, int col) const {
    const Board* level = board();
    if (!level || row < 0 || col < 0 || row >= level->maxRows || col >= level->maxCols) return nullptr;
    const size_t index = static_cast<size_t>(col + row * level->maxCols);
    return index < level->squaresArray.size() ? level->squaresArray[index] : nullptr;
}

void AI::showTip(std::vector<Item*> items) {
    std::vector<pw::Ref<Item>> handles(items.begin(), items.end());
    StartCoroutine(showTipCor(std::move(handles)));
}

pw::Task AI::showTipCor(std::vector<pw::Ref<Item>> items) {
    Board* level = board();
    gotTip = true;
    corCount += 1;
    if (corCount >= 2 || !level || (level->DragBlocked() && !allowShowTip)) {
        corCount -= 1;
        co_return;
    }
    tipID = level->MoveCount();
    co_await Wait(1);
    if (level->DragBlocked() && !allowShowTip && level->MoveCount() != tipID) {
        corCount -= 1;
        co_return;
    }
    for (const pw::Ref<Item>& item : items)
        if (!item) {
            CheckPossibleCombines();
            corCount -= 1;
            co_return;
        }
    for (const pw::Ref<Item>& item : items)
        if (item->anim) item->anim->SetTrigger("tip");
    co_await NextFrame();
    CheckPossibleCombines();
    corCount -= 1;
}
