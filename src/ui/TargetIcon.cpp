/*
 * Shows one entry of LevelManager's targetObject list, looked up again by index at each use, so a
 * replaced list is followed. SetTarget binds the index and writes the picture and first count;
 * after that Update refreshes the count and chooses the mark. Count text and mark take turns:
 * SetCheck and SetFailed show the mark and hide the text, and SetContinue does the reverse.
 */
#include "ui/TargetIcon.h"

#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

void TargetIcon::Configure(const nlohmann::json& f, pw::LoadContext&) {
    checkUncheck[0] = pw::Fields::String(f, "check", checkUncheck[0]);
    checkUncheck[1] = pw::Fields::String(f, "cross", checkUncheck[1]);
}

void TargetIcon::Awake() { FindParts(); }

void TargetIcon::FindParts() {
    pw::GameObject* self = gameObject();
    if (pw::GameObject* o = self->Find("Image")) imageRenderer = o->GetComponent<pw::Image>();
    if (pw::GameObject* o = self->Find("Count")) textObj = o->GetComponent<pw::Text>();
    checkObject = self->Find("Mark");
}

// The result points into the controller's vector, so it must not be kept past a change to that
// list.
TargetObject* TargetIcon::target() const {
    LevelManager* lm = LevelManager::THIS;
    if (!lm || goalIndex < 0 || goalIndex >= static_cast<int>(lm->targetObject.size())) return nullptr;
    return &lm->targetObject[static_cast<size_t>(goalIndex)];
}

void TargetIcon::SetTarget(int index) {
    // Covers a call that comes before Awake has found the parts.
    if (!imageRenderer && !textObj) FindParts();
    goalIndex = index;
    const TargetObject* goal = target();
    // Hidden before the goal is tested, so an index without a goal also loses the old mark.
    if (pw::GameObject* mark = checkObject.get()) mark->SetActive(false);
    if (!goal) return;
    if (pw::Image* image = imageRenderer.get()) image->picture = goal->icon;
    scoreGoal = goal->type == Target::SCORE;
    count = goal->targetCount;
    if (pw::Text* text = textObj.get()) text->text = std::to_string(goal->targetCount);
    // Replaces the count and text set just above. Update leaves a score goal's text alone, so the
    // "1" stays.
    if (scoreGoal) {
        // A score goal counts toward the first star and says so with a plain "1".
        if (LevelManager* lm = LevelManager::THIS) count = lm->star1;
        if (pw::Text* text = textObj.get()) text->text = "1";
    }
}

std::string TargetIcon::GetCount() const {
    const TargetObject* goal = target();
    return goal ? std::to_string(goal->GetCount()) : std::string();
}

void TargetIcon::SetCheck() {
    pw::GameObject* mark = checkObject.get();
    // Without a mark to take its place, the count text stays visible.
    if (!mark) return;
    if (auto* image = mark->GetComponent<pw::Image>()) image->picture = checkUncheck[0];
    mark->SetActive(true);
    if (pw::Text* text = textObj.get()) text->gameObject()->SetActive(false);
}

void TargetIcon::SetFailed() {
    pw::GameObject* mark = checkObject.get();
    if (!mark) return;
    if (auto* image = mark->GetComponent<pw::Image>()) image->picture = checkUncheck[1];
    mark->SetActive(true);
    if (pw::Text* text = textObj.get()) text->gameObject()->SetActive(false);
}

void TargetIcon::SetContinue() {
    if (pw::GameObject* mark = checkObject.get()) mark->SetActive(false);
    if (pw::Text* text = textObj.get()) text->gameObject()->SetActive(true);
}

void TargetIcon::Update() {
    const TargetObject* goal = target();
    LevelManager* lm = LevelManager::THIS;
    if (!goal || !lm) return;
    if (!scoreGoal)
        if (pw::Text* text = textObj.get()) text->text = GetCount();
    pw::GameObject* mark = checkObject.get();
    const GameState state = lm->gameStatus();
    // Asked before the game state, so a goal already met keeps its check when the level is lost.
    if (goal->Done()) {
        SetCheck();
    } else if (state == GameState::PreFailed || state == GameState::GameOver) {
        SetFailed();
    } else if (mark && mark->activeSelf()) {
        // Reached when a mark is still up although the goal is open and the level is not lost, for
        // example once the state has left PreFailed.
        SetContinue();
    }
}
