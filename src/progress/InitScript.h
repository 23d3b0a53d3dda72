#pragma once
// The player record: lives, gems, the life clock and the boosts held, mirrored from the
// stored settings. Every scene that needs it holds one InitScript; each re-reads the store
// when it wakes and writes the life clock back when it goes, and the newest is `Instance`.
// The static fields outlive scenes, as the record does.
//
// Callers (menus, shops, the map): go through `InitScript::Instance` (null in a scene
// without one). Every change is stored and flushed at once. The gems a purchase costs are
// taken by `SpendGems`, which refuses a price the balance cannot pay, so check its answer.

#include <cstdint>
#include <string>

#include "core/BoostType.h"
#include "level/GameEvent.h"
#include "platform/GameObject.h"
#include "platform/InstanceSlot.h"

namespace pw {
class StoredSettings;
}

// How often the rewarded video may be offered (the period checks of DateTimeManager).
enum class RewardedAdsTime { Day = 0, Hour = 1, Minute = 2 };

class InitScript : public pw::Component {
public:
    static InitScript* Instance;
    static int Lifes;
    static int Gems;
    static float RestLifeTimer;      // seconds to the next life; 0 or less: the clock is not running
    static std::string DateOfExit;   // when the player last left play, as stored text

    int CapOfLife = 5;
    float TotalTimeForRestLifeHours = 0;
    float TotalTimeForRestLifeMin = 15;
    float TotalTimeForRestLifeSec = 60;
    int FirstGems = 20;
    bool losingLifeEveryGame = false;  // false: a won level gives its life back
    std::string RateURL;
    RewardedAdsTime dailyRewardedFrequencyTime = RewardedAdsTime::Day;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    static int lifes() { return Lifes; }
    static void lifes(int value) { Lifes = value; }

    // One life's regeneration, in seconds (hours, minutes and seconds together).
    float RestLifePeriod() const;

    // Lives over the cap are cut back (and stored) when asked for.
    int GetLife();
    void AddLife(int count);      // up to the cap
    void SpendLife(int count);    // only with at least one life
    void RestoreLifes();          // to the cap
    void AddGems(int count);
    void SetGems(int count);
    // Pays `count` gems with the cash sound. A price the balance cannot pay (or a negative
    // one) is refused: nothing is taken, nothing sounds, and the answer is false.
    bool SpendGems(int count);
    // A bought pack adds its `count` to the boosts of that kind held (the gems are the
    // shop's to take).
    void BuyBoost(BoostType boostType, int price, int count);
    // One boost of the kind used up; a count already at 0 stays 0.
    void SpendBoost(BoostType boostType);
    int BoostCount(BoostType boostType) const;

    static std::string GetLevelKey(int number);
    void SaveLevelStarsCount(int level, int starsCount);

    // Stores the life clock, the lives and now as the time of leaving (the app going to the
    // background or quitting, the scene ending).
    void SaveLifeClock(bool alwaysTimer);

    // The life clock advances once a frame however many counters show it; the counters
    // call this and the first one in a frame moves it. False when another counter already
    // moved it this frame.
    bool AdvanceLifeClock(double seconds);
    // Whether the clock moved in this frame or the one before (a counter is running it).
    bool LifeClockRunning() const;
    // Moves the life clock on by `seconds`: a life for each full period, up to the cap, the
    // rest of the last period kept on the clock. With full lives the clock only cycles.
    void AdvanceRestLife(double seconds);

private:
    pw::StoredSettings& store() const;
    void StoreLifes();
    void StoreGems();
    pw::InstanceSlot<InitScript> instance{Instance};
    GameEvent::Subscription winListener;
    uint64_t clockFrame = 0;    // the frame the life clock last advanced in
    bool clockTicked = false;
};
