// The swap gesture on the dragged piece: choosing the neighbour from the drag, the exchange
// animation, and whether the exchange stands (a move is counted and the cascade starts) or
// both pieces slide back.

#include <cmath>

#include "board/Board.h"
#include "board/Item.h"
#include "board/PlayerMove.h"
#include "board/Square.h"
#include "platform/Engine.h"
#include "sound/SoundBase.h"

namespace {

constexpr float kDragThreshold = 0.1f;  // world units the pointer must travel to pick a neighbour
// The pointer reaches us through a screen-to-world conversion; its float rounding must not
// turn a drag of exactly the threshold into a swap. Far below one pixel.
constexpr float kDragRounding = 1e-4f;
constexpr float kSwapSpeed = 5;         // the exchange takes 1/5 s each way

bool IsStriped(ItemsTypes t) { return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED; }

}  // namespace

pw::Vec3 Item::GetMousePosition() const {
    pw::Engine& engine = world().engine();
    return engine.ScreenToWorld(engine.input().pointer);
}

void Item::UpdateDrag() {
    if (!dragThis) return;
    deltaPos = mousePos - GetMousePosition();
    if (switchDirection.SqrMagnitude() < 1e-10f) SwitchDirection(deltaPos);
}

void Item::SwitchDirection(pw::Vec3 delta) {
    deltaPos = delta;
    if (delta.Length() <= kDragThreshold + kDragRounding) return;
    const float ax = std::abs(delta.x), ay = std::abs(delta.y);
    // deltaPos points against the drag: +x means the pointer went left, +y that it went down.
    if (ax > ay) switchDirection.x = delta.x > 0 ? 1.f : -1.f;
    else if (ax < ay) switchDirection.y = delta.y > 0 ? 1.f : -1.f;

    neighborSquare = nullptr;
    if (square) {
        if (switchDirection.x > 0) neighborSquare = square->GetNeighborLeft();
        else if (switchDirection.x < 0) neighborSquare = square->GetNeighborRight();
        else if (switchDirection.y > 0) neighborSquare = square->GetNeighborBottom();
        else if (switchDirection.y < 0) neighborSquare = square->GetNeighborTop();
    }
    if (neighborSquare) switchItem = neighborSquare->item;
    if (!switchItem || neighborSquare->type == SquareTypes::WIREBLOCK) {
        ResetDrag();
        return;
    }
    if (board && square) {
        PlayerMove move;
        move.col = square->col;
        move.row = square->row;
        move.direction = switchDirection.x > 0 ? "left" : switchDirection.x < 0 ? "right" : switchDirection.y > 0 ? "down" : "up";
        board->PlayerMoved(move);
    }
    StartCoroutine(Switching());
}

namespace {

// Both pieces move together; the first placement is immediate, the last lands on the target.
pw::Task SwapMotion(Item& moving, pw::Ref<Item> other, pw::Vec3 movingFrom, pw::Vec3 movingTo, pw::Vec3 otherFrom,
                    pw::Vec3 otherTo) {
    const pw::Clock& clock = moving.world().engine().clock();
    const double start = clock.time;
    while (true) {
        const float progress = static_cast<float>(clock.time - start) * kSwapSpeed;
        const float t = pw::Clamp01(progress);
        moving.gameObject()->localPosition = pw::Lerp(movingFrom, movingTo, t);
        if (Item* o = other.get()) o->gameObject()->localPosition = pw::Lerp(otherFrom, otherTo, t);
        if (progress >= 1) break;
        co_await moving.NextPhysicsStep();
    }
}

}  // namespace

pw::Task Item::Switching() {
    Board* owner = board;
    if (!owner || switchDirection.SqrMagnitude() < 1e-10f || !neighborSquare || !switchItem || !square) {
        ResetDrag();
        co_return;
    }
    owner->DragBlocked(true);

    Item* const P = this;
    const pw::Ref<Item> otherRef(switchItem);
    Item* Q = switchItem;
    Square* const S = square;
    Square* const N = neighborSquare;

    // Tentatively exchanged in the cells only, so the flood search sees the board after the move.
    N->item = P;
    S->item = Q;
    const int a = static_cast<int>(N->FindMatchesAround(FindSeparating::NONE, 3, nullptr).size());
    const int b = static_cast<int>(S->FindMatchesAround(FindSeparating::NONE, 3, nullptr).size());
    const bool thisItemHaveMatch = a > 3 && b < 4;
    int m = a + b;

    const ItemsTypes pt = P->currentType, qt = Q->currentType;
    if (pt == ItemsTypes::BOMB && qt != ItemsTypes::INGREDIENT) m += 1;
    else if (qt == ItemsTypes::BOMB && pt != ItemsTypes::INGREDIENT) m += 1;
    if (pt != ItemsTypes::NONE && qt != ItemsTypes::NONE) {
        if (pt == ItemsTypes::INGREDIENT && qt == ItemsTypes::INGREDIENT) m = 0;
        else m += 1;
    }

    const pw::Vec3 p0 = gameObject()->localPosition;
    const pw::Vec3 nPos = N->gameObject()->localPosition;
    const pw::Vec3 pTop = nPos + pw::Vec3(0, 0, -0.3f);   // the dragged piece passes in front
    const pw::Vec3 qRest = nPos + pw::Vec3(0, 0, -0.2f);
    co_await SwapMotion(*P, otherRef, p0, pTop, qRest, p0);

    Q = otherRef.get();
    const bool hand = owner->SwapWithoutMatch();
    const bool ingredient = pt == ItemsTypes::INGREDIENT || qt == ItemsTypes::INGREDIENT;
    const bool refused = !Q || (m <= 0 && b <= 0 && !hand) || (ingredient && m + b < 3);

    if (!refused) {
        owner->CountMove();
        Q->square = S;
        P->square = N;
        owner->lastDraggedItem = P;
        owner->lastSwitchedItem = Q;

        const pw::Vec3 d = p0 - nPos;
        if (a == 4 || b == 4) {
            if (!thisItemHaveMatch) {
                owner->lastDraggedItem = Q;
                owner->lastSwitchedItem = P;
                Q->SetStrippedExtra(d);
                if (a == 4) P->SetStrippedExtra(d);
            } else {
                P->SetStrippedExtra(d);
            }
        }
        if (m >= 5) {
            if (thisItemHaveMatch && a >= 5) {
                P->nextType = ItemsTypes::BOMB;
            } else if (!thisItemHaveMatch && b >= 5) {
                owner->lastDraggedItem = Q;
                owner->lastSwitchedItem = P;
                Q->nextType = ItemsTypes::BOMB;
                if (a >= 5) P->nextType = ItemsTypes::BOMB;
            }
        }

        // Each check sees the kinds the checks before it left, so a pairing that fired is not
        // paired again.
        const bool bothBombs = pt == ItemsTypes::BOMB && qt == ItemsTypes::BOMB;
        if (P->currentType != ItemsTypes::INGREDIENT && Q->currentType != ItemsTypes::INGREDIENT) {
            CheckChocoBomb(P, Q);
            if (!bothBombs) CheckChocoBomb(Q, P);
        }
        if (P->currentType != ItemsTypes::INGREDIENT && IsStriped(P->currentType) && IsStriped(Q->currentType)) {
            Q->nextType = Q->currentType = Q->debugType = ItemsTypes::NONE;
            Q->Changed();
            P->DestroyHorizontal();
            P->DestroyVertical();
        }
        CheckPackageAndStripped(P, Q);
        CheckPackageAndStripped(Q, P);
        CheckPackageAndPackage(P, Q);
        CheckPackageAndPackage(Q, P);

        // Two bombs' sweep starts the cascade itself when its longer side ends.
        if (!bothBombs) owner->FindMatches();
        ResetDrag();
        co_return;
    }

    N->item = Q;
    S->item = P;
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->wrongMatch);
    co_await SwapMotion(*P, otherRef, pTop, p0, p0, qRest);
    owner->DragBlocked(false);
    owner->StartMoveSearch();
    ResetDrag();
}

void Item::ResetDrag() {
    dragThis = false;
    switchDirection = {};
    neighborSquare = nullptr;
    switchItem = nullptr;
}

void Item::SetStrippedExtra(pw::Vec3 dir) {
    moveDirection = {dir.x, dir.y};
    nextType = std::abs(dir.x) > std::abs(dir.y) ? ItemsTypes::HORIZONTAL_STRIPPED : ItemsTypes::VERTICAL_STRIPPED;
}
