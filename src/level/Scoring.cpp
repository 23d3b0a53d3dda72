// The level score: the points the board reports and the stars they earn.
#include "level/LevelManager.h"

// Until the score pop-ups exist the points go straight to the level score, and a score goal
// follows the score itself.
void LevelManager::PopupScore(int value, pw::Vec3 pos, int color) {
    (void)pos;
    (void)color;
    Score += value;
    for (TargetObject& t : targetObject)
        if (t.type == Target::SCORE) t.countCollected = Score;
}

int LevelManager::StarsForScore(int score) const {
    if (score >= star3) return 3;
    if (score >= star2) return 2;
    if (score >= star1) return 1;
    return 0;
}
