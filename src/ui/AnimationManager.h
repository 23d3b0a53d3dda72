#pragma once
// The behaviour every pop-up panel carries. What it does is keyed on the panel's own name,
// resolved once when the panel wakes: what to prepare when it opens, what to do when its
// opening animation ends, what its buttons do, and how it closes. The scene data binds each
// button to one of the operations below by name ("buttons": {"Image/Next": "Next"}).

#include <string>
#include <utility>
#include <vector>

#include "platform/GameObject.h"

namespace pw {
class Text;
}

class AnimationManager : public pw::Component {
public:
    enum class Panel {
        Other, PrePlay, MenuPlay, MenuPause, MenuComplete, MenuFailed, PreFailed, Settings, BoostInfo, Tutorial,
        GemsShop, LiveShop, BoostShop, Reward, MenuGameOver, MenuPreGameOver, CompleteLabel, NoMoreMatches, GratzWord
    };
    // What a button of a panel can be bound to.
    enum class Operation {
        CloseMenu, Play, Next, Again, Home, BackToMap, PlayTutorial, Info, ShowInfo, SoundOff, MusicOff, GoRate,
        GoOnFailed, GiveUp, WaitForGiveUp, BuyFailed, BuyGems, PlaySoundButton, SwishSound, Close
    };

    bool PlayOnEnable = true;
    float openTime = 0.35f;   // the pop-in
    float holdTime = 0;       // how long the opening animation rests before it counts as ended
    float countdown = 5;      // the continue offer's time to decide
    pw::Ref<pw::Text> scoreValue;  // the completion menu's score

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void OnFinished();
    void CloseMenu();
    void Play();
    void Next();
    void Again();
    void Home();
    void BackToMap();
    void PlayTutorial();
    void Info();
    void ShowInfo();
    void SoundOff(pw::GameObject* mark);
    void MusicOff(pw::GameObject* mark);
    void GoRate();
    void GoOnFailed();
    void GiveUp();
    void WaitForGiveUp();
    void BuyFailed(pw::GameObject* button);
    void BuyGems();
    void TargetCheck(bool check, int n);
    void PlaySoundButton();
    void SwishSound();
    pw::Task Close();

    Panel panel() const { return kind; }
    // Whether the continue offer's countdown is running (it stands still while the player
    // looks at the price).
    bool countdownRunning() const { return countdownSpeed > 0; }

private:
    void Invoke(Operation op, pw::GameObject* button);
    void OpenGlobal(const char* name);
    // Whether no other pop-up is open over this one.
    bool Topmost() const;
    pw::Task Open();
    pw::Task Countdown();
    // The completion menu's stars appear one by one, as many as were earned.
    pw::Task StarSequence();
    pw::Task ScoreSequence();
    void ShowStars(int count);
    void ShowSwitchMarks();
    // Leaving a level shows the map with the play menu of the level chosen over it; a scene
    // without a map opens that menu over the level screen.
    void GoToMap();

    Panel kind = Panel::Other;
    std::vector<std::pair<std::string, Operation>> bindings;
    float countdownSpeed = 1;  // 0 freezes the continue offer's countdown
    double countdownLeft = 0;
};
