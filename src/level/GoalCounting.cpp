// The level's goals: what the board destroyed counts toward them, and when they are all done.
#include "board/Item.h"
#include "level/LevelManager.h"
#include "platform/Sprite.h"

// Goal counting without the flights to the goal icons, which come with the level screen's
// goal display. An ingredient counts by its picture, a block layer by its name; a solid box
// counts for a block goal only when that goal shows the box.
void LevelManager::CheckCollectedTarget(pw::GameObject* obj) {
    if (!obj) return;
    const Item* piece = obj->GetComponent<Item>();
    for (TargetObject& t : targetObject) {
        if (t.Done()) continue;
        bool accepted = false;
        switch (t.type) {
            case Target::SCORE: t.countCollected = Score; break;
            case Target::COLLECT: accepted = piece && piece->COLOR == t.color; break;
            case Target::INGREDIENT: accepted = piece && piece->sprRenderer && piece->sprRenderer->picture == t.icon; break;
            case Target::BLOCKS:
                accepted = obj->name == "Block(Clone)" || (obj->name == "SolidBlock(Clone)" && t.icon == "solid_box");
                break;
        }
        if (accepted) t.countCollected += 1;
    }
}

bool LevelManager::AllTargetsDone() const {
    for (const TargetObject& t : targetObject)
        if (!t.Done()) return false;
    return true;
}
