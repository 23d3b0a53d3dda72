#include "ui/LevelHud.h"

#include <cstdio>

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/StoredSettings.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

void LevelHud::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto text = [&](const char* key, pw::Ref<pw::Text>& into) {
        if (f.contains(key) && f[key].is_string())
            ctx.Reference(f[key].get<std::string>(), [&into](pw::GameObject* o) { into = o->GetComponent<pw::Text>(); });
    };
    text("levelText", levelText);
    text("scoreText", scoreText);
    text("limitText", limitText);
}

void LevelHud::LateUpdate() {
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    if (auto* t = levelText.get(); t && lm->currentLevel != shownLevel) {
        shownLevel = lm->currentLevel;
        t->text = "Level " + std::to_string(shownLevel);
    }
    if (auto* t = scoreText.get(); t && LevelManager::Score != shownScore) {
        shownScore = LevelManager::Score;
        t->text = std::to_string(shownScore);
    }
    bool time = lm->limitType == LIMIT::TIME;
    if (auto* t = limitText.get()) {
        // The last half minute of a time level reads red; at five moves or fewer a moves
        // level keeps whatever colour it had.
        const bool hurry = time && lm->Limit <= 30 && lm->gameStatus() == GameState::Playing;
        if (hurry) t->color = {0.84705883f, 0, 0, 1};
        else if (time || lm->Limit >= 6) t->color = {1, 1, 1, 1};
    }
    if (auto* t = limitText.get(); t && (lm->Limit != shownLimit || time != shownTime)) {
        shownLimit = lm->Limit;
        shownTime = time;
        if (time) {
            // Seconds, never minutes: the clock of a 64-second level reads 00:64, as the
            // levels were tuned to read it.
            char buf[16];
            std::snprintf(buf, sizeof buf, "00:%02d", std::max(0, shownLimit));
            t->text = buf;
        } else {
            t->text = std::to_string(shownLimit);
        }
    }
}

void Counter_::OnEnable() {
    // A counter enabled again (a panel reopened on another level) shows that level's values.
    showing = false;
}

void Counter_::LateUpdate() {
    LevelManager* lm = LevelManager::THIS;
    pw::Text* t = gameObject()->GetComponent<pw::Text>();
    if (!lm || !t) return;
    if (kind == Kind::Unread) {
        static const std::pair<const char*, Kind> names[] = {
            {"BestScore", Kind::BestScore},     {"TargetBlocks", Kind::TargetBlocks},
            {"TargetIngr1", Kind::TargetIngr1}, {"TargetIngr2", Kind::TargetIngr2},
            {"TargetScore", Kind::TargetScore}, {"Level", Kind::Level}};
        kind = Kind::None;
        for (const auto& [name, k] : names)
            if (gameObject()->name == name) kind = k;
    }
    int value = 0;
    switch (kind) {
    case Kind::Unread:
    case Kind::None: return;
    // The level in play, not the one the scene was set up with: a panel opened on level 7 reads
    // level 7's best.
    case Kind::BestScore: value = world().engine().settings().GetInt(SaveKeys::Score(lm->currentLevel)); break;
    case Kind::TargetBlocks: value = lm->targetBlocks; break;
    case Kind::TargetIngr1: value = lm->ingrCountTarget[0]; break;
    case Kind::TargetIngr2: value = lm->ingrCountTarget[1]; break;
    case Kind::TargetScore: value = lm->star1; break;
    case Kind::Level: value = lm->currentLevel; break;
    }
    if (showing && value == shown) return;
    showing = true;
    shown = value;
    t->text = kind == Kind::BestScore ? "Best score:" + std::to_string(value) : std::to_string(value);
}
