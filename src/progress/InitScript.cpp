/*
 * Loads lives, gems and the life clock from the stored settings into static fields on waking, and
 * writes them back as they change. The methods here that alter lives or gems store them at once,
 * boosts and stars go straight to the store without a field, and the clock is written by
 * SaveLifeClock. Frame time comes in through AdvanceLifeClock, which passes on one call per frame
 * to AdvanceRestLife, where lives are granted. Configure has to run before Awake, because a first
 * launch copies CapOfLife and FirstGems into the record.
 */
#include "progress/InitScript.h"

#include <algorithm>
#include <cmath>

#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"
#include "platform/StoredSettings.h"
#include "platform/WallClock.h"
#include "sound/SoundBase.h"

InitScript* InitScript::Instance = nullptr;
int InitScript::Lifes = 0;
int InitScript::Gems = 0;
float InitScript::RestLifeTimer = 0;
std::string InitScript::DateOfExit;

void InitScript::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    CapOfLife = pw::Fields::Int(f, "CapOfLife", CapOfLife);
    TotalTimeForRestLifeHours = pw::Fields::Float(f, "TotalTimeForRestLifeHours", TotalTimeForRestLifeHours);
    TotalTimeForRestLifeMin = pw::Fields::Float(f, "TotalTimeForRestLifeMin", TotalTimeForRestLifeMin);
    TotalTimeForRestLifeSec = pw::Fields::Float(f, "TotalTimeForRestLifeSec", TotalTimeForRestLifeSec);
    FirstGems = pw::Fields::Int(f, "FirstGems", FirstGems);
    losingLifeEveryGame = pw::Fields::Bool(f, "losingLifeEveryGame", losingLifeEveryGame);
    RateURL = pw::Fields::String(f, "RateURL", RateURL);
    const std::string frequency = pw::Fields::String(f, "dailyRewardedFrequencyTime", "Day");
    if (frequency == "Day") dailyRewardedFrequencyTime = RewardedAdsTime::Day;
    else if (frequency == "Hour") dailyRewardedFrequencyTime = RewardedAdsTime::Hour;
    else if (frequency == "Minute") dailyRewardedFrequencyTime = RewardedAdsTime::Minute;
    else ctx.Fail("InitScript: \"" + frequency + "\" is not Day, Hour or Minute");
    // A period of zero or less would grant every life at once, every frame.
    if (RestLifePeriod() <= 1) {
        // The fallback period is 15 * 60 + 60 = 960 seconds. AdvanceRestLife divides by the
        // period, so it must not stay at zero.
        ctx.Fail("InitScript: the life period must be longer than one second");
        TotalTimeForRestLifeHours = 0;
        TotalTimeForRestLifeMin = 15;
        TotalTimeForRestLifeSec = 60;
    }
    if (CapOfLife < 1) {
        ctx.Fail("InitScript: CapOfLife must be at least 1");
        CapOfLife = 5;
    }
}

pw::StoredSettings& InitScript::store() const { return world().engine().settings(); }

void InitScript::Awake() {
    instance.Claim(this);
    pw::StoredSettings& s = store();
    RestLifeTimer = s.GetFloat(SaveKeys::RestLifeTimer, 0);
    DateOfExit = s.GetString(SaveKeys::DateOfExit, "");
    pw::Log::Info("DateOfExit: " + DateOfExit);
    Gems = s.GetInt(SaveKeys::Gems, 0);
    Lifes = s.GetInt(SaveKeys::Lifes, 0);
    // A missing flag reads as 0 and means a first launch: the values just read give way to the
    // starting ones. The flag goes into the same batch, so later launches keep what is stored.
    if (s.GetInt(SaveKeys::Lauched, 0) == 0) {
        Lifes = CapOfLife;
        Gems = FirstGems;
        pw::StoredSettings::Batch first;
        first.SetInt(SaveKeys::Lifes, Lifes)
            .SetInt(SaveKeys::Gems, Gems)
            .SetInt(SaveKeys::Music, 1)
            .SetInt(SaveKeys::Sound, 1)
            .SetInt(SaveKeys::Lauched, 1);
        // One transaction: a launch killed half-way starts as a first launch again.
        s.Write(std::move(first));
        s.Save();
    }

    pw::GameObject* canvas = world().FindPath("CanvasGlobal");
    if (canvas && !world().engine().resources().File("Prefabs/Rate.json").empty()) {
        if (pw::GameObject* rate = world().Instantiate("Prefabs/Rate", canvas)) {
            rate->localPosition = {0, 0, 0};
            rate->localScale = {1, 1, 1};
            rate->SetActive(false);
        }
    }
    // The music and sound switches are applied only now, after a first launch has stored both as
    // 1.
    if (MusicBase::Instance) MusicBase::Instance->ApplySwitch();
    if (SoundBase::Instance) SoundBase::Instance->ApplySwitch();
    // Every global pop-up starts closed.
    if (canvas)
        for (const auto& child : canvas->children()) child->SetActive(false);

    // The callback captures this object, so the subscription must not outlive it; OnDestroy
    // cancels it. The flag is read at each win, not when subscribing.
    winListener = LevelManager::OnWin.Add([this] {
        if (!losingLifeEveryGame) AddLife(1);
    });
}

void InitScript::OnDisable() { SaveLifeClock(true); }

void InitScript::OnDestroy() {
    SaveLifeClock(true);
    winListener.Cancel();
    instance.Release();
}

float InitScript::RestLifePeriod() const {
    return TotalTimeForRestLifeHours * 3600 + TotalTimeForRestLifeMin * 60 + TotalTimeForRestLifeSec;
}

void InitScript::StoreLifes() {
    store().SetInt(SaveKeys::Lifes, Lifes);
}

void InitScript::StoreGems() {
    store().SetInt(SaveKeys::Gems, Gems);
}

// Awake loads the stored count without capping it, so 7 stored lives under a cap of 5 become 5
// here, and the corrected count is stored.
int InitScript::GetLife() {
    if (Lifes > CapOfLife) {
        Lifes = CapOfLife;
        StoreLifes();
    }
    return Lifes;
}

void InitScript::AddLife(int count) {
    Lifes = std::min(Lifes + count, CapOfLife);
    StoreLifes();
}

// Spending 3 with 2 held leaves 0. With none held, nothing is written.
void InitScript::SpendLife(int count) {
    if (Lifes < 1) return;
    Lifes = std::max(0, Lifes - count);
    StoreLifes();
}

void InitScript::RestoreLifes() {
    Lifes = CapOfLife;
    StoreLifes();
}

void InitScript::AddGems(int count) {
    Gems += count;
    StoreGems();
}

void InitScript::SetGems(int count) {
    Gems = count;
    StoreGems();
}

// Both checks come before the sound and the deduction, so a refusal leaves no trace but the log
// line. A price equal to the balance is accepted and leaves 0.
bool InitScript::SpendGems(int count) {
    if (count < 0 || count > Gems) {
        pw::Log::Warning("refused to spend " + std::to_string(count) + " gems with " + std::to_string(Gems) + " held");
        return false;
    }
    if (SoundBase::Instance) SoundBase::Instance->PlayOneShot("cash");
    Gems -= count;
    StoreGems();
    return true;
}

int InitScript::BoostCount(BoostType boostType) const {
    return store().GetInt(SaveKeys::BoostCount(boostType), 0);
}

void InitScript::BuyBoost(BoostType boostType, int, int count) {
    // Both numbers are floored at 0 before adding: a stored -2 and a pack of 3 give 3, and a
    // negative pack adds nothing.
    store().SetInt(SaveKeys::BoostCount(boostType), std::max(0, BoostCount(boostType)) + std::max(0, count));
}

void InitScript::SpendBoost(BoostType boostType) {
    store().SetInt(SaveKeys::BoostCount(boostType), std::max(0, BoostCount(boostType) - 1));
}

std::string InitScript::GetLevelKey(int number) { return SaveKeys::StarsCount(number); }

void InitScript::SaveLevelStarsCount(int level, int starsCount) {
    pw::Log::Info("Stars count " + std::to_string(starsCount) + " of level " + std::to_string(level) + " saved.");
    store().SetInt(GetLevelKey(level), starsCount);
}

void InitScript::SaveLifeClock(bool alwaysTimer) {
    pw::StoredSettings::Batch batch;
    // Without alwaysTimer, a clock at 0 or less is not written, and the value already in the store
    // stays.
    if (alwaysTimer || RestLifeTimer > 0) batch.SetFloat(SaveKeys::RestLifeTimer, RestLifeTimer);
    // The time of leaving is the moment up to which the clock has counted: now while a
    // counter runs it, else when the last one stopped, so the time spent since (in a
    // level, say) still counts when a counter next catches up.
    if (LifeClockRunning() || DateOfExit.empty()) DateOfExit = pw::LocalDateTimeText(world().engine().clock().wall.Now());
    // Lives and the time of leaving go out in one batch, so the store does not pair a new life
    // count with an old time that would grant the same lives again.
    batch.SetInt(SaveKeys::Lifes, Lifes).SetString(SaveKeys::DateOfExit, DateOfExit);
    store().Write(std::move(batch));
    store().Save();
}

bool InitScript::LifeClockRunning() const {
    // The one-frame allowance covers a caller that asks before any counter has updated this frame.
    // A clock last moved in frame 41 still runs in frame 42 and has stopped by 43.
    return clockTicked && clockFrame + 1 >= world().engine().clock().frameCount;
}

bool InitScript::AdvanceLifeClock(double seconds) {
    const uint64_t frame = world().engine().clock().frameCount;
    // clockTicked tells a clock that has never moved from one that moved in frame 0, since
    // clockFrame starts at 0.
    if (clockTicked && clockFrame == frame) return false;
    clockTicked = true;
    clockFrame = frame;
    AdvanceRestLife(seconds);
    return true;
}

// For example, with a period of 960, 100 seconds left, 1 life of 5 and 2000 seconds to add, left
// becomes -1900. Then due is floor(1901 / 960) + 1 = 2, two lives are added, and left ends at
// -1900 + 1920 = 20.
void InitScript::AdvanceRestLife(double seconds) {
    const double period = RestLifePeriod();
    // Zero or less means no countdown is under way, so a full period starts before the time is
    // taken off.
    double left = RestLifeTimer <= 0 ? period : RestLifeTimer;
    left -= std::max(0.0, seconds);
    // A life is due once a second or less is left; every full period past that is one more,
    // and what the last one leaves over stays on the clock.
    if (left <= 1 && Lifes < CapOfLife) {
        const double due = std::floor((1 - left) / period) + 1;
        const int missing = CapOfLife - Lifes;
        // The comparison is made in double, so the cast to int below only sees a number smaller
        // than the missing lives, however long the absence was.
        if (due >= missing) {
            RestoreLifes();
            // At the cap the remainder is dropped; the next call starts a full period.
            left = 0;
        } else {
            AddLife(static_cast<int>(due));
            left += due * period;
        }
    }
    RestLifeTimer = static_cast<float>(left);
}
