#include "board/PointerInput.h"

#include <cmath>

#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"

Item* ItemAtPoint(LevelManager& level, const pw::Vec3& point) {
    for (pw::GameObject* o : level.world().FindWithTag("Item")) {
        auto* box = o->GetComponent<pw::BoxCollider2D>();
        if (!box || !box->enabled || !o->activeInHierarchy()) continue;
        const pw::Vec3 at = o->Position();
        const pw::Vec2 scale = o->LossyScale();
        if (std::abs(point.x - at.x) <= box->size.x * std::abs(scale.x) / 2 &&
            std::abs(point.y - at.y) <= box->size.y * std::abs(scale.y) / 2)
            if (Item* item = o->GetComponent<Item>()) return item;
    }
    return nullptr;
}

void HandleBoardPointer(LevelManager& level) {
    if (level.gameStatus() != GameState::Playing) return;
    pw::Engine& engine = level.world().engine();
    const pw::Input& input = engine.input();
    if (!input.pointerPressed && !input.pointerReleased) return;
    const pw::Vec3 point = engine.ScreenToWorld(input.pointer);

    if (input.pointerPressed) {
        LevelManager::OnStartPlay.Fire();
        Item* item = ItemAtPoint(level, point);
        if (item && !level.DragBlocked() && level.gameStatus() == GameState::Playing &&
            !(level.claimTap && level.claimTap(*item)) && item->square &&
            item->square->type != SquareTypes::WIREBLOCK) {
            item->dragThis = true;
            item->mousePos = item->GetMousePosition();
            item->deltaPos = {};
        }
    }
    if (input.pointerReleased) {
        if (Item* item = ItemAtPoint(level, point)) {
            item->dragThis = false;
            item->switchDirection = {};
        }
    }
}
