/*
 * Turns a fraction of the third star's score into the slider's width, and places and lights the
 * star marks along the bar. Each change of the fill goes through UpdateDisplay, which also redraws
 * the slider. PrepareStars reads the thresholds from LevelManager::THIS, so InitBar places the
 * marks only once a level's thresholds are loaded.
 */
#include "level/ProgressBarScript.h"

#include <algorithm>
#include <string>

#include "level/LevelManager.h"
#include "platform/Prefab.h"

ProgressBarScript* ProgressBarScript::Instance = nullptr;

void ProgressBarScript::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    if (f.contains("slider") && f["slider"].is_string())
        ctx.Reference(f["slider"].get<std::string>(), [this](pw::GameObject* o) { slider = pw::ObjectRef(o); });
    if (!f.contains("stars")) return;
    if (!f["stars"].is_array()) {
        ctx.Fail("ProgressBarScript: stars is not a list of paths");
        return;
    }
    for (const auto& p : f["stars"]) {
        if (!p.is_string()) {
            ctx.Fail("ProgressBarScript: an entry of stars is not a path");
            continue;
        }
        stars.emplace_back();
        const size_t i = stars.size() - 1;
        // Captures the index, not the element's address, because adding the next entry can move
        // the vector's storage.
        ctx.Reference(p.get<std::string>(), [this, i](pw::GameObject* o) { stars[i] = pw::ObjectRef(o); });
    }
}

void ProgressBarScript::OnEnable() {
    instance.Claim(this);
    maxWidth = 1;
}

void ProgressBarScript::OnDisable() { instance.Release(); }

void ProgressBarScript::InitBar() {
    UpdateDisplay(0);
    PrepareStars();
}

void ProgressBarScript::UpdateDisplay(float x) {
    // A value above 1 stops at maxWidth; a negative one stays in fill but is drawn as an empty
    // bar.
    fill = std::min(maxWidth * x, maxWidth);
    pw::GameObject* s = slider.get();
    if (!s) return;
    // The scene's width is read before the size is overwritten below; reading it on each call
    // would shrink the bar further and further.
    if (sliderWidth < 0) sliderWidth = s->rect.size.x;
    // Held by its left end, so it grows to the right.
    s->rect.anchor.x = 0;
    s->rect.size.x = sliderWidth * std::max(fill, 0.0f);
    s->rect.anchoredPosition.x = s->rect.size.x / 2;
}

void ProgressBarScript::AddValue(float x) { UpdateDisplay(fill * 100 / maxWidth / 100 + x); }

bool ProgressBarScript::IsFull() {
    if (fill < maxWidth) return false;
    ResetBar();
    return true;
}

void ProgressBarScript::ResetBar() { UpdateDisplay(0); }

void ProgressBarScript::PrepareStars() {
    const LevelManager* lm = LevelManager::THIS;
    if (!lm || lm->star3 <= 0) return;
    const float w = gameObject()->rect.size.x;
    const int marks[2] = {lm->star1, lm->star2};
    for (size_t i = 0; i < stars.size() && i < 2; ++i)
        if (pw::GameObject* star = stars[i].get()) {
            // Whole percent steps, as the marks were always placed.
            const int percent = marks[i] * 100 / lm->star3;
            // With star1 at 500 and star3 at 2000 the mark stands at 25 percent; on a bar 400
            // wide, x is 100 - 200 = -100.
            star->rect.anchoredPosition.x = w * static_cast<float>(percent) / 100 - w / 2;
        }
    for (size_t i = 0; i < stars.size() && i < 3; ++i)
        if (pw::GameObject* star = stars[i].get(); star && star->ChildCount() > 0) star->Child(0)->SetActive(false);
}

void ProgressBarScript::ShowEarned(int count) {
    for (size_t i = 0; i < stars.size() && static_cast<int>(i) < count; ++i)
        if (pw::GameObject* star = stars[i].get(); star && star->ChildCount() > 0) star->Child(0)->SetActive(true);
}
