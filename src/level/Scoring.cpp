// The level score: the points the board reports, the two multipliers on them, and the stars
// they earn.
#include <algorithm>
#include <string>
#include <vector>

#include "level/LevelManager.h"
#include "level/ProgressBarScript.h"
#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "sound/SoundBase.h"

namespace {
// Seconds of a still board before the board multiplier falls back to 1.
constexpr float kComboWindow = 3;
// How long a score pop-up stays up.
constexpr float kPopupLife = 0.3f;

std::vector<pw::Color> ColourList(const nlohmann::json& f, const char* key, pw::LoadContext& ctx) {
    std::vector<pw::Color> colours;
    if (!f.contains(key)) return colours;
    if (!f[key].is_array()) {
        ctx.Fail(std::string("LevelManager: ") + key + " is not a list of colours");
        return colours;
    }
    for (const auto& entry : f[key]) {
        if (!entry.is_string()) {
            ctx.Fail(std::string("LevelManager: an entry of ") + key + " is not a colour");
            continue;
        }
        colours.push_back(pw::Fields::Colour(nlohmann::json{{"c", entry}}, "c", pw::Color{}));
    }
    return colours;
}

void PathList(const nlohmann::json& f, const char* key, std::vector<pw::ObjectRef>& into, pw::LoadContext& ctx) {
    if (!f.contains(key)) return;
    if (!f[key].is_array()) {
        ctx.Fail(std::string("LevelManager: ") + key + " is not a list of paths");
        return;
    }
    for (const auto& p : f[key]) {
        if (!p.is_string()) {
            ctx.Fail(std::string("LevelManager: an entry of ") + key + " is not a path");
            continue;
        }
        into.emplace_back();
        const size_t i = into.size() - 1;
        ctx.Reference(p.get<std::string>(), [&into, i](pw::GameObject* o) { into[i] = pw::ObjectRef(o); });
    }
}
}  // namespace

void LevelManager::ConfigureScoring(const nlohmann::json& f, pw::LoadContext& ctx) {
    myscore = pw::Fields::Int(f, "myscore", myscore);
    showPopupScores = pw::Fields::Bool(f, "showPopupScores", showPopupScores);
    popupScore = pw::Fields::String(f, "popupScore", popupScore);
    scoresColors = ColourList(f, "scoresColors", ctx);
    scoresColorsOutline = ColourList(f, "scoresColorsOutline", ctx);
    PathList(f, "scoreImg", scoreImg, ctx);
    PathList(f, "gratzWords", gratzWords, ctx);
    if (f.contains("numberTarget") && f["numberTarget"].is_string())
        ctx.Reference(f["numberTarget"].get<std::string>(), [this](pw::GameObject* o) { numberTarget = o->GetComponent<pw::Text>(); });
}

void LevelManager::PopupScore(int value, pw::Vec3 pos, int color) {
    value = value * myProduct * (myscore != 0 ? myscore : 1);
    Score += value;
    for (TargetObject& t : targetObject)
        if (t.type == Target::SCORE) {
            t.countCollected = Score;
            break;
        }
    ShowProduct();
    UpdateBar();
    CheckStars();
    // Until a solid box's picture flies to the multiplier display and opens the window there,
    // it opens with the first points the raised multiplier earns, so a raised multiplier
    // always falls back once the board is still.
    if (myProduct > 1 && !iscombo) StartComboWindow();
    if (showPopupScores) ShowScorePopup(value, pos, color);
}

void LevelManager::ShowScorePopup(int value, pw::Vec3 pos, int color) {
    pw::World& w = world();
    pw::GameObject* canvas = w.FindPath("CanvasScore");
    if (!canvas) return;
    pw::GameObject* popup = w.Instantiate(popupScore, canvas);
    if (!popup) return;  // the loader has said why
    pw::Text* text = popup->GetComponentInChildren<pw::Text>();
    if (text) text->text = std::to_string(value);
    // Points from no piece (a block layer) come as colour 0; a colour past the table keeps
    // the template's colours.
    if (color <= static_cast<int>(scoresColors.size()) - 1) {
        const size_t i = static_cast<size_t>(std::max(color, 0));
        if (text) text->color = scoresColors[i];
        if (auto* glow = popup->GetComponent<pw::Image>(); glow && i < scoresColorsOutline.size())
            glow->color = scoresColorsOutline[i];
    }
    // The canvas is laid out in its own units from the screen's centre, y up.
    pw::Engine& engine = w.engine();
    const pw::Vec2 screen = engine.ScreenSize();
    const pw::Vec2 px = engine.WorldToScreen(pos);
    const float unit = pw::UILayout::Scale(screen);
    popup->rect.anchor = {0.5f, 0.5f};
    popup->rect.anchoredPosition = {(px.x - screen.x / 2) / unit, (screen.y / 2 - px.y) / unit};
    popup->localScale = {1 / 1.5f, 1 / 1.5f, 1};
    w.Destroy(popup, kPopupLife);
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
    productShown = 1;
    if (pw::Text* t = numberTarget.get()) t->text = "X1";
}

void LevelManager::PopMultiplierBadge(int product) {
    if (product < 2 || static_cast<size_t>(product - 1) > scoreImg.size()) return;
    pw::GameObject* badge = scoreImg[static_cast<size_t>(product - 2)].get();
    if (!badge) return;
    pw::Tweens& tweens = world().tweens();
    for (const pw::ObjectRef& b : scoreImg) tweens.Kill(b.get());
    LevelManager* owner = this;
    tweens.Start(badge, {pw::TweenProperty::LocalScale, {1, 1, 1}, 0.5f, 0, pw::Ease::OutBack, false, [owner] {
                             if (LevelManager::THIS != owner) return;
                             for (const pw::ObjectRef& b : owner->scoreImg)
                                 owner->world().tweens().Start(
                                     b.get(), {pw::TweenProperty::LocalScale, {0, 0, 1}, 0.3f, 0, pw::Ease::InBack, false, {}});
                         }});
}

void LevelManager::ShowProduct() {
    if (myProduct == productShown) return;
    // A box no goal counts sends no picture to the display, so the display takes the raised
    // multiplier at once, with its badge and sound, instead of reading X1 while points are
    // multiplied.
    if (myProduct > productShown) {
        if (SoundBase::Instance) SoundBase::Instance->PlayOneShot("combo");
        PopMultiplierBadge(myProduct);
    }
    productShown = myProduct;
    if (pw::Text* t = numberTarget.get()) t->text = "X" + std::to_string(myProduct);
}

void LevelManager::CascadeEnded(int matchedSteps) {
    if (matchedSteps <= 2 || GameStatus != GameState::Playing || gratzWords.empty()) return;
    const int n = static_cast<int>(gratzWords.size());
    const int b = world().engine().random().Range(0, n);
    if (pw::GameObject* word = gratzWords[static_cast<size_t>(b)].get()) word->SetActive(true);
    if (SoundBase::Instance && static_cast<size_t>(b) < SoundBase::Instance->voices.size())
        SoundBase::Instance->PlayOneShot(SoundBase::Instance->voices[static_cast<size_t>(b)]);
}

void LevelManager::UpdateBar() {
    ProgressBarScript* bar = ProgressBarScript::Instance;
    if (!bar) return;
    // The level text refuses thresholds of 0, so neither division is by zero.
    const float s1 = static_cast<float>(star1), s3 = static_cast<float>(star3);
    bar->UpdateDisplay(static_cast<float>(Score) * 100 / ((s1 / (s1 * 100 / s3)) * 100) / 100);
}

void LevelManager::CheckStars() {
    const int before = stars;
    if (Score >= star1 && stars <= 0) stars = 1;
    if (Score >= star2 && stars <= 1) stars = 2;
    if (Score >= star3 && stars <= 2) stars = 3;
    if (ProgressBarScript::Instance) ProgressBarScript::Instance->ShowEarned(stars);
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
