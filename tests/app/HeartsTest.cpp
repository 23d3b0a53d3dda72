// The server's hearts as a signed-in player meets them: the count after sign-in, the heart
// spent when Play starts a level, the refill the service's clock brings, and the score tool
// the spend turns into the level's multiplier. Played through the script runner against the
// real service over HTTPS on loopback, with the real settings and a keyring of the test's own.
#include "app/ScriptRunner.h"

#include "../support/OnlineGame.h"
#include "level/LevelManager.h"
#include "online/HeartControl.h"
#include "ui/AnimationManager.h"
#include "online/WebApi.h"
#include "platform/Log.h"

#include <chrono>
#include <filesystem>
#include <sstream>

namespace {

using pwtest::json;

class HeartsTest : public pwtest::OnlineGame {
protected:
    int Requests(const char* path) {
        int count = 0;
        for (const json& r : json::parse(Get("/__test/requests").body))
            if (r["path"] == path) ++count;
        return count;
    }
    int ServerHearts(const Player& player) { return pwtest::Available(Get(std::string(online::Paths::CheckHeart) + player.Query())); }
    pw::StoredSettings& Settings() { return runner->app()->engine().settings(); }
};

TEST_F(HeartsTest, PlaySpendsAHeartOnTheServiceAndBothScreensShowTheCountItGives) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 3}});
    SignIn();
    json d = Dump();
    EXPECT_EQ(d["online"]["hearts"], 3);
    EXPECT_EQ(d["online"]["heartLabel"], "3");
    EXPECT_EQ(Requests(online::Paths::CheckHeart), 1);

    Run("press Canvas/PlayOnline\nwait 1\n");
    d = Dump();
    EXPECT_EQ(d["scene"], "game");
    EXPECT_EQ(Requests(online::Paths::UseHeart), 1);
    EXPECT_EQ(ServerHearts(player), 2);
    EXPECT_EQ(d["online"]["hearts"], 2);
    EXPECT_EQ(d["online"]["heartLabel"], "2");
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_TRUE(LevelManager::THIS->heartGroup.get()->activeInHierarchy());
    EXPECT_EQ(LevelManager::THIS->myscore, 0);

    // The token goes to the service in the query, never into the log.
    const std::optional<online::userdata> account = online::AccountStore(runner->app()->engine()).Account();
    ASSERT_TRUE(account && account->user_token);
    EXPECT_EQ(pw::Log::Recent(500).find(*account->user_token), std::string::npos);
}

TEST_F(HeartsTest, WithoutAKnownHeartPlayDoesNothing) {
    struct Case {
        const char* name;
        int hearts;
        json fault;  // on the heart count
        json shownCount;
        const char* label;
    } cases[] = {
        {"no heart left", 0, nullptr, 0, "0"},
        {"the count fails with a 500", 5, {{"status", 500}, {"body", R"({"data":{"available":5}})"}}, nullptr, "-"},
        {"a garbled body", 5, {{"status", 200}, {"body", R"({"data":{"available":)"}}, nullptr, "-"},
        {"a word for the count", 5, {{"status", 200}, {"body", R"({"data":{"available":"five"}})"}}, nullptr, "-"},
        {"no count in the reply", 5, {{"status", 200}, {"body", R"({"status":"success","data":null})"}}, nullptr, "-"},
        {"a negative count", 5, {{"status", 200}, {"body", R"({"data":{"available":-3}})"}}, -3, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"hearts", c.hearts}});
        if (!c.fault.is_null()) {
            json fault = c.fault;
            fault["path"] = online::Paths::CheckHeart;
            ASSERT_EQ(PostJson("/__test/fault", fault).status, 200);
        }
        SignIn();
        json d = Dump();
        EXPECT_TRUE(d["online"]["signedIn"]);
        EXPECT_EQ(d["online"]["hearts"], c.shownCount);
        EXPECT_EQ(d["online"]["heartLabel"], c.label);
        Run("press Canvas/PlayOnline\nwait 1\n");
        EXPECT_EQ(Dump()["scene"], "main");
        EXPECT_EQ(Requests(online::Paths::UseHeart), 0);
        Run("press Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(HeartsTest, TheServiceRefillsAHeartAfterHalfAnHourOfItsClockAndTheNextStartShowsIt) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 1}});
    SignIn();
    Run("press Canvas/PlayOnline\nwait 1\n");
    ASSERT_EQ(Dump()["online"]["hearts"], 0);

    // Back at the start screen the count is asked again with the sign-in; none is back yet.
    Run("scene main\n");
    EXPECT_EQ(Dump()["online"]["hearts"], 0);
    Run("press Canvas/PlayOnline\nwait 1\n");
    EXPECT_EQ(Dump()["scene"], "main");

    ASSERT_EQ(PostJson("/__test/clock", {{"advance", 30 * 60}}).status, 200);
    Run("scene main\n");
    EXPECT_EQ(Dump()["online"]["hearts"], 1);
    EXPECT_EQ(Dump()["online"]["heartLabel"], "1");
    Run("press Canvas/PlayOnline\nwait 1\n");
    EXPECT_EQ(Dump()["scene"], "game");
    EXPECT_EQ(ServerHearts(player), 0);
    EXPECT_EQ(Requests(online::Paths::UseHeart), 2);
}

TEST_F(HeartsTest, TheSpendTurnsAStoredToolIntoTheMultiplierOnlyWhenItGoesThrough) {
    NewPlayer("ann@example.com");
    SignIn();
    // A spend that fails leaves the level running, unmultiplied, and keeps the tool.
    Settings().SetInt(online::Keys::ScoreDubble, 2);
    ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::UseHeart}, {"status", 500}, {"body", "{}"}}).status, 200);
    Run("press Canvas/PlayOnline\nwait 1\n");
    json d = Dump();
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_TRUE(LevelManager::THIS->levelLoaded);
    EXPECT_EQ(LevelManager::THIS->myscore, 0);
    EXPECT_EQ(Settings().GetInt(online::Keys::ScoreDubble), 2);
    EXPECT_EQ(d["online"]["heartLabel"], "-");

    // The next level of the same screen spends, and is doubled; the tool is used up.
    Run("level 2\n");
    EXPECT_EQ(LevelManager::THIS->myscore, 2);
    EXPECT_FALSE(Settings().HasKey(online::Keys::ScoreDubble));
    EXPECT_EQ(Dump()["online"]["hearts"], 4);

    const int before = LevelManager::Score;
    LevelManager::THIS->PopupScore(60, {0, 0, 0}, 0);
    EXPECT_EQ(LevelManager::Score - before, 60 * 2 * LevelManager::THIS->myProduct);

    // The next level prepared on the same screen, with no tool bought again, is not.
    LevelManager::THIS->gameStatus(GameState::PrepareGame);
    Run("wait 0.5\n");
    EXPECT_EQ(LevelManager::THIS->myscore, 0);
    EXPECT_EQ(Dump()["online"]["hearts"], 3);
}

TEST_F(HeartsTest, TrialPlaySendsNoHeartRequestAndHidesTheServerHearts) {
    NewPlayer("ann@example.com");
    Run("scene main\npress Canvas/Trial\nwait 1\n");
    EXPECT_EQ(Dump()["scene"], "game");
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_TRUE(LevelManager::THIS->levelLoaded);
    EXPECT_FALSE(LevelManager::THIS->heartGroup.get()->activeSelf());
    EXPECT_EQ(LevelManager::THIS->myscore, 0);
    EXPECT_EQ(Requests(online::Paths::CheckHeart), 0);
    EXPECT_EQ(Requests(online::Paths::UseHeart), 0);
}

TEST_F(HeartsTest, AgainAfterALevelPlaysOnOnlyWithAHeartTheServiceCounted) {
    struct Case {
        const char* name;
        int hearts;       // the account's, before Play spends one
        bool failSpend;   // the spend's reply never arrives as a count
        const char* scene;
    } cases[] = {
        {"a heart left", 2, false, "game"},
        {"the last heart spent", 1, false, "main"},
        {"no count from the spend", 2, true, "main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"hearts", c.hearts}});
        SignIn();
        if (c.failSpend) {
            ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::UseHeart}, {"status", 500}}).status, 200);
        }
        Run("press Canvas/PlayOnline\nwait 1\n");
        ASSERT_EQ(Dump()["scene"], "game");
        pw::World& world = runner->app()->engine().world();
        world.CreateObject("Menu")->AddComponent<AnimationManager>()->Again();
        Run("wait 0.5\n");
        EXPECT_EQ(Dump()["scene"], c.scene);
        Run("scene main\npress Canvas/Logout\nwait 0.2\n");
    }
    // A guest spends nothing and has no count: Again plays the level again.
    ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
    Run("scene main\npress Canvas/Trial\nwait 1\n");
    runner->app()->engine().world().CreateObject("Menu")->AddComponent<AnimationManager>()->Again();
    Run("wait 0.5\n");
    EXPECT_EQ(Dump()["scene"], "game");
    EXPECT_EQ(Requests(online::Paths::UseHeart), 0);
}

}  // namespace
