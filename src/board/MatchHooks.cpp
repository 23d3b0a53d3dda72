/*
 * Equips a level with what its board hooks call: the move search, the match test, the picking of
 * pieces and the refill. InstallMatchHooks first makes sure the level has its CombineManager and
 * AI, then stores small lambdas in the level's board member. Four of them hold the level by
 * reference, so they must not be called after it is gone.
 */
#include <algorithm>

#include "board/AI.h"
#include "board/BoardHooks.h"
#include "board/CombineManager.h"
#include "board/Item.h"
#include "board/Square.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"

namespace {
// Up to `count` distinct random plain pieces that nothing else has claimed. A board without
// any means the level has nothing left to play with, and it is won.
std::vector<Item*> GetRandomItems(LevelManager& level, int count) {
    std::vector<Item*> candidates;
    for (pw::GameObject* object : level.world().FindWithTag("Item")) {
        Item* item = object->GetComponent<Item>();
        if (item && item->currentType == ItemsTypes::NONE && item->nextType == ItemsTypes::NONE && !item->destroying)
            candidates.push_back(item);
    }
    std::vector<Item*> picked;
    if (candidates.empty()) {
        // Asking for no pieces must not end the level.
        if (count >= 1) level.gameStatus(GameState::Win);
        return picked;
    }
    // The cap keeps the loop below finite: it throws repeats away, so looking for 5 among 3
    // candidates would never end. Here that gives 3, and a negative count gives 0.
    const size_t wanted = static_cast<size_t>(std::clamp(count, 0, static_cast<int>(candidates.size())));
    pw::Random& random = level.world().engine().random();
    while (picked.size() < wanted) {
        Item* item = candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
        if (std::find(picked.begin(), picked.end(), item) == picked.end()) picked.push_back(item);
    }
    return picked;
}

// Ingredients count as special too; the first in squaresArray order wins.
Item* FirstSpecialItem(const LevelManager& level) {
    for (const Square* square : level.squaresArray)
        if (square && square->item && square->item->currentType != ItemsTypes::NONE) return square->item;
    return nullptr;
}
}  // namespace

void InstallMatchHooks(LevelManager& level) {
    if (!level.combineManager) level.combineManager = std::make_unique<CombineManager>(level);
    if (!level.gameObject()->GetComponent<AI>()) level.gameObject()->AddComponent<AI>();

    LevelManager::BoardHooks& board = level.board;
    board.startMoveSearch = [] {
        if (AI::THIS) AI::THIS->CheckPossibleCombines();
    };
    board.hasMatches = [&level] { return !level.GetMatches(FindSeparating::NONE, 3).empty(); };
    board.pickPlainItems = [&level](int count) { return GetRandomItems(level, count); };
    board.firstSpecialItem = [&level] { return FirstSpecialItem(level); };
    board.fill = [&level] { level.ReGenLevel(); };
}
