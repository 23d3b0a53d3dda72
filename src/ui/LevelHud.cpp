#include "ui/LevelHud.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/StoredSettings.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {
// The clock reads red from half a minute left, and its hurry sound repeats no sooner than this.
constexpr int kHurrySeconds = 30;
constexpr float kHurrySoundGap = 30;
const pw::Color kHurry{0.84705883f, 0, 0, 1};
const pw::Color kNormal{1, 1, 1, 1};
}  // namespace

void Counter_::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (!f.contains("targetDiscriptions")) return;
    if (!f["targetDiscriptions"].is_array()) {
        ctx.Fail("Counter_: targetDiscriptions is not a list of texts");
        return;
    }
    for (const auto& entry : f["targetDiscriptions"]) {
        if (!entry.is_string()) {
            ctx.Fail("Counter_: an entry of targetDiscriptions is not a text");
            continue;
        }
        targetDiscriptions.push_back(entry.get<std::string>());
    }
}

void Counter_::OnEnable() {
    // A counter enabled again (a panel reopened on another level) shows that level's values.
    lastTime = 0;
    alert = false;
    soundPlayed = false;
    showing = false;
    storedRead = false;
}

int Counter_::StoredInt(const pw::StoredSettings& store, std::string_view key) {
    const uint64_t changes = store.changes();
    if (!storedRead || changes != storedChanges) {
        storedValue = store.GetInt(key);
        storedChanges = changes;
        storedRead = true;
    }
    return storedValue;
}

void Counter_::Read() {
    static const std::pair<const char*, Kind> names[] = {
        {"Score", Kind::Score},           {"BestScore", Kind::BestScore},     {"Limit", Kind::Limit},
        {"TargetBlocks", Kind::TargetBlocks}, {"TargetIngr1", Kind::TargetIngr1}, {"TargetIngr2", Kind::TargetIngr2},
        {"Lifes", Kind::Lifes},           {"Gems", Kind::Gems},               {"TargetScore", Kind::TargetScore},
        {"Level", Kind::Level},           {"TargetDescription1", Kind::TargetDescription1}};
    kind = Kind::None;
    for (const auto& [name, k] : names)
        if (gameObject()->name == name) kind = k;
    txt = gameObject()->GetComponent<pw::Text>();
    if (kind == Kind::None) pw::Log::Warning("Counter_ on \"" + gameObject()->name + "\": no heads-up value has that name");
}

std::string Counter_::Describe(int star1, int target) const {
    // The texts come as score, blocks, ingredient, collect; the goal kinds count score,
    // collect, ingredient, blocks.
    static const size_t entryOf[] = {0, 3, 2, 1};
    if (target < 0 || target > 3) return {};
    const size_t entry = entryOf[target];
    if (entry >= targetDiscriptions.size()) return {};
    std::string text = targetDiscriptions[entry];
    if (entry != 0) return text;
    const std::string value = std::to_string(star1);
    for (size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at + value.size()))
        text.replace(at, 2, value);
    return text;
}

void Counter_::UpdateLimit(pw::Text& t) {
    LevelManager& lm = *LevelManager::THIS;
    const bool time = lm.limitType == LIMIT::TIME;
    // The clock's four digits are drawn smaller than a move count's one or two.
    const float scale = time ? 0.68f : 1.0f;
    gameObject()->localScale = {scale, scale, 1};
    if (time) {
        if (lm.Limit <= kHurrySeconds && lm.gameStatus() == GameState::Playing) {
            t.color = kHurry;
            alert = true;
            const float now = static_cast<float>(world().engine().clock().time);
            // The first alert of a play always sounds, however soon after the scene started.
            if (!soundPlayed || now - lastTime >= kHurrySoundGap) {
                if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->timeOut);
                lastTime = now;
                soundPlayed = true;
            }
        } else {
            t.color = kNormal;
            alert = false;
        }
    } else if (lm.Limit >= 6) {
        // At five moves or fewer the count keeps whatever colour it had.
        t.color = kNormal;
        alert = false;
    }
    if (showing && lm.Limit == shown && static_cast<int>(time) == shownAux) return;
    showing = true;
    shown = lm.Limit;
    shownAux = static_cast<int>(time);
    if (time) {
        // Seconds, never minutes: the clock of a 64-second level reads 00:64, as the levels
        // were tuned to read it.
        char buf[16];
        std::snprintf(buf, sizeof buf, "00:%02d", std::max(0, shown));
        t.text = buf;
    } else {
        t.text = std::to_string(shown);
    }
}

void Counter_::LateUpdate() {
    LevelManager* lm = LevelManager::THIS;
    if (kind == Kind::Unread) Read();
    pw::Text* t = txt;
    // The player's lives and gems read the store alone, so the start screen shows them too.
    const bool playerValue = kind == Kind::Lifes || kind == Kind::Gems;
    if ((!lm && !playerValue) || !t || kind == Kind::None) return;
    if (kind == Kind::Limit) {
        UpdateLimit(*t);
        return;
    }
    const pw::StoredSettings& store = world().engine().settings();
    int value = 0, aux = 0;
    switch (kind) {
    case Kind::Unread:
    case Kind::None:
    case Kind::Limit: return;
    case Kind::Score: value = LevelManager::Score; break;
    case Kind::BestScore:
        // The level in play, not the one the scene was set up with: a panel opened on level 7
        // reads level 7's best.
        if (bestScoreLevel != lm->currentLevel) {
            bestScoreLevel = lm->currentLevel;
            bestScoreKey = SaveKeys::Score(bestScoreLevel);
            storedRead = false;
        }
        value = StoredInt(store, bestScoreKey);
        break;
    case Kind::TargetBlocks: value = lm->targetBlocks; break;
    case Kind::TargetIngr1: value = lm->ingrCountTarget[0]; break;
    case Kind::TargetIngr2: value = lm->ingrCountTarget[1]; break;
    case Kind::Lifes: value = StoredInt(store, SaveKeys::Lifes); break;
    case Kind::Gems: value = StoredInt(store, SaveKeys::Gems); break;
    case Kind::TargetScore: value = lm->star1; break;
    case Kind::Level: value = lm->currentLevel; break;
    case Kind::TargetDescription1:
        value = lm->star1;
        aux = static_cast<int>(lm->target);
        break;
    }
    if (showing && value == shown && aux == shownAux) return;
    showing = true;
    shown = value;
    shownAux = aux;
    if (kind == Kind::BestScore) t->text = "Best score:" + std::to_string(value);
    else if (kind == Kind::TargetDescription1) t->text = Describe(value, aux);
    else t->text = std::to_string(value);
}
