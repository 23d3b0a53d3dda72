// The level score's upload from the result panel and the ranking panel on both screens, as a
// player meets them: played through the script runner against the real service over HTTPS on
// loopback, with the real settings and a keyring of the test's own.
#include "app/ScriptRunner.h"

#include "../support/OnlineGame.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "online/AdvertControl.h"
#include "online/WebApi.h"
#include "platform/Log.h"
#include "platform/UILayout.h"
#include "ui/Leaderboard.h"
#include "ui/ScoreControl.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using pwtest::json;

// Checks the score upload and the ranking from three sides: the runner's dump, the live scene
// objects and the requests the service recorded. A test usually creates its players, signs in,
// plays a level or opens the ranking, and then compares those views. Replies the service would not
// give by itself are registered with Fault, which has to happen before the step that sends the
// request. The service and the stored account keep their state within a test, so loops that need
// another kind of account reset the service and remove the account keys before signing in again.
class RankingTest : public pwtest::OnlineGame {
protected:
    // Ends the level in play with this score, which opens the result panel.
    void Win(int score) {
        // A fatal assertion in a helper leaves just the helper, so a test goes on after a failed
        // Win and fails again at its own checks.
        ASSERT_NE(LevelManager::THIS, nullptr);
        LevelManager::Score = score;
        LevelManager::THIS->gameStatus(GameState::Win);
        // Tests read the service's request list and the dump right after Win, so the upload has to
        // be over by the time this returns.
        Quiet();
    }
    // Replaces the service's next replies for one path, by default a single one. Tests rely on the
    // fault being used up: after a faulted request the same path gives its real answer again.
    void Fault(const char* path, int status, const std::string& body, int times = 1) {
        ASSERT_EQ(PostJson("/__test/fault", {{"path", path}, {"status", status}, {"body", body}, {"times", times}}).status, 200);
    }
    // Takes a new dump at each call. The result is a copy, so a test has to call it again after a
    // step that changes the panel.
    json Ranking() { return runner->Dump()["online"]["ranking"]; }
    // Null when there is no ranking panel or when its object is already marked destroyed, which
    // lets a test check that a closed panel is gone. Fetch it again after a step that may close or
    // rebuild the panel.
    Leaderboard* Panel() {
        pw::GameObject* o = engine().world().FindPath("CanvasGlobal/Leaderboard");
        return o && !o->destroyed() ? o->GetComponent<Leaderboard>() : nullptr;
    }
    // The component on the result panel that sends the score and keeps the parsed reply in dataAd.
    // Null while the scene has no result panel, so call it after Win.
    ScoreControl* Upload() {
        pw::GameObject* o = engine().world().FindPath("CanvasGlobal/MenuComplete");
        return o ? o->GetComponent<ScoreControl>() : nullptr;
    }
    // True when the object exists and it and its parents are active. False covers a missing object
    // as well as a hidden one, so EXPECT_FALSE on a mistyped path would pass unnoticed.
    bool Shown(const std::string& path) {
        const pw::GameObject* o = engine().world().FindPath(path);
        return o && o->activeInHierarchy();
    }
    // Stores a score on the service directly under the given player's credentials, past the game,
    // so the game's own upload count does not move.
    void SaveScore(const Player& p, int score) {
        ASSERT_EQ(Get(std::string(online::Paths::SaveScore) + p.Query() + "&score=" + std::to_string(score)).status, 200);
    }
    // A ranking reply of these rows, as the service would send it.
    static std::string RankingBody(const json& rows) {
        // The rows go in unchanged, so a test can give fields of the wrong type or leave them out.
        return json{{"status", "success"}, {"message", ""}, {"data", rows}}.dump();
    }
};

// Follows one score from the panel to the request's query and on to the service's ranking, then
// looks for the account's token and password where they must not be kept.
TEST_F(RankingTest, TheResultPanelSendsTheLevelScoreEachTimeItOpens) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 3}});
    SignIn();
    Run("level 1\n");
    Win(4321);
    std::vector<json> sent = Requests(online::Paths::SaveScore);
    ASSERT_EQ(sent.size(), 1u);
    const std::string query = sent[0]["query"].get<std::string>();
    EXPECT_NE(query.find("user_id=" + player.id), std::string::npos) << query;
    EXPECT_NE(query.find("&score=4321"), std::string::npos) << query;
    EXPECT_EQ(sent[0]["status"], 200);
    // Counted by the game itself, so it is compared with the service's own list of requests above.
    EXPECT_EQ(Ranking()["uploads"], 1);
    // The service keeps it: the player now leads the ranking with it.
    const json ranking = json::parse(Get(online::Paths::Ranking).body);
    ASSERT_EQ(ranking["data"].size(), 1u);
    // The service sends scores as text, hence the comparison with a string and not with a number.
    EXPECT_EQ(ranking["data"][0]["score"], "4321");

    // Showing the panel again sends the score again.
    pw::GameObject* panel = engine().world().FindPath("CanvasGlobal/MenuComplete");
    // Becoming active is what triggers the upload, so switching the same panel off and on must
    // give a second request without another win.
    panel->SetActive(false);
    panel->SetActive(true);
    Quiet();
    EXPECT_EQ(Requests(online::Paths::SaveScore).size(), 2u);

    // The token goes in the query, never into the log or any other file of the data folder.
    const std::optional<online::userdata> account = online::AccountStore(engine()).Account();
    // Without a token the searches below would have nothing to look for, so the test stops here.
    ASSERT_TRUE(account && account->user_token);
    EXPECT_EQ(pw::Log::Recent(500).find(*account->user_token), std::string::npos);
    // Shows that the upload did write to the log, so the missing token above does not come from an
    // empty log.
    EXPECT_NE(pw::Log::Recent(500).find("result SaveScore"), std::string::npos);
    // Writes the settings out first, so that the scan of the folder below covers them too.
    engine().settings().Save();
    std::string bytes;
    // Joins the bytes of all regular files under the game's folder into one string, so that one
    // search covers the log, the settings and whatever else was written there.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(gameDir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(bytes.find("result SaveScore"), std::string::npos);  // the log is there
    EXPECT_EQ(bytes.find(*account->user_token), std::string::npos);
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
}

// Sign-in and the start of the level still use the running service. The address changes just
// before the win, so the upload and the ranking are the requests that meet a dead port.
TEST_F(RankingTest, WithoutAServiceTheUploadAndTheRankingFailQuietly) {
    NewPlayer("ann@example.com", {{"hearts", 3}});
    SignIn();
    Run("level 1\n");
    // Nothing listens on this port.
    engine().SetServerAddress("https://127.0.0.1:9");
    Win(640);
    Run("press CanvasGlobal/MenuComplete/Image/Ranking\nwait 1\n");
    const json d = runner->Dump();
    EXPECT_EQ(d["state"], "Win");
    // Counts the attempt, not a success: it is 1 although nothing reached a service.
    EXPECT_EQ(d["online"]["ranking"]["uploads"], 1);
    // The panel still opens, with no rows and with its refresh button usable, so the player can
    // try again.
    EXPECT_TRUE(d["online"]["ranking"]["panel"]["rows"].empty());
    EXPECT_TRUE(d["online"]["ranking"]["panel"]["refresh"]);
    EXPECT_TRUE(d["online"]["account"]);
    // The score is stored locally whether or not the upload works.
    EXPECT_EQ(engine().settings().GetInt("Score1", 0), 640);
    EXPECT_NE(pw::Log::Recent(60).find("ranking failed"), std::string::npos);
}

// No player is created and nobody signs in, so the win happens without an account to send a score
// for.
TEST_F(RankingTest, TrialPlaySendsNoScoreAndShowsNoInvite) {
    Run("scene main\npress Canvas/Trial\nwait 2\n");
    ASSERT_EQ(runner->Dump()["scene"], "game");
    Win(900);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
    EXPECT_TRUE(Requests(online::Paths::SaveScore).empty());
    // Zero and not null: the result panel exists and reports its count, while a dump taken before
    // any result panel has opened gives null here.
    EXPECT_EQ(Ranking()["uploads"], 0);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuComplete/Invite"));
}

// The player is signed in, unlike in trial play, so it is the level's origin alone that must hold
// the upload back.
TEST_F(RankingTest, ADesignersLevelFileRanksNowhere) {
    NewPlayer("ann@example.com", {{"hearts", 3}});
    SignIn();
    // Level 1 copied out as a designer's file with its goal list beside it.
    const std::filesystem::path file = gameDir + "-designer.txt";
    // The goal list needs the same name as the level with .json in place of .txt. Overwriting lets
    // a run succeed when an earlier one stopped before removing its copies.
    std::filesystem::copy_file(PW_RESOURCE_DIR "/Levels/1.txt", file, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(PW_RESOURCE_DIR "/Targets/Level1.json", gameDir + "-designer.json",
                               std::filesystem::copy_options::overwrite_existing);
    Run("level " + file.string() + "\n");
    // Makes sure the file was taken as a designer's level. Otherwise the checks below would be
    // testing an ordinary level.
    ASSERT_TRUE(LevelManager::THIS->designerLevel);
    Win(5000);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
    EXPECT_TRUE(Requests(online::Paths::SaveScore).empty());
    EXPECT_EQ(Ranking()["uploads"], 0);
    // The copies lie beside the game's folder and not in it, so the test removes them itself.
    std::filesystem::remove(file);
    std::filesystem::remove(gameDir + "-designer.json");
}

// Plays the same steps with a type 1 and a type 2 account and expects the invite on the start
// screen and on the result panel for type 2 alone.
TEST_F(RankingTest, OnlyAccountsOfTypeTwoOrMoreSeeTheInvite) {
    for (const int type : {1, 2}) {
        SCOPED_TRACE(type);
        // Clears the players and the recorded requests, so the same address can be registered
        // again and the count of one upload at the end holds in both turns.
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        NewPlayer("ann@example.com", {{"hearts", 3}, {"type", type}});
        Run("scene main\n");
        // Forgets the account of the turn before. Without this the second turn could go on with
        // the type 1 account.
        online::AccountStore(engine()).RemoveAccountKeys();
        SignIn();
        // After the sign-in, on the start screen, the invite grows to its size.
        EXPECT_EQ(Shown("Canvas/Invite"), type >= 2);
        if (type >= 2) {
            // The scale is reached by growing, so it is compared with a small tolerance.
            EXPECT_NEAR(engine().world().FindPath("Canvas/Invite")->localScale.x, 0.3517291f, 1e-4);
        }
        Run("level 1\n");
        Win(100);
        EXPECT_EQ(Shown("CanvasGlobal/MenuComplete/Invite"), type >= 2);
        EXPECT_EQ(Requests(online::Paths::SaveScore).size(), 1u);
    }
}

// Whether the pop-up opens depends on a picture address in the reply, not on the pop-up's status
// flag. The cases pair forced advertisements with whole replies, among them a false flag with a
// picture (shown) and a true flag with an empty picture (not shown).
TEST_F(RankingTest, AnAdvertisementAfterTheUploadIsOfferedWhateverItsFlagSays) {
    // Starting a level costs a signed-in player a heart. The five cases share one sign-in, so 9
    // hearts leave some to spare.
    const Player player = NewPlayer("ann@example.com", {{"hearts", 9}});
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    struct Case {
        const char* name;
        json next;        // forced through the service's hook, or
        std::string body; // a whole reply
        std::string logged;  // "" when no advertisement is due
    } cases[] = {
        {"a still picture", {{"ad", {{"image", base + "/static/ad.png"}, {"link", base + "/static/promo.html"}}}}, "",
         "advertisement after the upload: picture " + base + "/static/ad.png, link " + base + "/static/promo.html"},
        {"an animated picture", {{"ad", {{"image", base + "/static/ad.gif"}, {"link", base + "/static/promo.html"}}}}, "",
         "advertisement after the upload: animated picture " + base + "/static/ad.gif"},
        {"its flag false", nullptr,
         R"({"status":true,"data":true,"popup":{"status":false,"image":")" + base + R"(/static/ad.png","link":"x"}})",
         "advertisement after the upload: picture " + base + "/static/ad.png, link x"},
        {"no picture", nullptr, R"({"status":true,"data":true,"popup":{"status":true,"image":"","link":"x"}})", ""},
        {"no pop-up", nullptr, R"({"status":true,"data":true})", ""},
    };
    SignIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case uses one of the two ways: a null next goes with a whole reply in body, and an
        // empty body goes with a forced advertisement.
        if (!c.next.is_null()) {
            ASSERT_EQ(PostJson("/__test/next", c.next).status, 200);
        }
        if (!c.body.empty()) Fault(online::Paths::SaveScore, 200, c.body);
        Run("level 1\n");
        // The case's name makes the mark unique, so the search from the end of the log finds this
        // case's mark and not an earlier one.
        const std::string mark = std::string("test case: ") + c.name;
        pw::Log::Info(mark);
        Win(250);
        // What the upload's reply brought is in the lines it logged since.
        std::string log = pw::Log::Recent(200);
        // Recent returns a limited number of lines. Had the mark dropped out of them, substr would
        // throw on npos, so this is checked first.
        ASSERT_NE(log.rfind(mark), std::string::npos);
        log = log.substr(log.rfind(mark));
        ASSERT_NE(Upload(), nullptr);
        // Holds for the cases without a pop-up too: the reply was read, it just carries no
        // advertisement.
        ASSERT_TRUE(Upload()->dataAd.has_value());
        pw::GameObject* popup = engine().world().FindPath("CanvasGlobal/MenuComplete/PopupAdd");
        if (c.logged.empty()) {
            EXPECT_EQ(log.find("advertisement after the upload"), std::string::npos) << log;
            // Also shows that the pop-up of an earlier case did not stay behind when the level was
            // started again.
            EXPECT_EQ(popup, nullptr);
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            // The pop-up opens over the result with the service's picture in it.
            ASSERT_NE(popup, nullptr);
            const auto* advert = popup->GetComponent<online::AdvertControl>();
            ASSERT_NE(advert, nullptr);
            EXPECT_TRUE(advert->Shown());
            EXPECT_EQ(advert->imageUrl, Upload()->dataAd->popup->image.value_or(""));
        }
    }
    (void)player;
}

// Every faulted reply must end like a plain win: result panel open, account kept, local score
// stored. The first case carries a well-formed advertisement, so the 500 status alone has to keep
// it from being shown.
TEST_F(RankingTest, AFailedUploadLeavesTheGameAndThePlayersDataAsTheyWere) {
    NewPlayer("ann@example.com", {{"hearts", 9}});
    SignIn();
    const struct {
        const char* name;
        int status;
        const char* body;
    } cases[] = {
        {"500 with valid JSON", 500, R"({"status":true,"data":true,"popup":{"status":true,"image":"https://x/ad.png"}})"},
        {"garbage", 200, "<html>oops"},
        {"truncated", 200, R"({"status":true,"popup":{"image":"https://x/a)"},
        {"a word where a flag belongs", 200, R"({"status":"success","popup":{"image":"https://x/ad.png"}})"},
        {"an empty body", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Run("level 1\n");
        Fault(online::Paths::SaveScore, c.status, c.body);
        Win(300);
        const json d = runner->Dump();
        EXPECT_EQ(d["scene"], "game");
        EXPECT_EQ(d["state"], "Win");
        EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
        // Accepts both outcomes of a bad reply: no parsed data at all, or data without a pop-up.
        EXPECT_FALSE(Upload()->dataAd && Upload()->dataAd->popup) << "no advertisement";
        EXPECT_TRUE(d["online"]["signedIn"]);
        EXPECT_TRUE(d["online"]["account"]);
        EXPECT_EQ(engine().settings().GetInt("Score1", 0), 300);
    }
    // Nothing is kept to send again later.
    Run("wait 5\n");
    // One request per case, five in all. A retry during the wait or at a later level start would
    // raise the number.
    EXPECT_EQ(Requests(online::Paths::SaveScore).size(), std::size(cases));
}

// Scores are saved in an order other than their ranking, so bob's 2,000,000 has to move above
// ann's 1,234,567 to come first.
TEST_F(RankingTest, TheHomeRankingShowsMedalsForTheFirstThreeAndThePlaceAfterThem) {
    const Player ann = NewPlayer("ann@example.com", {{"hearts", 3}});
    const Player bob = NewPlayer("bob@example.com", {{"type", 2}});
    const Player cid = NewPlayer("cid@example.com");
    const Player dee = NewPlayer("dee@example.com");
    SaveScore(ann, 1234567);
    SaveScore(bob, 2000000);
    SaveScore(cid, 700);
    SaveScore(dee, 55);
    SignIn();
    EXPECT_TRUE(Shown("Canvas/Ranking"));
    Run("press Canvas/Ranking\nwait 0.6\n");
    const json panel = Ranking()["panel"];
    ASSERT_TRUE(panel.is_object()) << Ranking();
    EXPECT_TRUE(panel["home"]);
    EXPECT_TRUE(panel["refresh"]);
    ASSERT_EQ(panel["rows"].size(), 4u) << panel;
    // What each row should show: the name is the part of the address before the @, the score has
    // its thousands grouped, and the frame follows the account type, 2 for bob and 1 for the
    // others. Fourth place has no medal, which the dump gives as null.
    const struct {
        const char* place;
        json medal;
        const char* name;
        const char* score;
        const char* frame;
    } rows[] = {
        {"1", "medal_gold", "bob", "2,000,000", "rank_row_2"},
        {"2", "medal_silver", "ann", "1,234,567", "rank_row_1"},
        {"3", "medal_bronze", "cid", "700", "rank_row_1"},
        {"4", nullptr, "dee", "55", "rank_row_1"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const json& row = panel["rows"][i];
        EXPECT_EQ(row["place"], rows[i].place);
        EXPECT_EQ(row["medal"], rows[i].medal);
        EXPECT_EQ(row["name"], rows[i].name);
        EXPECT_EQ(row["score"], rows[i].score);
        EXPECT_EQ(row["frame"], rows[i].frame);
        EXPECT_TRUE(row["visible"]);
    }
    EXPECT_EQ(panel["rows"][0]["profileFrame"], "avatar_frame_2");
    // Each row's profile picture came from the service.
    for (const json& row : panel["rows"]) EXPECT_EQ(row["picture"].get<std::string>().rfind("@picture/", 0), 0u) << row;
    // The home variant has no level to go back to.
    EXPECT_FALSE(Shown("CanvasGlobal/Leaderboard/Popup/GroupGame"));
    EXPECT_TRUE(Shown("CanvasGlobal/Leaderboard/Popup/GroupHome"));
    // Opening the panel asks for the list once.
    EXPECT_EQ(Requests(online::Paths::Ranking).size(), 1u);
}

// Checks the paths a script can use, with list entries addressed by number as in rows.0.place. The
// panel is null before it opens, and uploads stays null because no result panel has been opened,
// although a score was saved on the service directly.
TEST_F(RankingTest, AScriptReadsTheRankingFromItsDump) {
    const Player ann = NewPlayer("ann@example.com");
    SaveScore(ann, 4200);
    SignIn();
    Run("expect online.ranking.panel null\n"
        "press Canvas/Ranking\n"
        "wait 3\n"
        "expect online.ranking.panel.home true\n"
        "expect online.ranking.panel.refresh true\n"
        "expect online.ranking.panel.rows.0.place 1\n"
        "expect online.ranking.panel.rows.0.medal medal_gold\n"
        "expect online.ranking.panel.rows.0.name ann\n"
        "expect online.ranking.panel.rows.0.score 4,200\n"
        "expect online.ranking.uploads null\n");
}

// One bad field must not cost the row or the list: all five rows appear, and a value that cannot
// be shown leaves its own part empty or as the template has it.
TEST_F(RankingTest, RowsWithValuesTheRowCannotShowKeepTheRowsOwnLook) {
    NewPlayer("ann@example.com");
    SignIn();
    // Places and types come as numbers and as text, and both forms must be understood: "2" still
    // gives silver and the number 2 still gives the second frame. The last record has a place and
    // nothing else.
    json rows = json::array({
        {{"rank_no", 1}, {"type", "x"}, {"score", "12x"}, {"name", "ann"}},
        {{"rank_no", "2"}, {"type", "7"}, {"score", "99999999999999999999"}, {"name", "a name far too long for the row"}},
        {{"rank_no", 0}, {"type", "0"}, {"score", "0"}, {"name", "nobody"}},
        {{"rank_no", 12}, {"type", 2}, {"score", 1500}, {"name", "line\nbreak"}},
        {{"rank_no", 5}},
    });
    Fault(online::Paths::Ranking, 200, RankingBody(rows));
    Run("press Canvas/Ranking\nwait 0.6\n");
    const json shown = Ranking()["panel"]["rows"];
    ASSERT_EQ(shown.size(), 5u) << Ranking();
    EXPECT_EQ(shown[0]["medal"], "medal_gold");
    EXPECT_EQ(shown[0]["frame"], "rank_row_1");  // the template's frame for a type that is no number
    // Text that merely starts with digits is rejected whole: "12x" does not become 12.
    EXPECT_EQ(shown[0]["score"], "");
    EXPECT_EQ(shown[1]["medal"], "medal_silver");
    EXPECT_EQ(shown[1]["frame"], "rank_row_1");  // no frame for type 7
    EXPECT_EQ(shown[1]["score"], "");            // past 64 bits
    // The name is cut after ten characters and ends in an ellipsis, written here as its three
    // UTF-8 bytes.
    EXPECT_EQ(shown[1]["name"], "a name far\xE2\x80\xA6");
    EXPECT_EQ(shown[2]["place"], "");  // place 0: no place, and the row's groups as they were made
    EXPECT_EQ(shown[2]["medal"], nullptr);
    // A score of 0 is shown as no score.
    EXPECT_EQ(shown[2]["score"], "");
    EXPECT_EQ(shown[3]["place"], "12");
    EXPECT_EQ(shown[3]["frame"], "rank_row_2");
    EXPECT_EQ(shown[3]["score"], "1,500");
    // A line break in a name becomes a space, which keeps the row on one line.
    EXPECT_EQ(shown[3]["name"], "line break");
    EXPECT_EQ(shown[4]["place"], "5");
    EXPECT_EQ(shown[4]["name"], "");
}

// Of the six addresses just the first yields a picture. The other rows must keep the default
// avatar, and the log must not mention the failures.
TEST_F(RankingTest, AProfilePictureThatDoesNotComeLeavesTheRowsOwnQuietly) {
    NewPlayer("ann@example.com");
    SignIn();
    const std::string base = "https://127.0.0.1:" + std::to_string(port);
    const struct {
        const char* name;
        std::string address;
        bool arrives;
    } cases[] = {
        {"the service's picture", base + "/static/avatar.png", true},
        {"bytes that are no picture", base + "/static/broken.png", false},
        {"no such picture", base + "/static/missing.png", false},
        {"an address of no host", "avatar.png", false},
        {"not a web address", "file:///etc/passwd", false},
        {"none", "", false},
    };
    json rows = json::array();
    int place = 0;
    // Rows come back in the order of the cases, places 1 to 6, so the index of a shown row is also
    // the index of its case.
    for (const auto& c : cases) rows.push_back({{"rank_no", ++place}, {"name", c.name}, {"img_profile", c.address}});
    Fault(online::Paths::Ranking, 200, RankingBody(rows));
    // Status and content type both claim a proper picture, so the bytes themselves have to give it
    // away.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/static/broken.png"}, {"status", 200}, {"body_base64", "bm90IGEgcGljdHVyZQ=="},
                                         {"content_type", "image/png"}})
                  .status,
              200);
    // The mark must not contain the word "picture": the text searched below starts with the mark
    // itself and would then match.
    const std::string mark = "test: the avatars are asked for";
    pw::Log::Info(mark);
    Run("press Canvas/Ranking\nwait 0.6\n");
    const json shown = Ranking()["panel"]["rows"];
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        if (cases[i].arrives) EXPECT_EQ(shown[i]["picture"].get<std::string>().rfind("@picture/", 0), 0u);
        else EXPECT_EQ(shown[i]["picture"], "avatar_default");
    }
    std::string log = pw::Log::Recent(300);
    log = log.substr(log.rfind(mark));
    EXPECT_EQ(log.find("picture"), std::string::npos) << log;
    EXPECT_EQ(log.find("broken.png"), std::string::npos) << log;
}

// The service's reply has 150 rows, and the panel must keep the first 100 in the reply's order, so
// the last one shown has place 100.
TEST_F(RankingTest, AtMostAHundredRowsAreLaidOutAndTheListScrolls) {
    NewPlayer("ann@example.com");
    SignIn();
    json rows = json::array();
    for (int i = 1; i <= 150; ++i) rows.push_back({{"rank_no", i}, {"type", "1"}, {"score", std::to_string(10000 - i)}, {"name", "p" + std::to_string(i)}});
    Fault(online::Paths::Ranking, 200, RankingBody(rows));
    Run("press Canvas/Ranking\nwait 0.6\n");
    json shown = Ranking()["panel"]["rows"];
    ASSERT_EQ(shown.size(), 100u);
    EXPECT_EQ(shown[99]["place"], "100");
    // The list shows the rows that fit, from the top, and the wheel brings the later ones.
    EXPECT_TRUE(shown[0]["visible"]);
    EXPECT_FALSE(shown[99]["visible"]);
    Leaderboard* panel = Panel();
    ASSERT_NE(panel, nullptr);
    const pw::GameObject* content = panel->content.get();
    // Measured once before scrolling. Its centre is where the wheel turns and where the drag
    // begins, so the pointer is over the list for both.
    const pw::ScreenRect area = pw::UILayout::RectOf(*content, engine().ScreenSize());
    // The wheel is set again before each frame, 200 times, which is enough to bring the hundredth
    // row into view.
    for (int i = 0; i < 200; ++i) {
        engine().input().MoveTo(area.centre);
        engine().input().wheel = -1;
        engine().RunFrame();
    }
    shown = Ranking()["panel"]["rows"];
    EXPECT_FALSE(shown[0]["visible"]);
    EXPECT_TRUE(shown[99]["visible"]);
    // A finger dragging down the list brings the first rows back.
    pw::Input& input = engine().input();
    // The press gets a frame of its own before the pointer moves, so the list sees where the drag
    // starts.
    input.Press(area.centre);
    engine().RunFrame();
    for (int step = 1; step <= 40; ++step) {
        // Screen y grows downwards. Forty steps of 400 add up to 16000, far enough to return from
        // the last row to the first.
        input.MoveTo({area.centre.x, area.centre.y + step * 400.0f});
        engine().RunFrame();
    }
    input.Release(input.pointer);
    engine().RunFrame();
    shown = Ranking()["panel"]["rows"];
    EXPECT_TRUE(shown[0]["visible"]);
    EXPECT_FALSE(shown[99]["visible"]);
}

// Follows the button through a slow reply, a press during the wait and five kinds of failure, then
// one real answer.
TEST_F(RankingTest, RefreshIsLockedUntilTheRowsAreRebuiltAndUsableAgainAfterAFailure) {
    const Player ann = NewPlayer("ann@example.com");
    SaveScore(ann, 100);
    SignIn();
    Run("press Canvas/Ranking\n");
    // Asked for at once: the button waits for the list.
    Run("wait 0.6\n");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->RefreshUsable());
    EXPECT_EQ(Ranking()["panel"]["rows"].size(), 1u);

    const std::string refresh = "CanvasGlobal/Leaderboard/Popup/Refresh";
    // The 400 ms delay keeps the reply on its way long enough to look at the panel in its locked
    // state.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::Ranking}, {"status", 200}, {"delay_ms", 400},
                                         {"body", RankingBody(json::array({{{"rank_no", 1}, {"name", "ann"}}, {{"rank_no", 2}}}))}})
                  .status,
              200);
    std::istringstream press("press " + refresh + "\n");
    // Run on the runner directly, with Quiet left until later, so the next checks see the panel
    // before the delayed reply arrives.
    ASSERT_EQ(runner->Run(press, "test"), 0);
    EXPECT_FALSE(Panel()->RefreshUsable());
    // The old rows go as soon as the refresh starts, not when the new ones come.
    EXPECT_TRUE(Ranking()["panel"]["rows"].empty());
    EXPECT_FALSE(Ranking()["panel"]["refresh"]);
    // A second press while the list is on its way does nothing.
    std::istringstream again("press " + refresh + "\n");
    ASSERT_EQ(runner->Run(again, "test"), 0);
    Quiet();
    EXPECT_TRUE(Panel()->RefreshUsable());
    EXPECT_EQ(Ranking()["panel"]["rows"].size(), 2u);
    // One request from opening the panel and one from the first refresh; the press on the locked
    // button added none.
    EXPECT_EQ(Requests(online::Paths::Ranking).size(), 2u);

    // Includes a 500 whose body would pass as a ranking, and a list whose single entry is a number
    // and not a record. Both must leave the list empty.
    const struct {
        const char* name;
        int status;
        std::string body;
    } failures[] = {
        {"500 with valid JSON", 500, RankingBody(json::array({{{"rank_no", 1}}}))},
        {"garbage", 200, "not json at all"},
        {"truncated", 200, R"({"data":[{"rank_no":1,"name":"a)"},
        {"a word where the list belongs", 200, R"({"status":"success","data":"none"})"},
        {"a row that is no record", 200, R"({"data":[3]})"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        Fault(online::Paths::Ranking, f.status, f.body);
        Run("press " + refresh + "\n");
        // The next turn presses the same button, so a lock left behind by one failure would also
        // spoil the cases after it.
        EXPECT_TRUE(Panel()->RefreshUsable());
        EXPECT_TRUE(Ranking()["panel"]["rows"].empty());
        EXPECT_EQ(runner->Dump()["scene"], "main");
    }
    // And it works again once the service answers.
    Run("press " + refresh + "\n");
    // The faults are used up, so this is the service's real ranking: ann alone, with the 100 saved
    // at the start.
    EXPECT_EQ(Ranking()["panel"]["rows"].size(), 1u);
    EXPECT_TRUE(Panel()->RefreshUsable());
}

// Starting the level spends a heart, and Again looks at what is left. From 3 hearts 2 remain and
// the game starts again; from 1 none remain and the start screen opens. An unknown count also
// leads to the start screen, while trial play needs no hearts.
TEST_F(RankingTest, TheLevelRankingGoesHomeOrPlaysAgainByTheHeartsLeft) {
    const struct {
        const char* name;
        int hearts;  // -1: trial play
        bool spendFails;  // the level's heart spend fails, so no count is known
        const char* button;
        const char* scene;
    } cases[] = {
        {"again with a heart left", 3, false, "Again", "game"},
        {"again with the last heart spent", 1, false, "Again", "main"},
        {"again with no count known", 3, true, "Again", "main"},
        {"again in trial play", -1, false, "Again", "game"},
        {"home", 3, false, "Home", "main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
        Run("scene main\n");
        // The trial case follows cases that signed in, so the stored account has to go before it
        // starts.
        online::AccountStore(engine()).RemoveAccountKeys();
        if (c.hearts >= 0) {
            NewPlayer("ann@example.com", {{"hearts", c.hearts}});
            SignIn();
            // Registered after the sign-in and before the level starts, since that is when the
            // heart is spent. The body names 3 hearts under a 500 status, and that number must not
            // be believed.
            if (c.spendFails) Fault(online::Paths::UseHeart, 500, R"({"data":{"available":3}})");
            Run("level 1\n");
        } else {
            Run("scene main\npress Canvas/Trial\nwait 2\n");
        }
        Win(120);
        Run("press CanvasGlobal/MenuComplete/Image/Ranking\nwait 0.6\n");
        ASSERT_NE(Panel(), nullptr);
        EXPECT_FALSE(Panel()->isHome);
        EXPECT_TRUE(Shown("CanvasGlobal/Leaderboard/Popup/GroupGame"));
        // Stops the game clock, so that the check at the end of the turn shows leaving the panel
        // sets it running again, whichever button and scene the case has.
        engine().clock().timeScale = 0;
        Run(std::string("press CanvasGlobal/Leaderboard/Popup/GroupGame/") + c.button + "\nwait 0.5\n");
        EXPECT_EQ(runner->Dump()["scene"], c.scene);
        EXPECT_EQ(engine().clock().timeScale, 1);
    }
}

// Closes the panel once with the back key on the start screen and once with its own button over a
// result, and checks that what lies behind is still there.
TEST_F(RankingTest, ClosingTheLevelRankingLeavesTheResultPanelAndTheBackKeyClosesTheHomeOne) {
    NewPlayer("ann@example.com", {{"hearts", 3}});
    SignIn();
    Run("press Canvas/Ranking\nwait 0.6\nkey back\n");
    // The home panel shrinks away first; the start screen keeps running.
    EXPECT_EQ(runner->Dump()["scene"], "main");
    Run("wait 0.6\n");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(Shown("Canvas/PlayOnline"));

    Run("level 1\n");
    Win(120);
    Run("press CanvasGlobal/MenuComplete/Image/Ranking\nwait 0.6\npress CanvasGlobal/Leaderboard/Popup/Close\n");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuComplete"));
    // Still one upload: closing the ranking must not switch the result panel off and on, as that
    // would send the score again.
    EXPECT_EQ(Requests(online::Paths::SaveScore).size(), 1u);
}

}  // namespace
