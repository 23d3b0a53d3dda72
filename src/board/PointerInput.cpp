/*
 * Finds the piece under the pointer and starts or ends its drag. HandleBoardPointer acts only
 * while the game is being played and only when a press or release is flagged; it turns the pointer
 * into a world point for ItemAtPoint. A press leaves dragThis and mousePos on the piece, which
 * Item::UpdateDrag reads to measure the drag.
 */
#include <cmath>

#include "board/Board.h"
#include "board/Item.h"
#include "board/Square.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"

Item* Board::ItemAtPoint(const pw::Vec3& point) const {
    for (pw::GameObject* o : world().FindWithTag("Item")) {
        auto* box = o->GetComponent<pw::BoxCollider2D>();
        if (!box || !box->enabled || !o->activeInHierarchy()) continue;
        const pw::Vec3 at = o->Position();
        // A piece's breathing is played through only when its box could reach the point.
        if (Item* piece = o->GetComponent<Item>(); piece && piece->idleRunning) {
            const pw::Vec2 most = piece->LargestScale();
            pw::GameObject* up = o->parent();
            const pw::Vec2 outer = up && up->parent() ? up->LossyScale() : pw::Vec2{1, 1};
            // The margin keeps rounding from rejecting a point the exact test below would accept.
            // With a box of 1, a largest scale of 1.1 and an outer scale of 1, points beyond about
            // 0.5507 are skipped.
            if (std::abs(point.x - at.x) > box->size.x * most.x * std::abs(outer.x) / 2 * 1.001f + 1e-4f ||
                std::abs(point.y - at.y) > box->size.y * most.y * std::abs(outer.y) / 2 * 1.001f + 1e-4f)
                continue;
            piece->SettleTransform();
        }
        const pw::Vec2 scale = o->LossyScale();
        if (std::abs(point.x - at.x) <= box->size.x * std::abs(scale.x) / 2 &&
            std::abs(point.y - at.y) <= box->size.y * std::abs(scale.y) / 2)
            if (Item* item = o->GetComponent<Item>(); item && item->board == this) return item;
    }
    return nullptr;
}

void Board::HandleBoardPointer() {
    if (gameStatus() != GameState::Playing) return;
    pw::Engine& engine = world().engine();
    const pw::Input& input = engine.input();
    if (!input.pointerPressed && !input.pointerReleased) return;
    const pw::Vec3 point = engine.ScreenToWorld(input.pointer);

    if (input.pointerPressed) {
        Item* item = ItemAtPoint(point);
        if (item && !DragBlocked() && gameStatus() == GameState::Playing && item->square &&
            item->square->type != SquareTypes::WIREBLOCK) {
            item->dragThis = true;
            item->Changed();
            item->mousePos = item->GetMousePosition();
            item->deltaPos = {};
        }
    }
    if (input.pointerReleased) {
        if (Item* item = ItemAtPoint(point)) {
            item->dragThis = false;
            // UpdateDrag picks a neighbour only while this is near zero, so clearing it readies
            // the piece for another drag.
            item->switchDirection = {};
        }
    }
}
