// The level score: the points the board reports, the two multipliers on them, and the stars
// they earn.
#include "level/LevelManager.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {
// Seconds of a still board before the board multiplier falls back to 1.
constexpr float kComboWindow = 3;
}  // namespace

void LevelManager::ConfigureScoring(const nlohmann::json& f, pw::LoadContext& ctx) {
    myscore = pw::Fields::Int(f, "myscore", myscore);
    if (f.contains("numberTarget") && f["numberTarget"].is_string())
        ctx.Reference(f["numberTarget"].get<std::string>(), [this](pw::GameObject* o) { numberTarget = o->GetComponent<pw::Text>(); });
}

void LevelManager::PopupScore(int value, pw::Vec3 pos, int color) {
    (void)pos;
    (void)color;
    value = value * myProduct * (myscore != 0 ? myscore : 1);
    Score += value;
    for (TargetObject& t : targetObject)
        if (t.type == Target::SCORE) {
            t.countCollected = Score;
            break;
        }
    CheckStars();
    // Until a solid box's picture flies to the multiplier display and opens the window there,
    // it opens with the first points the raised multiplier earns, so a raised multiplier
    // always falls back once the board is still.
    if (myProduct > 1 && !iscombo) StartComboWindow();
}

void LevelManager::StartComboWindow() {
    iscombo = true;
    timeCombo = kComboWindow;
}

void LevelManager::UpdateCombo(float deltaTime) {
    if (!iscombo) return;
    timeCombo -= deltaTime;
    if (timeCombo > 0) return;
    timeCombo = kComboWindow;
    iscombo = false;
    myProduct = 1;
    if (pw::Text* t = numberTarget.get()) t->text = "X1";
}

void LevelManager::CheckStars() {
    const int before = stars;
    if (Score >= star1 && stars <= 0) stars = 1;
    if (Score >= star2 && stars <= 1) stars = 2;
    if (Score >= star3 && stars <= 2) stars = 3;
    const int thresholds[3] = {star1, star2, star3};
    pw::ObjectRef* effects[3] = {&star1Anim, &star2Anim, &star3Anim};
    for (int k = 0; k < 3; ++k) {
        if (Score < thresholds[k]) continue;
        pw::GameObject* effect = effects[k]->get();
        // The sound goes with the effect's first showing, not with every later point; a scene
        // without the effect still hears each star once.
        if (effect ? effect->activeSelf() : k < before) continue;
        if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->star[static_cast<size_t>(k)]);
        if (effect) effect->SetActive(true);
    }
}

int LevelManager::StarsForScore(int score) const {
    if (score >= star3) return 3;
    if (score >= star2) return 2;
    if (score >= star1) return 1;
    return 0;
}
