#pragma once
// The behaviour every pop-up panel carries. What it does is keyed on the panel's own name,
// resolved once when the panel wakes: what to prepare when it opens, what to do when its
// opening animation ends, and how it closes.

#include <string>

#include "platform/GameObject.h"

class AnimationManager : public pw::Component {
public:
    enum class Panel { Other, PrePlay, MenuPlay, MenuPause, MenuComplete, MenuFailed, PreFailed, Settings, CompleteLabel, NoMoreMatches };

    bool PlayOnEnable = true;
    float openTime = 0.35f;   // the pop-in
    float holdTime = 0;       // how long the opening animation rests before it counts as ended

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnFinished();
    void CloseMenu();
    // The panel's play button.
    void Play();
    Panel panel() const { return kind; }

private:
    pw::Task Open();
    // The completion menu's stars appear one by one, as many as were earned.
    pw::Task StarSequence();
    pw::Task ScoreSequence();
    void ShowStars(int count);
    Panel kind = Panel::Other;
};
