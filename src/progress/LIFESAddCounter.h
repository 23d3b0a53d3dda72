#pragma once
// The life clock on a text label: on being shown it catches up with the time the player was
// away, then runs with the frames, and shows the time to the next life ("16:00", "01:02:05")
// or "   Full". It needs the scene's InitScript; several counters may show at once and the
// clock still runs at one second a second.

#include <string>

#include "platform/GameObject.h"

namespace pw {
class Text;
}

class LIFESAddCounter : public pw::Component {
public:
    float TotalTimeForRestLife = 900;
    bool startTimer = false;  // caught up; now advancing with the frames

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The label for `secondsLeft` to the next life; with an hours part when the period has one.
    static std::string TimeText(float secondsLeft, bool withHours);

private:
    // Counts the time since the clock last ran (never less than none). Answers whether the
    // clock is now running.
    bool CatchUp();
    pw::Text* text = nullptr;
    std::string shownText;
};
