#include "board/BoardHooks.h"
#include "board/Item.h"
#include "level/LevelManager.h"

void InstallCellHooks(LevelManager& level) {
    level.board.build = [&level] {
        level.GenerateLevel();
        level.GenerateOutline();
        if (level.board.fill) level.board.fill();
    };
}

// Until the score pop-ups exist the points go straight to the level score.
void LevelManager::PopupScore(int value, pw::Vec3 pos, int color) {
    (void)pos;
    (void)color;
    Score += value;
}

// The smallest goal counting the cells need; the goal screens take it over.
void LevelManager::CheckCollectedTarget(pw::GameObject* obj) {
    if (!obj) return;
    for (TargetObject& t : targetObject) {
        if (t.type == Target::BLOCKS && obj->name == "Block(Clone)") {
            t.countCollected += 1;
        } else if (t.type == Target::COLLECT) {
            if (auto* piece = obj->GetComponent<Item>(); piece && piece->COLOR == t.color) t.countCollected += 1;
        }
    }
}
