#include "ui/AnimationManager.h"

#include "level/LevelManager.h"
#include "sound/SoundBase.h"
#include "platform/Engine.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace {
AnimationManager::Panel PanelByName(const std::string& name) {
    using P = AnimationManager::Panel;
    static const std::pair<const char*, P> names[] = {
        {"PrePlay", P::PrePlay},           {"MenuPlay", P::MenuPlay},         {"MenuPause", P::MenuPause},
        {"MenuComplete", P::MenuComplete}, {"MenuFailed", P::MenuFailed},     {"PreFailed", P::PreFailed},
        {"Settings", P::Settings},         {"CompleteLabel", P::CompleteLabel}, {"NoMoreMatches", P::NoMoreMatches}};
    for (auto& [n, p] : names)
        if (name == n) return p;
    return P::Other;
}
}  // namespace

void AnimationManager::Configure(const nlohmann::json& f, pw::LoadContext&) {
    PlayOnEnable = pw::Fields::Bool(f, "PlayOnEnable", PlayOnEnable);
    openTime = pw::Fields::Float(f, "openTime", openTime);
    holdTime = pw::Fields::Float(f, "holdTime", holdTime);
}

void AnimationManager::Awake() {
    kind = PanelByName(gameObject()->name);
    // The panel's own play button.
    if (pw::GameObject* play = gameObject()->Find("Image/Play"))
        if (auto* button = play->GetComponent<pw::Button>()) button->onClick.push_back([this] { Play(); });
}

void AnimationManager::Play() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    LevelManager* level = LevelManager::THIS;
    if (kind == Panel::MenuPause) {
        CloseMenu();
        // Only a paused level (or one still pausing) plays on; a level whose clock ran out
        // while the menu was open carries on closing.
        if (level && (level->gameStatus() == GameState::WaitAfterClose || level->gameStatus() == GameState::Playing))
            level->gameStatus(GameState::Playing);
    }
}

void AnimationManager::OnEnable() {
    if (PlayOnEnable && SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->swish);
    if (kind == Panel::MenuComplete) ShowStars(0);
    StopAllCoroutines();
    StartCoroutine(Open());
}

void AnimationManager::OnDisable() {
    world().tweens().Kill(gameObject());
    StopAllCoroutines();
}

pw::Task AnimationManager::Open() {
    pw::GameObject* self = gameObject();
    self->localScale = {0.6f, 0.6f, 1};
    world().tweens().Kill(self);
    // Panels open while the game is paused too, so the pop-in follows real time.
    world().tweens().Start(self, {pw::TweenProperty::LocalScale, {1, 1, 1}, openTime, 0, pw::Ease::OutBack, true, {}});
    co_await WaitUnscaled(openTime + holdTime);
    self->localScale = {1, 1, 1};
    OnFinished();
}

void AnimationManager::OnFinished() {
    LevelManager* level = LevelManager::THIS;
    switch (kind) {
        case Panel::MenuComplete:
            StartCoroutine(StarSequence());
            StartCoroutine(ScoreSequence());
            break;
        case Panel::MenuPause:
            if (level && level->gameStatus() == GameState::Playing) level->gameStatus(GameState::Pause);
            break;
        case Panel::PrePlay:
            CloseMenu();
            if (level) level->gameStatus(GameState::WaitForPopup);
            break;
        default:
            break;
    }
    if (level) level->stopTime = false;
    if (kind == Panel::NoMoreMatches || kind == Panel::CompleteLabel) gameObject()->SetActive(false);
}

void AnimationManager::CloseMenu() {
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->click);
    LevelManager* level = LevelManager::THIS;
    if (level && level->gameStatus() == GameState::Pause) level->gameStatus(GameState::WaitAfterClose);
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->swish);
    gameObject()->SetActive(false);
}

void AnimationManager::ShowStars(int count) {
    for (int i = 1; i <= 3; ++i)
        if (pw::GameObject* star = gameObject()->Find("Image/Star" + std::to_string(i))) star->SetActive(i <= count);
}

pw::Task AnimationManager::ScoreSequence() {
    pw::GameObject* label = gameObject()->Find("Image/Score");
    auto* text = label ? label->GetComponent<pw::Text>() : nullptr;
    if (!text) co_return;
    // The counter runs up in steps of 500, one a frame, and lands on the score itself.
    for (int shown = 0; shown <= LevelManager::Score; shown += 500) {
        text->text = std::to_string(shown);
        co_await NextFrame();
    }
    text->text = std::to_string(LevelManager::Score);
}

pw::Task AnimationManager::StarSequence() {
    int earned = LevelManager::THIS ? LevelManager::THIS->stars : 0;
    for (int i = 1; i <= earned && i <= 3; ++i) {
        ShowStars(i);
        if (SoundBase::Instance) SoundBase::Instance->PlayOneShot(SoundBase::Instance->star[static_cast<size_t>(i - 1)]);
        co_await Wait(0.5);
    }
}
