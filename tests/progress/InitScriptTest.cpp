// The player record on the real store: what the first launch hands out, and the bounds every
// change of lives, gems and boosts keeps.

#include <gtest/gtest.h>

#include <algorithm>

#include "PlayerScene.h"
#include "../platform/TempFolder.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "platform/Devices.h"

namespace {

// Each test starts a PlayerScene, which opens the settings store and starts level 1, then changes
// the player record through InitScript and compares the static fields with what the store holds.
// An empty folder name gives a store in memory, while a real folder lets one scene read what an
// earlier one left. The lives and gems are static and outlive a single table row, so the table
// tests put their starting values in place before acting.
constexpr double kNow = 1798000000;  // a winter day in 2026

TEST(InitScriptTest, TheFirstLaunchHandsOutLivesGemsAndSoundOnlyOnce) {
    pw::test::TempFolder folder;
    {
        // The inner block destroys the first scene before the second opens the same folder, so the
        // second can read only what was really saved.
        PlayerScene first(folder.str(), kNow);
        EXPECT_EQ(InitScript::Lifes, 5);
        EXPECT_EQ(InitScript::Gems, 20);
        pw::StoredSettings& store = first.engine().settings();
        for (const char* key : {SaveKeys::Music, SaveKeys::Sound, SaveKeys::Lauched}) EXPECT_EQ(store.GetInt(key), 1) << key;
        first.init().SpendLife(1);
        first.init().SpendGems(15);
    }
    // Five seconds is far below the 960 seconds a life takes to come back, so 5 - 1 = 4 lives and
    // 20 - 15 = 5 gems must still be there. A second hand-out would show as 5 and 20 again.
    PlayerScene second(folder.str(), kNow + 5);
    EXPECT_EQ(InitScript::Lifes, 4);
    EXPECT_EQ(InitScript::Gems, 5);
    EXPECT_EQ(second.engine().settings().GetInt(SaveKeys::Lifes), 4);
}

TEST(InitScriptTest, LivesStayBetweenNoneAndTheCap) {
    PlayerScene p("", kNow);
    enum class Op { Add, Spend, Get, Restore };
    struct Case {
        int lives;
        Op op;
        int count;
        int expected;
    } cases[] = {
        {4, Op::Add, 3, 5},   {0, Op::Spend, 1, 0}, {1, Op::Spend, 1, 0}, {3, Op::Spend, 5, 0},
        {7, Op::Get, 0, 5},   {2, Op::Restore, 0, 5}, {2, Op::Add, 1, 3},
    };
    for (const Case& c : cases) {
        // The static field and the stored value are set together because both are checked
        // afterwards, and a value left by the previous row would hide a missing write.
        InitScript::Lifes = c.lives;
        p.engine().settings().SetInt(SaveKeys::Lifes, c.lives);
        switch (c.op) {
            case Op::Add: p.init().AddLife(c.count); break;
            case Op::Spend: p.init().SpendLife(c.count); break;
            // Reading also enforces the cap: 7 lives read as 5, and the checks below expect the
            // lowered count in the field and in the store too.
            case Op::Get: EXPECT_EQ(p.init().GetLife(), c.expected); break;
            case Op::Restore: p.init().RestoreLifes(); break;
        }
        EXPECT_EQ(InitScript::Lifes, c.expected) << c.lives << " " << static_cast<int>(c.op);
        EXPECT_EQ(p.engine().settings().GetInt(SaveKeys::Lifes), c.expected) << c.lives << " " << static_cast<int>(c.op);
    }
}

TEST(InitScriptTest, GemsAreSpentOnlyWhenTheBalancePays) {
    PlayerScene p("", kNow);
    auto* speaker = dynamic_cast<pw::NullAudioDevice*>(&p.engine().audio());
    // Stops the test here if the engine runs another audio device, since the rows below
    // dereference the pointer.
    ASSERT_NE(speaker, nullptr);
    struct Case {
        int held, price;
        bool paid;
        int left;
    } cases[] = {{12, 12, true, 0}, {11, 12, false, 11}, {30, 12, true, 18}, {5, -3, false, 5}, {0, 0, true, 0}};
    for (const Case& c : cases) {
        p.init().SetGems(c.held);
        // Clearing comes after SetGems, so the count below covers this purchase alone. A price of
        // -3 is refused and cannot add gems, while a price of 0 counts as paid, and plays the
        // sound, even with no gems held.
        speaker->ClearHistory();
        EXPECT_EQ(p.init().SpendGems(c.price), c.paid) << c.held << " " << c.price;
        EXPECT_EQ(InitScript::Gems, c.left) << c.held << " " << c.price;
        EXPECT_EQ(p.engine().settings().GetInt(SaveKeys::Gems), c.left);
        const auto& played = speaker->History();
        EXPECT_EQ(std::count(played.begin(), played.end(), "sound:cash"), c.paid ? 1 : 0) << c.held << " " << c.price;
    }
}

TEST(InitScriptTest, ABoostPackAddsToWhatIsHeldAndSpendingStopsAtNone) {
    PlayerScene p("", kNow);
    pw::StoredSettings& store = p.engine().settings();
    store.SetInt(SaveKeys::BoostCount(BoostType::Bomb), 4);
    p.init().BuyBoost(BoostType::Bomb, 10, 3);
    // Reads by the literal name, which pins the stored key as well as the sum 4 + 3 = 7; a renamed
    // key would lose the boosts players already hold.
    EXPECT_EQ(store.GetInt("Bomb"), 7);
    store.SetInt(SaveKeys::BoostCount(BoostType::Hand), 1);
    p.init().SpendBoost(BoostType::Hand);
    p.init().SpendBoost(BoostType::Hand);
    EXPECT_EQ(store.GetInt("Hand"), 0);
    // A count another copy of the game left below none reads as none.
    store.SetInt(SaveKeys::BoostCount(BoostType::Stripes), -2);
    // Adding to the stored -2 directly would give 3; counting from zero gives the whole pack of 5.
    p.init().BuyBoost(BoostType::Stripes, 10, 5);
    EXPECT_EQ(store.GetInt("Stripes"), 5);
}

TEST(InitScriptTest, AWonLevelGivesItsLifeBackUpToTheCap) {
    PlayerScene p("", kNow);
    struct Case {
        bool losingLifeEveryGame;
        int lives, expected;
    } cases[] = {{false, 3, 4}, {false, 5, 5}, {true, 3, 3}};
    for (const Case& c : cases) {
        p.init().losingLifeEveryGame = c.losingLifeEveryGame;
        InitScript::Lifes = c.lives;
        // Fires the event itself instead of playing a level. With losingLifeEveryGame set, the win
        // returns nothing and 3 stays 3.
        LevelManager::OnWin.Fire();
        EXPECT_EQ(InitScript::Lifes, c.expected) << c.lives;
    }
}

TEST(InitScriptTest, StarsOfALevelGoUnderItsOwnKey) {
    PlayerScene p("", kNow);
    // The level number is padded to three digits but never cut, so 1000 keeps all four.
    EXPECT_EQ(InitScript::GetLevelKey(5), "Level.005.StarsCount");
    EXPECT_EQ(InitScript::GetLevelKey(1000), "Level.1000.StarsCount");
    p.init().SaveLevelStarsCount(7, 2);
    EXPECT_EQ(p.engine().settings().GetInt("Level.007.StarsCount"), 2);
}

}  // namespace
