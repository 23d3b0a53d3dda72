// Candy boxes and score tools as a signed-in player meets them on the start screen: the counts
// the sign-in asks for, opening a box and its reward, the tool panel Play offers, and the
// multiplier the chosen tool gives the level. Played through the script runner against the real
// service over HTTPS on loopback, with the real settings and a keyring of the test's own.
#include "app/ScriptRunner.h"

#include "../support/OnlineGame.h"
#include "level/LevelManager.h"
#include "online/ItemsManager.h"
#include "online/WebApi.h"
#include "platform/Log.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using pwtest::json;

class ItemsTest : public pwtest::OnlineGame {
protected:
    // The panel shown, then the box button pressed; waits through the 0.5 s before the box opens
    // and the request.
    void OpenABox() {
        Run("press Canvas/Bag\nwait 0.6\npress CanvasGlobal/Inventory/Open\nwait 0.6\n");
    }
    json Inventory() { return Dump()["online"]["inventory"]; }
    int Requests(const char* path, const std::string& queryPart = "") {
        int count = 0;
        for (const json& r : json::parse(Get("/__test/requests").body))
            if (r["path"] == path && r["query"].get<std::string>().find(queryPart) != std::string::npos) ++count;
        return count;
    }
    json ServerCounts(const Player& player) { return json::parse(Get("/__test/counts?user_id=" + player.id).body); }
    void Fault(const char* path, json fault) {
        fault["path"] = path;
        ASSERT_EQ(PostJson("/__test/fault", fault).status, 200);
    }
    void NextBox(const std::string& code) { ASSERT_EQ(PostJson("/__test/next", {{"box_code", code}}).status, 200); }
    pw::StoredSettings& Settings() { return runner->app()->engine().settings(); }
    // Waits for the level to be played, then plays one known move on a known board from a known
    // random state (so the refills are the same every time) and returns the points it brought.
    int ScoreOfAKnownMove() {
        for (int i = 0; i < 40 && Dump()["state"] != "Playing"; ++i) Run("wait 0.25\n");
        json d = Dump();
        EXPECT_EQ(d["state"], "Playing");
        // No line anywhere, but three 0s in the bottom row once (2, 8) and (3, 8) change places;
        // cells without a piece (the level's solid box) stay without one.
        const char* rows[] = {"0 1 2 3 0 1 2 3 0", "1 2 3 0 1 2 3 0 1", "2 3 0 1 2 3 0 1 2",
                              "3 0 1 2 3 0 1 2 3", "0 1 2 3 0 1 2 3 0", "1 2 3 0 1 2 3 0 1",
                              "2 3 0 1 2 3 0 1 2", "3 0 1 2 3 0 1 2 3", "0 0 2 0 1 2 3 0 1"};
        std::string board = "board\n";
        for (size_t row = 0; row < 9; ++row) {
            std::istringstream tokens(rows[row]);
            std::string token, line;
            for (size_t col = 0; tokens >> token; ++col) {
                if (!line.empty()) line += ' ';
                line += d["board"][row][col]["color"] == -1 ? "." : token;
            }
            board += line + "\n";
        }
        const int before = Dump()["score"];
        Run("seed 7\n" + board + "swap 2 8 right\nsettle\n");
        return Dump()["score"].get<int>() - before;
    }
};

TEST_F(ItemsTest, SignInAsksForTheCountsAndTheInventoryShowsOnlyTheToolsHeld) {
    NewPlayer("ann@example.com", {{"boxes", 3}, {"ScoreX2", 0}, {"ScoreX3", 2}});
    SignIn();
    // The script runner's view of it, as a designer's script would check it.
    Run("expect online.boxes 3\nexpect online.tools.ScoreX2 0\nexpect online.tools.ScoreX3 2\n"
        "expect online.inventory.bag true\nexpect online.inventory.open false\n");
    json inventory = Inventory();
    EXPECT_EQ(inventory["boxLabel"], "3");
    EXPECT_FALSE(inventory["x2"]);
    EXPECT_TRUE(inventory["x3"]);
    EXPECT_EQ(inventory["x3Label"], "2");
    EXPECT_EQ(Requests(online::Paths::CandyBox), 1);
    EXPECT_EQ(Requests(online::Paths::ExtraTool), 1);

    // The bag opens the panel and asks again; closing it hides the tool entries with it.
    Run("press Canvas/Bag\nwait 0.6\n");
    EXPECT_TRUE(Inventory()["open"]);
    EXPECT_EQ(Requests(online::Paths::CandyBox), 2);
    EXPECT_EQ(Requests(online::Paths::ExtraTool), 2);
    Run("press CanvasGlobal/Inventory/Close\nwait 0.6\n");
    inventory = Inventory();
    EXPECT_FALSE(inventory["open"]);
    EXPECT_FALSE(inventory["x3"]);

    // The token goes to the service in the query, never into the log or the data folder.
    const std::optional<online::userdata> account = online::AccountStore(runner->app()->engine()).Account();
    ASSERT_TRUE(account && account->user_token);
    EXPECT_EQ(pw::Log::Recent(500).find(*account->user_token), std::string::npos);
    runner->app()->engine().settings().Save();
    std::string bytes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(gameDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes.find(*account->user_token), std::string::npos);
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
}

TEST_F(ItemsTest, OpeningABoxShowsTheToolWonAndShutsTheBoxWhenTheRewardArrives) {
    const Player player = NewPlayer("ann@example.com", {{"boxes", 2}, {"ScoreX2", 1}, {"ScoreX3", 0}});
    SignIn();
    NextBox("ScoreX2");
    Run("press Canvas/Bag\nwait 0.6\npress CanvasGlobal/Inventory/Open\n");
    EXPECT_FALSE(Inventory()["boxButton"]);
    // A second press while the box opens starts no second opening.
    Run("press CanvasGlobal/Inventory/Open\nwait 0.6\n");
    json inventory = Inventory();
    EXPECT_TRUE(inventory["boxOpen"]);
    EXPECT_FALSE(inventory["boxButton"]);
    EXPECT_EQ(inventory["effects"], 1);
    EXPECT_EQ(inventory["x2Label"], "2");
    EXPECT_EQ(inventory["boxLabel"], "1");
    EXPECT_EQ(Requests(online::Paths::OpenCandyBox), 1);

    // The reward reaches its tool after a second: the box shuts and can be opened again.
    Run("wait 1\n");
    inventory = Inventory();
    EXPECT_FALSE(inventory["boxOpen"]);
    EXPECT_TRUE(inventory["boxButton"]);
    Run("wait 0.3\n");
    EXPECT_EQ(Inventory()["effects"], 0);

    const json counts = ServerCounts(player);
    EXPECT_EQ(counts["boxes"], 1);
    EXPECT_EQ(counts["ScoreX2"], 2);
    // The held counts stay as fetched until they are asked again.
    EXPECT_EQ(Dump()["online"]["tools"]["ScoreX2"], 1);
}

TEST_F(ItemsTest, WithoutABoxTheButtonDoesNothing) {
    struct Case {
        const char* name;
        json fault;  // on the box count
    } cases[] = {
        {"no box held", nullptr},
        {"a negative count", {{"status", 200}, {"body", R"({"data":{"total_box":-2}})"}}},
        {"no count arrived", {{"status", 500}, {"body", R"({"data":{"total_box":4}})"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"boxes", c.fault.is_null() ? 0 : 4}});
        // The sign-in's count and the panel's both get the fault.
        if (!c.fault.is_null()) {
            json fault = c.fault;
            fault["times"] = 2;
            Fault(online::Paths::CandyBox, fault);
        }
        SignIn();
        OpenABox();
        const json inventory = Inventory();
        EXPECT_EQ(inventory["boxLabel"], "0");
        EXPECT_FALSE(inventory["boxOpen"]);
        EXPECT_TRUE(inventory["boxButton"]);
        EXPECT_EQ(Requests(online::Paths::OpenCandyBox), 0);
        Run("press Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(ItemsTest, AnOpeningThatGoesWrongShutsTheBoxAndFreesTheButton) {
    struct Case {
        const char* name;
        json fault;          // on the opening, or null
        const char* code;    // the service's next draw, or null
        const char* boxLabel;
        int serverBoxes;     // after the opening
    } cases[] = {
        {"500 with valid JSON", {{"status", 500}, {"body", R"({"data":{"code":"ScoreX2"}})"}}, nullptr, "2", 2},
        {"a garbled body", {{"status", 200}, {"body", "<html>oops"}}, nullptr, "2", 2},
        {"a truncated body", {{"status", 200}, {"body", R"({"data":{"code":"Sco)"}}, nullptr, "2", 2},
        {"a word where the record belongs", {{"status", 200}, {"body", R"({"data":"opened"})"}}, nullptr, "2", 2},
        {"the service has no box after all", {{"status", 409}, {"body", R"({"data":"no candy box"})"}}, nullptr, "2", 2},
        // The service takes the box for a code the game does not know; the count follows it.
        {"an unknown code", nullptr, "Gold", "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        const Player player = NewPlayer("ann@example.com", {{"boxes", 2}, {"ScoreX2", 1}});
        SignIn();
        if (!c.fault.is_null()) Fault(online::Paths::OpenCandyBox, c.fault);
        if (c.code) NextBox(c.code);
        OpenABox();
        json inventory = Inventory();
        EXPECT_FALSE(inventory["boxOpen"]);
        EXPECT_TRUE(inventory["boxButton"]);
        EXPECT_EQ(inventory["effects"], 0);
        EXPECT_EQ(inventory["boxLabel"], c.boxLabel);
        EXPECT_EQ(inventory["x2Label"], "1");
        EXPECT_EQ(ServerCounts(player)["boxes"], c.serverBoxes);
        // The game runs on and the player is still signed in, with no tool stored.
        EXPECT_TRUE(Dump()["online"]["signedIn"]);
        EXPECT_FALSE(Settings().HasKey(online::Keys::ScoreDubble));

        // The next box opens as usual.
        NextBox("ScoreX3");
        Run("press CanvasGlobal/Inventory/Open\nwait 2.5\n");
        inventory = Inventory();
        EXPECT_TRUE(inventory["x3"]);
        EXPECT_EQ(inventory["x3Label"], "1");
        EXPECT_TRUE(inventory["boxButton"]);
        Run("press Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(ItemsTest, TheToolLabelsShowNoCountBelowZeroAndNeverWrap) {
    struct Case {
        const char* name;
        const char* counts;  // the tool count reply
        const char* shown;   // the X2 label after the sign-in
        const char* won;     // after a box with an X2
    } cases[] = {
        {"a negative count", R"({"data":{"ScoreX2":-5,"ScoreX3":0}})", nullptr, "1"},
        {"the largest count", R"({"data":{"ScoreX2":2147483647,"ScoreX3":0}})", "2147483647", "2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"boxes", 1}});
        Fault(online::Paths::ExtraTool, {{"status", 200}, {"body", c.counts}, {"times", 2}});
        SignIn();
        json inventory = Inventory();
        EXPECT_EQ(inventory["x2"], c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(inventory["x2Label"], c.shown);
        }
        NextBox("ScoreX2");
        OpenABox();
        inventory = Inventory();
        EXPECT_TRUE(inventory["x2"]);
        EXPECT_EQ(inventory["x2Label"], c.won);
        Run("press Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(ItemsTest, ANewlyWonToolIsOfferedOnlyOnceTheCountsAreAskedAgain) {
    NewPlayer("ann@example.com", {{"hearts", 3}, {"boxes", 1}, {"ScoreX2", 0}, {"ScoreX3", 0}});
    SignIn();
    NextBox("ScoreX3");
    OpenABox();
    Run("wait 1.2\npress CanvasGlobal/Inventory/Close\nwait 0.6\npress Canvas/PlayOnline\nwait 1\n");
    json d = Dump();
    EXPECT_EQ(d["scene"], "game");
    EXPECT_FALSE(d["online"].contains("toolPanel"));
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_EQ(LevelManager::THIS->myscore, 0);
}

TEST_F(ItemsTest, AChosenToolMultipliesEveryAwardOfTheLevelItStarts) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 3}, {"ScoreX2", 0}, {"ScoreX3", 2}});
    SignIn();
    Run("press Canvas/PlayOnline\nwait 0.2\n");
    json d = Dump();
    ASSERT_EQ(d["scene"], "main");
    ASSERT_TRUE(d["online"].contains("toolPanel"));
    EXPECT_FALSE(d["online"]["toolPanel"]["x2"]);
    EXPECT_TRUE(d["online"]["toolPanel"]["x3"]);
    // A second press of Play keeps the one offer.
    Run("press Canvas/PlayOnline\nwait 0.2\n");
    int panels = 0;
    for (const auto& child : runner->app()->engine().world().FindPath("CanvasGlobal")->children())
        if (child->name == "ItemsUseed") ++panels;
    EXPECT_EQ(panels, 1);

    Run("press CanvasGlobal/ItemsUseed/Image/Score3/Button\nwait 1\n");
    EXPECT_EQ(Requests(online::Paths::ExtraTool, "use_type=ScoreX3"), 1);
    EXPECT_EQ(Dump()["scene"], "game");
    const json counts = ServerCounts(player);
    EXPECT_EQ(counts["ScoreX3"], 1);
    EXPECT_EQ(counts["hearts"], 2);

    // The heart spend turned the tool into the level's multiplier and used it up.
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_EQ(LevelManager::THIS->myscore, 3);
    EXPECT_FALSE(Settings().HasKey(online::Keys::ScoreDubble));
    const int before = LevelManager::Score;
    LevelManager::THIS->PopupScore(60, {0, 0, 0}, 0);
    EXPECT_EQ(LevelManager::Score - before, 60 * 3 * LevelManager::THIS->myProduct);
}

TEST_F(ItemsTest, TheSameMoveScoresThreeTimesAsMuchInTheLevelATripleToolStarted) {
    NewPlayer("ann@example.com", {{"hearts", 3}, {"ScoreX2", 0}, {"ScoreX3", 1}});
    SignIn();
    Run("press Canvas/PlayOnline\nwait 0.2\npress CanvasGlobal/ItemsUseed/Image/Score3/Button\nwait 1\n");
    ASSERT_EQ(Dump()["scene"], "game");
    const int tripled = ScoreOfAKnownMove();

    // The tool is used up: the next level from the start screen starts without an offer.
    Run("scene main\n");
    Run("wait 1.2\npress Canvas/PlayOnline\nwait 1\n");
    ASSERT_EQ(Dump()["scene"], "game");
    EXPECT_FALSE(Dump()["online"].contains("toolPanel"));
    const int plain = ScoreOfAKnownMove();
    EXPECT_GT(plain, 0);
    EXPECT_EQ(tripled, 3 * plain);
}

TEST_F(ItemsTest, WhenTheServiceRefusesTheToolNothingIsStoredAndTheLevelStartsWithout) {
    struct Case {
        const char* name;
        json fault;
    } cases[] = {
        {"500 with valid JSON", {{"status", 500}, {"body", R"({"status":"success"})"}}},
        {"none held after all", {{"status", 409}, {"body", R"({"data":"none held"})"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        const Player player = NewPlayer("ann@example.com", {{"hearts", 3}, {"ScoreX2", 1}, {"ScoreX3", 1}});
        SignIn();
        Run("press Canvas/PlayOnline\nwait 0.2\n");
        Fault(online::Paths::ExtraTool, c.fault);
        Run("press CanvasGlobal/ItemsUseed/Image/Score2/Button\nwait 1\n");
        json d = Dump();
        EXPECT_EQ(d["scene"], "main");
        EXPECT_FALSE(d["online"]["toolPanel"]["x2Button"]);
        EXPECT_FALSE(d["online"]["toolPanel"]["x3Button"]);
        EXPECT_FALSE(Settings().HasKey(online::Keys::ScoreDubble));

        Run("press CanvasGlobal/ItemsUseed/Image/Without\nwait 1\n");
        EXPECT_EQ(Dump()["scene"], "game");
        ASSERT_NE(LevelManager::THIS, nullptr);
        EXPECT_EQ(LevelManager::THIS->myscore, 0);
        const json counts = ServerCounts(player);
        EXPECT_EQ(counts["ScoreX2"], 1);
        EXPECT_EQ(counts["hearts"], 2);
        Run("scene main\npress Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(ItemsTest, WithoutToolCountsPlayStartsTheLevelAtOnce) {
    struct Case {
        const char* name;
        json fault;  // on the tool counts
    } cases[] = {
        {"the counts fail", {{"status", 500}, {"body", R"({"data":{"ScoreX2":3}})"}}},
        {"no counts in the reply", {{"status", 200}, {"body", R"({"status":"success","data":null})"}}},
        {"a word for a count", {{"status", 200}, {"body", R"({"data":{"ScoreX2":"many"}})"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"hearts", 3}, {"ScoreX2", 3}});
        Fault(online::Paths::ExtraTool, c.fault);
        SignIn();
        json d = Dump();
        EXPECT_TRUE(d["online"]["tools"].is_null());
        EXPECT_FALSE(d["online"]["inventory"]["x2"]);
        Run("press Canvas/PlayOnline\nwait 1\n");
        d = Dump();
        EXPECT_EQ(d["scene"], "game");
        EXPECT_FALSE(d["online"].contains("toolPanel"));
        Run("scene main\npress Canvas/Logout\nwait 0.2\n");
    }
}

TEST_F(ItemsTest, WithTheServiceGoneTheBoxShutsAgainAndTheLevelStillStartsWithoutATool) {
    NewPlayer("ann@example.com", {{"hearts", 3}, {"boxes", 2}, {"ScoreX2", 1}});
    SignIn();
    app->Stop();
    serving.join();
    app.reset();

    OpenABox();
    json inventory = Inventory();
    EXPECT_FALSE(inventory["boxOpen"]);
    EXPECT_TRUE(inventory["boxButton"]);
    EXPECT_EQ(inventory["boxLabel"], "2");

    Run("press CanvasGlobal/Inventory/Close\nwait 0.6\npress Canvas/PlayOnline\nwait 0.2\n"
        "press CanvasGlobal/ItemsUseed/Image/Score2/Button\nwait 0.5\n");
    EXPECT_FALSE(Dump()["online"]["toolPanel"]["x2Button"]);
    EXPECT_FALSE(Settings().HasKey(online::Keys::ScoreDubble));
    Run("press CanvasGlobal/ItemsUseed/Image/Without\nwait 1\n");
    const json d = Dump();
    EXPECT_EQ(d["scene"], "game");
    EXPECT_TRUE(d["online"]["signedIn"]);
    EXPECT_TRUE(d["online"]["account"]);
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_TRUE(LevelManager::THIS->levelLoaded);
    EXPECT_EQ(LevelManager::THIS->myscore, 0);
}

TEST_F(ItemsTest, TheBackKeyClosesTheInventoryAndTheToolOfferAndLeavesTheStartScreen) {
    NewPlayer("ann@example.com", {{"hearts", 3}, {"boxes", 1}, {"ScoreX2", 1}});
    SignIn();
    Run("press Canvas/Bag\nwait 0.6\nkey back\nwait 0.6\n");
    EXPECT_FALSE(Inventory()["open"]);
    EXPECT_EQ(Dump()["scene"], "main");
    EXPECT_FALSE(runner->app()->engine().quitting());

    // Back on the offer starts no level and uses no tool.
    Run("press Canvas/PlayOnline\nwait 0.2\nkey back\nwait 0.2\n");
    const json d = Dump();
    EXPECT_EQ(d["scene"], "main");
    EXPECT_FALSE(d["online"].contains("toolPanel"));
    EXPECT_FALSE(runner->app()->engine().quitting());
    EXPECT_EQ(Requests(online::Paths::UseHeart), 0);
    EXPECT_EQ(Requests(online::Paths::ExtraTool, "use_type="), 0);
}

}  // namespace
