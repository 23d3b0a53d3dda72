#include "map/LevelSelection.h"

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "map/LevelsMap.h"
#include "platform/Engine.h"

void OnLevelClicked(LevelsMap* sender, const LevelReachedEventArgs& args) {
    if (!sender) return;
    pw::World& world = sender->world();
    pw::Engine& engine = world.engine();
    if (engine.IsPointerOverUI()) return;
    // A pop-up over the map has the player's attention; the map behind it does not take taps.
    for (const char* panel : {"CanvasGlobal/MenuPlay", "CanvasGlobal/GemsShop", "CanvasGlobal/LiveShop", "CanvasGlobal/Settings"})
        if (const pw::GameObject* o = world.FindPath(panel); o && o->activeSelf()) return;
    LevelManager* level = LevelManager::THIS;
    if (!level) return;
    // The level picked is the level played: the controller's level and the remembered one
    // both follow the selection, so the play menu, its stars and the board agree.
    level->gameLevle = args.Number;
    level->designerLevel = false;
    engine.settings().SetInt(SaveKeys::OpenLevel, level->gameLevle);
    level->MenuPlayEvent();
    level->LoadLevel();
    if (pw::GameObject* menu = world.FindPath("CanvasGlobal/MenuPlay")) menu->SetActive(true);
}
