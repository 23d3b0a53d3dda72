// Hearts, scores and the ranking, candy boxes and tools, and the content endpoints.

#include "ServerFixture.h"

namespace pwtest {
namespace {

using Play = ServerFixture;

TEST_F(Play, HeartsAreSpentToNoneAndRefillOnePerHalfHourUpToFive) {
    Player p = NewPlayer("ann@example.org", {{"hearts", 2}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/use_heart" + p.Query())), 1);
    EXPECT_EQ(Available(Get("/api/puzzlewick/use_heart" + p.Query())), 0);
    // The stock is now empty. The refusal still carries the count, so a client can show 0 without
    // asking again.
    Answer none = Get("/api/puzzlewick/use_heart" + p.Query());
    EXPECT_EQ(none.status, 409);
    EXPECT_EQ(Available(none), 0);

    // 29 minutes fall short of the half hour, and the single minute that follows completes it.
    // Testing both sides pins the step to 30 minutes.
    PostJson("/__test/clock", {{"advance", 29 * 60}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 0);
    PostJson("/__test/clock", {{"advance", 60}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 1);
    // The half hour in progress is kept: 29 more minutes complete the second heart.
    PostJson("/__test/clock", {{"advance", 29 * 60}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 1);
    PostJson("/__test/clock", {{"advance", 60}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 2);
    // A day holds 48 half hours, but the stock stops at 5.
    PostJson("/__test/clock", {{"advance", 24 * 3600}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 5);
}

TEST_F(Play, AFullStockStartsRefillingWhenItsFirstHeartIsSpent) {
    Player p = NewPlayer("ann@example.org");
    PostJson("/__test/clock", {{"advance", 5 * 3600}});  // long at the cap: no credit builds up
    EXPECT_EQ(Available(Get("/api/puzzlewick/use_heart" + p.Query())), 4);
    EXPECT_EQ(Available(Get("/api/puzzlewick/use_heart" + p.Query())), 3);
    // Had the five hours at the cap been saved up, the stock would be back at 5. Only the half
    // hour since the spending counts: 3 + 1 = 4.
    PostJson("/__test/clock", {{"advance", 30 * 60}});
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 4);
}

TEST_F(Play, ScoresOutsideZeroToAHundredMillionAreRefused) {
    Player p = NewPlayer("ann@example.org");
    // The first two miss the range by one. The rest are not plain digits: the last two decode to
    // "+5" and "5" with a space after it, which a lenient number parser would take.
    for (const char* score : {"-1", "100000001", "12.5", "1e3", "", "abc", "%2B5", "5%20"})
        EXPECT_EQ(Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=" + score).status, 400) << score;
    // A request without the parameter is refused just like one with an empty score.
    EXPECT_EQ(Get("/api/puzzlewick/save_user_score" + p.Query()).status, 400);
    // Both ends of the range are allowed. The count of 2 below shows that none of the nine refused
    // requests was stored.
    EXPECT_EQ(Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=0").status, 200);
    EXPECT_EQ(Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=100000000").status, 200);
    EXPECT_EQ(Get("/__test/counts?user_id=" + p.id).Json()["scores"], 2);
}

TEST_F(Play, OnlyANewPersonalBestGrantsABox) {
    Player p = NewPlayer("ann@example.org", {{"boxes", 0}});
    // 500 is the first best and earns a box, 400 is lower, the second 500 only equals the best,
    // and 501 beats it: two boxes from four saves.
    for (int score : {500, 400, 500, 501}) {
        Answer saved = Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=" + std::to_string(score));
        ASSERT_EQ(saved.status, 200);
        EXPECT_EQ(saved.Json()["status"], true);
    }
    EXPECT_EQ(Get("/api/puzzlewick/my_candy_box" + p.Query()).Json()["data"]["total_box"], 2);
}

TEST_F(Play, TheAdvertisementRotatesThroughNoneStillAndAnimated) {
    Player p = NewPlayer("ann@example.org");
    std::string base = "https://127.0.0.1:" + std::to_string(port);
    std::vector<json> popups;
    // Each save moves the rotation on one step, so the fourth is back at none. The score stays at
    // 1 throughout: the rotation does not wait for a new best.
    for (int i = 0; i < 4; ++i) popups.push_back(Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=1").Json()["popup"]);
    EXPECT_EQ(popups[0], json({{"status", false}, {"image", ""}, {"link", ""}}));
    EXPECT_EQ(popups[1]["image"], base + "/static/ad.png");
    EXPECT_EQ(popups[2]["image"], base + "/static/ad.gif");
    EXPECT_EQ(popups[2]["status"], true);
    EXPECT_EQ(popups[3]["image"], "");
    // Cutting off the base leaves the path that Get() expects, and the fetch shows that the
    // advertised address is really served.
    for (int i : {1, 2}) EXPECT_EQ(Get(popups[i]["image"].get<std::string>().substr(base.size())).status, 200);
}

TEST_F(Play, TheRankingOrdersBestScoresThenEarlierTimeThenId) {
    Player a = NewPlayer("a@example.org");
    Player b = NewPlayer("b@example.org", {{"type", 2}});
    Player c = NewPlayer("c@example.org");
    NewPlayer("never@example.org");  // no score: not ranked
    // c reaches 700 ten seconds before a and b do.
    Get("/api/puzzlewick/save_user_score" + c.Query() + "&score=700");
    PostJson("/__test/clock", {{"advance", 10}});
    Get("/api/puzzlewick/save_user_score" + a.Query() + "&score=700");
    Get("/api/puzzlewick/save_user_score" + b.Query() + "&score=700");
    // A lower score must not replace b's best of 700.
    Get("/api/puzzlewick/save_user_score" + b.Query() + "&score=50");
    PostJson("/__test/clock", {{"advance", 10}});
    // a's new best outweighs its later time and puts it first.
    Get("/api/puzzlewick/save_user_score" + a.Query() + "&score=1234567");

    json rows = Get("/api/puzzlewick/get_user_ranking").Json()["data"];
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> names;
    for (const json& row : rows) names.push_back(row["name"]);
    // c and b both have 700, and c stands first for being earlier, although b's account is older.
    // The names are the parts of the usernames before the @.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(rows[0]["score"], "1234567");
    // The rank is a JSON number, while score and type are strings. The comparisons are strict
    // about this, and so may a client be.
    EXPECT_EQ(rows[0]["rank_no"], 1);
    EXPECT_EQ(rows[2]["rank_no"], 3);
    EXPECT_EQ(rows[2]["type"], "2");
    std::string base = "https://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(rows[1]["img_profile"], base + "/static/avatar.png");

    // An account's own picture in the data folder replaces the default, in the ranking and
    // in its profile.
    std::filesystem::create_directories(dataDir + "/static");
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // next request. The server is not restarted and must notice it while running.
    std::ofstream(dataDir + "/static/avatar-" + c.id + ".png", std::ios::binary) << "\x89PNG c's face";
    EXPECT_EQ(Get("/api/puzzlewick/get_user_ranking").Json()["data"][1]["img_profile"],
              base + "/static/avatar-" + c.id + ".png");
    EXPECT_EQ(Get("/api/puzzlewick/get_user_profile" + c.Query()).Json()["data"]["img_profile"],
              base + "/static/avatar-" + c.id + ".png");
    EXPECT_EQ(Get("/static/avatar-" + c.id + ".png").body, "\x89PNG c's face");
}

TEST_F(Play, TheRankingStopsAtFifty) {
    // Password hashing is the slow part: players are made on a few threads at once.
    std::vector<std::thread> makers;
    // Maker t takes every fourth number from t on, 13 each, so 0 to 51 are covered once. NewPlayer
    // and Get open a client of their own for each call, so the threads share no connection.
    for (int t = 0; t < 4; ++t)
        makers.emplace_back([&, t] {
            for (int i = t; i < 52; i += 4) {
                Player p = NewPlayer("p" + std::to_string(i) + "@example.org");
                Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=" + std::to_string(i));
            }
        });
    for (std::thread& maker : makers) maker.join();
    json rows = Get("/api/puzzlewick/get_user_ranking").Json()["data"];
    // Of the scores 0 to 51, the best fifty run from 51 down to 2, so the players with 1 and 0
    // drop out.
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0]["score"], "51");
    EXPECT_EQ(rows[49]["score"], "2");
}

TEST_F(Play, ACandyBoxGivesTheToolItDrew) {
    Player p = NewPlayer("ann@example.org", {{"boxes", 2}});
    // The hook settles what the next box holds, so the result does not hang on the random draw.
    PostJson("/__test/next", {{"box_code", "ScoreX3"}});
    Answer opened = Get("/api/puzzlewick/open_candy_box" + p.Query());
    ASSERT_EQ(opened.status, 200);
    EXPECT_EQ(opened.Json()["data"]["code"], "ScoreX3");
    PostJson("/__test/next", {{"box_code", "Mystery"}});
    // A Mystery box is used up like any other but adds no tool, as the counts below show.
    EXPECT_EQ(Get("/api/puzzlewick/open_candy_box" + p.Query()).Json()["data"]["code"], "Mystery");
    // Both boxes are gone, so the third opening is refused as a conflict.
    EXPECT_EQ(Get("/api/puzzlewick/open_candy_box" + p.Query()).status, 409);
    json counts = Get("/__test/counts?user_id=" + p.id).Json();
    EXPECT_EQ(counts["boxes"], 0);
    EXPECT_EQ(counts["ScoreX2"], 0);
    EXPECT_EQ(counts["ScoreX3"], 1);
}

TEST_F(Play, BoxDrawsFavourScoreX2ThreeToOne) {
    Player p = NewPlayer("ann@example.org", {{"boxes", 400}});
    int x2 = 0, x3 = 0;
    for (int i = 0; i < 400; ++i) {
        // A code other than ScoreX2 lands in x3. If it were not ScoreX3, the comparison with the
        // held tools at the end would fail.
        std::string code = Get("/api/puzzlewick/open_candy_box" + p.Query()).Json()["data"]["code"];
        (code == "ScoreX2" ? x2 : x3)++;
    }
    EXPECT_EQ(x2 + x3, 400);
    // Three to one over 400 boxes means about 300 and 100. The draws repeat from run to run
    // because StartServer sets the seed.
    EXPECT_GT(x2, 250);  // 300 expected; the seeded run is fixed, the bound leaves room
    EXPECT_GT(x3, 60);
    json counts = Get("/__test/counts?user_id=" + p.id).Json();
    EXPECT_EQ(counts["ScoreX2"], x2);
    EXPECT_EQ(counts["ScoreX3"], x3);
}

TEST_F(Play, UsingAToolTakesOneAndRefusesWhatIsNotHeld) {
    Player p = NewPlayer("ann@example.org", {{"ScoreX2", 1}});
    std::string tool = "/api/puzzlewick/my_extra_tool" + p.Query();
    // A known tool that is not held gives 409, while a name that is no tool gives 400. Names are
    // case-sensitive, so scorex2 is unknown.
    EXPECT_EQ(Get(tool + "&use_type=ScoreX3").status, 409);
    EXPECT_EQ(Get(tool + "&use_type=scorex2").status, 400);
    EXPECT_EQ(Get(tool + "&use_type=").status, 400);
    EXPECT_EQ(Get(tool + "&use_type=ScoreX2").status, 200);
    EXPECT_EQ(Get(tool + "&use_type=ScoreX2").status, 409);
    // Without use_type the endpoint spends nothing and just reports the stock.
    EXPECT_EQ(Get(tool).Json()["data"], json({{"ScoreX2", 0}, {"ScoreX3", 0}}));
}

TEST_F(Play, ContentEndpointsGiveAbsoluteAddressesOfServedPictures) {
    std::string base = "https://127.0.0.1:" + std::to_string(port);
    json version = Get("/api/puzzlewick/get_version").Json();
    // This reply spells the key with a capital S, unlike the images reply below. JSON keys are
    // case-sensitive, so the two are not interchangeable.
    EXPECT_EQ(version["Status"], true);
    EXPECT_EQ(version["data"]["version"], "1.3.0");
    std::string background = Get("/api/puzzlewick/get_background").Json()["data"];
    json images = Get("/api/puzzlewick/images").Json();
    EXPECT_EQ(images["status"], true);
    for (const std::string& url : {background, images["data"]["image1"].get<std::string>(),
                                   images["data"]["image2"].get<std::string>(),
                                   images["data"]["image3"].get<std::string>()}) {
        // Asserted before the cut below, which is only meaningful when the address really begins
        // with the base.
        ASSERT_TRUE(url.starts_with(base + "/static/")) << url;
        Answer picture = Get(url.substr(base.size()));
        EXPECT_EQ(picture.status, 200);
        EXPECT_TRUE(picture.body.starts_with("\x89PNG")) << url;
    }
}

TEST_F(Play, StaticFilesComeFromTheDataFolderFirstAndNothingElseIsReachable) {
    std::filesystem::create_directories(dataDir + "/static");
    {
        // The inner scopes close the files, so their contents are on disk before the first
        // request.
        std::ofstream own(dataDir + "/static/background.png", std::ios::binary);
        own << "\x89PNG own picture";
    }
    {
        std::ofstream secret(dataDir + "/static/notes.txt");
        secret << "private";
    }
    EXPECT_EQ(Get("/static/background.png").body, "\x89PNG own picture");
    // The test puts no such page in the folder, so having a folder of one's own does not hide the
    // other pages.
    EXPECT_TRUE(Get("/static/privacy.html").body.find("<html>") != std::string::npos);
    // notes.txt does exist in the folder and is still refused. The two paths with dots try to
    // climb out of it, one with its slash written as %2F, and the last asks for a subfolder.
    for (const char* path : {"/static/notes.txt", "/static/missing.png", "/static/..%2Fpuzzlewick.db",
                             "/static/../puzzlewick.db", "/static/.hidden.png", "/static/tls/ca.key"})
        EXPECT_EQ(Get(path).status, 404) << path;
}

}  // namespace
}  // namespace pwtest
