#include "progress/LIFESAddCounter.h"

#include <cmath>
#include <cstdio>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/WallClock.h"
#include "platform/Widgets.h"
#include "progress/InitScript.h"

void LIFESAddCounter::Start() {
    text = gameObject()->GetComponent<pw::Text>();
    if (InitScript* init = InitScript::Instance) TotalTimeForRestLife = init->RestLifePeriod();
}

void LIFESAddCounter::OnEnable() { startTimer = false; }

void LIFESAddCounter::OnDisable() {
    // The moment the clock stops running is where the next catch-up starts counting. While
    // another counter goes on running it, that one moves this moment on when it stops.
    if (startTimer && InitScript::Instance)
        InitScript::DateOfExit = pw::LocalDateTimeText(world().engine().clock().wall.Now());
    startTimer = false;
}

bool LIFESAddCounter::CatchUp() {
    InitScript* init = InitScript::Instance;
    const double now = world().engine().clock().wall.Now();
    std::optional<double> left = pw::ParseLocalDateTimeText(InitScript::DateOfExit);
    if (!left) {
        if (!InitScript::DateOfExit.empty())
            pw::Log::Warning("the stored time of leaving \"" + InitScript::DateOfExit + "\" is not a date; counting from now");
        left = now;
    }
    // A device clock set back since then counts as no time away: it grants and takes nothing.
    const double away = std::max(0.0, now - *left);
    InitScript::DateOfExit = pw::LocalDateTimeText(now);
    init->AdvanceRestLife(away);
    return true;
}

void LIFESAddCounter::Update() {
    InitScript* init = InitScript::Instance;
    if (!init) return;
    if (!startTimer) {
        // A clock another counter is running has already counted the time away.
        if (init->LifeClockRunning()) startTimer = true;
        else startTimer = CatchUp();
    }
    if (startTimer) init->AdvanceLifeClock(world().engine().clock().unscaledDeltaTime);

    if (!text) return;
    const bool full = InitScript::Lifes >= init->CapOfLife;
    std::string shown = full ? "   Full" : TimeText(InitScript::RestLifeTimer, init->TotalTimeForRestLifeHours > 0);
    if (shown != shownText) {
        shownText = shown;
        text->text = std::move(shown);
    }
}

std::string LIFESAddCounter::TimeText(float secondsLeft, bool withHours) {
    const double t = std::max(0.0f, secondsLeft);
    char buf[32];
    if (withHours) {
        const long long hours = static_cast<long long>(std::floor(t / 3600));
        const long long minutes = static_cast<long long>(std::floor((t - 3600.0 * hours) / 60));
        const long long seconds = static_cast<long long>(std::floor(t - 3600.0 * hours - 60.0 * minutes));
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", hours, minutes, seconds);
    } else {
        const long long minutes = static_cast<long long>(std::floor(t / 60));
        const long long seconds = static_cast<long long>(std::floor(t - 60.0 * minutes));
        std::snprintf(buf, sizeof buf, "%02lld:%02lld", minutes, seconds);
    }
    return buf;
}
