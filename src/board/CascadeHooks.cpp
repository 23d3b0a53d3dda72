/*
 * Fills board hooks with lambdas; those that use the level keep a raw pointer, so it must outlive
 * them.
 */
#include "board/BoardHooks.h"
#include "board/Item.h"
#include "board/ItemAnimEvents.h"
#include "board/PointerInput.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Prefab.h"

void InstallCascadeHooks(LevelManager& level) {
    pw::ComponentRegistry::Register<ItemAnimEvents>("ItemAnimEvents");
    LevelManager* lm = &level;
    level.board.pointer = [lm] { HandleBoardPointer(*lm); };
    level.board.startCascade = [lm] { lm->FindMatches(); };
    level.board.destroyItem = [](Item* item) {
        if (item) item->DestroyItem(false, "", false);
    };
    level.board.makeStriped = [lm](Item* item) {
        if (!item) return;
        // The upper bound is exclusive, as GetRandomItems relies on when indexing, so this draws 1
        // or 2.
        item->nextType = static_cast<ItemsTypes>(lm->world().engine().random().Range(1, 3));
        item->ChangeType();
    };
}
