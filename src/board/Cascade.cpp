// The cascade: after a swap, a boost or a sweep, destroy the shapes the detector finds,
// let the pieces fall, refill from the top, slide pieces diagonally where falling cannot
// reach, and repeat until the board is still; then end the turn.

#include "board/AI.h"
#include "board/Board.h"
#include "board/CombineManager.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"

namespace {

pw::Task FindMatchDelayCor(Board& board) {
    co_await board.Wait(0.1);
    board.FindMatches();
}

bool IsPlain(const Item* item) { return item && item->currentType == ItemsTypes::NONE; }

}  // namespace

void Board::FindMatches() {
    ++cascadesStarted;
    StartCoroutine(FallingDown());
}

void Board::FindMatchDelay() { StartCoroutine(FindMatchDelayCor(*this)); }

pw::Task Board::FallingDown() {
    bool nearEmptySquareDetected = false;
    int combo = 0;
    stopTime = true;
    if (AI* ai = MoveSearch()) ai->allowShowTip = false;
    timeCombo = 3;
    co_await Wait(0.1);

    // The shapes' pieces, held by reference: an effect or a wait may remove any of them.
    std::vector<pw::Ref<Item>> doomed;
    while (true) {
        ++cascadeSteps;
        if (combineManager) combinedItems = combineManager->GetCombine();
        else combinedItems.clear();
        if (!combinedItems.empty()) combo += 1;
        stopTime = true;
        timeCombo = 3;

        doomed.clear();
        for (const auto& shape : combinedItems)
            for (Item* item : shape) doomed.emplace_back(item);
        for (const pw::Ref<Item>& ref : doomed) {
            Item* item = ref.get();
            if (!item) continue;
            if (item->currentType != ItemsTypes::NONE) {
                co_await Wait(0.1);
                if (!(item = ref.get())) continue;
            }
            timeCombo = 3;
            item->DestroyItem(true, "", false);
        }

        // An effect may add more while these go, so walk by index.
        for (size_t i = 0; i < destroyAnyway.size(); ++i) {
            timeCombo = 3;
            if (Item* item = destroyAnyway[i].get()) item->DestroyItem(true, "", true);
        }
        destroyAnyway.clear();

        if (Item* dragged = lastDraggedItem.get()) {
            // The carrier of a special piece gets time for the new piece to be born.
            if (dragged->nextType != ItemsTypes::NONE) co_await Wait(0.5);
            lastDraggedItem = {};
        }

        while (!IsAllDestoyFinished()) co_await Wait(0.1);

        // Only the cells' pieces change here; the motions start below, all at once. A pass
        // that moves nothing leaves the board as it found it, so the later ones would too.
        for (int pass = 0; pass < 20; ++pass) {
            const uint64_t movesBefore = fallMoves;
            for (int col = 0; col < maxCols; ++col)
                for (int row = maxRows - 1; row >= 0; --row)
                    if (Square* s = squaresArray[static_cast<size_t>(col + row * maxCols)]) s->FallOut();
            if (fallMoves == movesBefore) break;
        }

        if (!nearEmptySquareDetected) co_await Wait(0.2);

        CheckIngredient();

        for (int col = 0; col < maxCols; ++col)
            for (int row = maxRows - 1; row >= 0; --row) {
                Square* s = GetSquare(col, row);
                if (s && !s->IsNone() && s->item) s->item->StartFalling();
            }
        co_await Wait(0.2);

        if (!gameOver) GenerateNewItems(true);
        // Lines the fresh pieces would form are recoloured away instead of cascading.
        StartCoroutine(RegenMatches(true));
        co_await Wait(0.1);

        while (!IsAllItemsFallDown()) co_await Wait(0.1);

        nearEmptySquareDetected = false;
        for (int col = 0; col < maxCols; ++col)
            for (int row = maxRows - 1; row >= 0; --row) {
                Square* s = GetSquare(col, row);
                if (s && !s->IsNone() && s->item && s->item->GetNearEmptySquares()) nearEmptySquareDetected = true;
            }

        while (!IsAllItemsFallDown()) co_await Wait(0.1);

        if (!destroyAnyway.empty()) nearEmptySquareDetected = true;

        if (!GetMatches(FindSeparating::NONE, 3).empty() || nearEmptySquareDetected) {
            co_await Wait(0.1);
            continue;
        }
        break;
    }

    // End of the turn.
    for (Item* item : GetItems()) {
        if (!item || !item->square || item->square->item == item) continue;
        // The cell that still lists it lets go too, so nothing points at the removed piece.
        for (Square* s : squaresArray)
            if (s && s->item == item) s->item = nullptr;
        world().Destroy(item->gameObject());
    }

    if (!thrivingBlockDestroyed) SpreadThriving();
    thrivingBlockDestroyed = false;

    if (gameStatus() == GameState::Playing && !ingredientFly) CheckWinLose();

    CascadeEnded(combo);

    latstMatchColor = -1;
    CheckItemsPositions();
    DragBlocked(false);
    if (gameStatus() == GameState::Playing) StartMoveSearch();
    stopTime = false;
}

void Board::SpreadThriving() {
    for (int col = 0; col < maxCols; ++col)
        for (int row = maxRows - 1; row >= 0; --row) {
            Square* s = GetSquare(col, row);
            if (!s || s->type != SquareTypes::THRIVING) continue;
            for (Square* n : s->GetAllNeghbors()) {
                if (n->type == SquareTypes::EMPTY && IsPlain(n->item)) {
                    CreateObstacles(n->col, n->row, n, SquareTypes::THRIVING);
                    return;
                }
            }
        }
}

void Board::GenerateNewItems(bool falling) {
    count = 0;
    for (int col = 0; col < maxCols; ++col)
        for (int row = maxRows - 1; row >= 0; --row) {
            Square* s = GetSquare(col, row);
            if (!s || s->IsNone() || !s->CanGoInto() || s->item) continue;
            // Under a solid box nothing falls in from above; diagonal slides fill those cells.
            if (falling && s->IsHaveSolidAbove()) continue;
            if (gameOver) {
                s->GenItem(falling);
                continue;
            }
            if (++count == 5) CreateObstacles(col, row, s, SquareTypes::SOLIDBLOCK);
            else s->GenItem(falling);
        }
}

void Board::DestroyItems(bool withoutEffects) {
    for (Item* item : Pieces()) {
        if (!IsPlain(item)) continue;
        if (withoutEffects) item->SmoothDestroy();
        else item->DestroyItem(false, "", false);
    }
}

// The newest pieces (the refill's, still dropping in) are last in tag order, so the polls
// below look from the end: a busy board answers after a glance.
bool Board::IsAllItemsFallDown() const {
    if (gameStatus() == GameState::PreWinAnimations) return true;
    const std::vector<pw::GameObject*> pieces = world().FindWithTag("Item");
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const Item* item = (*it)->GetComponent<Item>();
        if (!item) return false;
        if (item->board == this && item->falling) return false;
    }
    return true;
}

bool Board::IsAllDestoyFinished() const {
    const std::vector<pw::GameObject*> pieces = world().FindWithTag("Item");
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        const Item* item = (*it)->GetComponent<Item>();
        if (!item) return false;
        if (item->board == this && item->destroying && !item->animationFinished) return false;
    }
    return true;
}

bool Board::IsIngredientFalling() const {
    if (gameStatus() == GameState::PreWinAnimations) return true;
    for (pw::GameObject* o : world().FindWithTag("Item")) {
        const Item* item = o->GetComponent<Item>();
        if (item && item->board == this && item->currentType == ItemsTypes::INGREDIENT && item->falling) return true;
    }
    return false;
}

void Board::CheckItemsPositions() {
    for (Item* item : GetItems()) {
        if (!item || !item->square) continue;
        item->gameObject()->localPosition = item->square->gameObject()->localPosition + pw::Vec3(0, 0, -0.2f);
    }
}

void Board::CheckIngredient() {
    for (Square* s : GetBottomRow())
        if (s->item && s->item->currentType == ItemsTypes::INGREDIENT) destroyAnyway.emplace_back(s->item);
}
