// Sign-in, registration with a one-time code, the profile and account deletion, through
// real HTTPS.

#include "ServerFixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace pwtest {
namespace {

using Accounts = ServerFixture;

TEST_F(Accounts, SignInAnswersTheProfileWithANewTokenEachTime) {
    // The name is stored from one mix of upper and lower case and signed in with two others, so
    // all three spellings must lead to the same account.
    PostJson("/__test/account", {{"username", "Ann@Example.org"}, {"password", kPassword}, {"type", 2}});
    Answer first = PostForm("/api/puzzlewick/signin", {{"username", "ann@EXAMPLE.org"}, {"password", kPassword}});
    Answer second = PostForm("/api/puzzlewick/signin", {{"username", "ann@example.org"}, {"password", kPassword}});
    ASSERT_EQ(first.status, 200);
    json a = first.Json(), b = second.Json();
    // The id travels as text while the type is a number, and a client that parses them strictly
    // depends on that difference.
    EXPECT_EQ(a["data"]["user_id"], "1");
    EXPECT_EQ(a["data"]["type"], 2);
    EXPECT_EQ(a["data"]["name"], "ann");
    EXPECT_EQ(a["popup"], json({{"status", false}, {"image", ""}, {"link", ""}}));
    std::string token = a["data"]["user_token"];
    EXPECT_EQ(token.size(), 43u);
    // These characters need no escaping in a URL, which is why the token can be joined to the
    // query below as it is.
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(a["data"]["user_token"], b["data"]["user_token"]);
    // Both sign-ins stay valid: one token per sign-in, not one per account.
    EXPECT_EQ(Get("/api/puzzlewick/check_heart?user_id=1&user_token=" + token).status, 200);
    EXPECT_EQ(Get("/api/puzzlewick/check_heart?user_id=1&user_token=" + b["data"]["user_token"].get<std::string>()).status,
              200);
}

TEST_F(Accounts, AccountsAndSignInsOutliveARestart) {
    Player p = NewPlayer("ann@example.org", {{"hearts", 4}, {"boxes", 3}});
    Get("/api/puzzlewick/save_user_score" + p.Query() + "&score=77");
    Restart();
    EXPECT_EQ(Available(Get("/api/puzzlewick/check_heart" + p.Query())), 4);
    // The player began with 3 boxes and reads 4, so a box gained during play has to survive the
    // restart along with the starting values.
    EXPECT_EQ(Get("/api/puzzlewick/my_candy_box" + p.Query()).Json()["data"]["total_box"], 4);
    EXPECT_EQ(Get("/api/puzzlewick/get_user_ranking").Json()["data"][0]["score"], "77");
}

TEST_F(Accounts, WrongCredentialsAnswer200WithTheReasonAsText) {
    NewPlayer("ann@example.org");
    // A wrong password, an unknown name and a name that is no address at all are answered alike,
    // with status 200.
    const httplib::Params attempts[] = {
        {{"username", "ann@example.org"}, {"password", "wrong"}},
        {{"username", "nobody@example.org"}, {"password", kPassword}},
        {{"username", "not a name"}, {"password", kPassword}},
    };
    for (const auto& form : attempts) {
        Answer answer = PostForm("/api/puzzlewick/signin", form);
        EXPECT_EQ(answer.status, 200);
        // The status cannot tell success from failure here, so the type of "data" does: an object
        // is a profile, a string is a refusal.
        EXPECT_TRUE(answer.Json()["data"].is_string()) << answer.body;
        EXPECT_EQ(answer.body.find("user_token"), std::string::npos);
    }
    // A missing field is a malformed request rather than a failed sign-in, and that does get an
    // error status.
    EXPECT_EQ(PostForm("/api/puzzlewick/signin", {{"username", "ann@example.org"}}).status, 400);
}

TEST_F(Accounts, RegistrationWithTheCodeCreatesAnAccountThatSignsIn) {
    // The first step only sends a code; the account appears in the second. The address changes
    // case between the steps and again at sign-in, so each has to reduce it to the same form. Five
    // characters is the shortest password accepted.
    Answer first = PostForm("/api/confirm_seller_signup_app", {{"email", "New@Example.org"}, {"password", "abcde"}});
    ASSERT_EQ(first.status, 200) << first.body;
    std::string code = Get("/__test/otp?username=new@example.org").Json()["otp"];
    EXPECT_EQ(code.size(), 6u);
    EXPECT_NE(LogText().find(code), std::string::npos);  // the log is how the code is delivered

    Answer second = PostForm("/api/signup_with_otp_app",
                             {{"email", "new@example.org"}, {"password", "abcde"}, {"otp", code}, {"ref", "0"}});
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(Get("/__test/otp?username=new@example.org").Json()["otp"], code);  // still the last one sent
    // The code is single-use.
    EXPECT_EQ(PostForm("/api/signup_with_otp_app",
                       {{"email", "new@example.org"}, {"password", "abcde"}, {"otp", code}, {"ref", "0"}})
                  .status,
              409);

    json profile = PostForm("/api/puzzlewick/signin", {{"username", "NEW@example.org"}, {"password", "abcde"}}).Json();
    ASSERT_TRUE(profile["data"].is_object()) << profile;
    // The query is put together by hand because this account came through registration, not
    // through NewPlayer, which returns a Player that builds it.
    std::string query = "?user_id=" + profile["data"]["user_id"].get<std::string>() +
                        "&user_token=" + profile["data"]["user_token"].get<std::string>();
    EXPECT_EQ(profile["data"]["type"], 1);
    // What a fresh registration starts with: 5 hearts, 1 box and both tools present at zero rather
    // than left out.
    EXPECT_EQ(Get("/api/puzzlewick/check_heart" + query).Json()["data"]["available"], 5);
    EXPECT_EQ(Get("/api/puzzlewick/my_candy_box" + query).Json()["data"]["total_box"], 1);
    EXPECT_EQ(Get("/api/puzzlewick/my_extra_tool" + query).Json()["data"],
              json({{"ScoreX2", 0}, {"ScoreX3", 0}}));
}

TEST_F(Accounts, ACodeSentTwiceAtOnceMakesOneAccount) {
    PostForm("/api/confirm_seller_signup_app", {{"email", "twice@example.org"}, {"password", "abcde"}});
    std::string code = Get("/__test/otp?username=twice@example.org").Json()["otp"];
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock. The index is captured by value because the loop goes on changing it.
    std::vector<int> statuses(6);
    std::vector<std::thread> senders;
    for (size_t i = 0; i < statuses.size(); ++i)
        senders.emplace_back([&, i] {
            statuses[i] = PostForm("/api/signup_with_otp_app", {{"email", "twice@example.org"},
                                                                 {"password", "abcde"},
                                                                 {"otp", code},
                                                                 {"ref", "0"}})
                              .status;
        });
    // All threads must be joined before the statuses are read.
    for (std::thread& sender : senders) sender.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
    // Which refusal a losing request gets depends on how far the winner had come, so either is
    // accepted; what matters is that exactly one succeeds.
    for (int status : statuses) EXPECT_TRUE(status == 200 || status == 409 || status == 400) << status;
    json profile = PostForm("/api/puzzlewick/signin", {{"username", "twice@example.org"}, {"password", "abcde"}}).Json();
    EXPECT_EQ(profile["data"]["user_id"], "1");
}

TEST_F(Accounts, RegistrationByPhoneWithAReferrerGivesTheReferrerABox) {
    Player referrer = NewPlayer("ref@example.org", {{"boxes", 0}});
    // The number is entered with spaces but looked up and used without them below, so both forms
    // must reduce to +628123456789.
    ASSERT_EQ(PostForm("/api/confirm_seller_signup_app", {{"phone", "+62 812 3456 789"}, {"password", "abcde"}}).status,
              200);
    // The plus sign is written as %2B because a bare one in a query decodes to a space.
    std::string code = Get("/__test/otp?username=%2B628123456789").Json()["otp"];
    Answer done = PostForm("/api/signup_with_otp_app",
                           {{"phone", "+628123456789"}, {"password", "abcde"}, {"otp", code}, {"ref", referrer.id}});
    ASSERT_EQ(done.status, 200) << done.body;
    // The referrer was created with 0 boxes, so the 1 read here is the reward for the registration
    // that carried its id in "ref".
    EXPECT_EQ(Get("/api/puzzlewick/my_candy_box" + referrer.Query()).Json()["data"]["total_box"], 1);
    EXPECT_EQ(PostForm("/api/puzzlewick/signin", {{"username", "+628123456789"}, {"password", "abcde"}})
                  .Json()["signin_by"],
              "phone");
    // A client that leaves the '+' unencoded sends a space in its place: the same account.
    auto unencoded = Client()->Post("/api/puzzlewick/signin", "username=+628123456789&password=abcde",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(unencoded);
    EXPECT_TRUE(json::parse(unencoded->body)["data"].is_object()) << unencoded->body;
}

TEST_F(Accounts, TheFirstStepChecksItsFields) {
    // Has to exist before the table runs, as the row expecting 409 registers the same address in
    // another case.
    NewPlayer("taken@example.org");
    struct Case {
        httplib::Params form;
        int status;
    };
    const Case cases[] = {
        {{{"password", "abcde"}}, 400},
        {{{"email", "someone@example.org"}}, 400},
        {{{"email", "someone@example.org"}, {"password", "abcd"}}, 400},
        {{{"email", "not-an-address"}, {"password", "abcde"}}, 400},
        {{{"phone", "someone@example.org"}, {"password", "abcde"}}, 400},
        {{{"email", "someone@example.org"}, {"password", std::string(2000, 'x')}}, 400},
        {{{"email", "Taken@example.org"}, {"password", "abcde"}}, 409},
        {{{"email", "someone@example.org"}, {"password", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"}}, 200},
    };
    for (const Case& c : cases) EXPECT_EQ(PostForm("/api/confirm_seller_signup_app", c.form).status, c.status);
}

TEST_F(Accounts, WrongCodesUseUpTheAttemptsAndAnExpiredCodeIsRefused) {
    PostForm("/api/confirm_seller_signup_app", {{"email", "late@example.org"}, {"password", "abcde"}});
    std::string code = Get("/__test/otp?username=late@example.org").Json()["otp"];
    // Picks a code sure to differ from the real one, even if the real one happens to be 000000.
    std::string wrong = code == "000000" ? "111111" : "000000";
    auto second = [&](const std::string& otp, const std::string& password) {
        return PostForm("/api/signup_with_otp_app",
                        {{"email", "late@example.org"}, {"password", password}, {"otp", otp}, {"ref", "0"}});
    };
    // This counts as an attempt too: 1 here and 3 wrong codes below make 4, which leaves the fifth
    // for the right code.
    EXPECT_EQ(second(code, "other").status, 400);  // the right code with another password
    for (int i = 0; i < 3; ++i) EXPECT_EQ(second(wrong, "abcde").status, 400);
    EXPECT_EQ(second(code, "abcde").status, 200);  // the fifth attempt is still open

    // A new address is needed because the first one now has an account.
    PostForm("/api/confirm_seller_signup_app", {{"email", "later@example.org"}, {"password", "abcde"}});
    std::string expiring = Get("/__test/otp?username=later@example.org").Json()["otp"];
    // Moves the server's clock past the code's lifetime without waiting. The code is right and no
    // attempt has been used, so its age is the one reason left to refuse it.
    PostJson("/__test/clock", {{"advance", 601}});
    EXPECT_EQ(PostForm("/api/signup_with_otp_app",
                       {{"email", "later@example.org"}, {"password", "abcde"}, {"otp", expiring}, {"ref", "0"}})
                  .status,
              400);

    PostForm("/api/confirm_seller_signup_app", {{"email", "guess@example.org"}, {"password", "abcde"}});
    std::string guessed = Get("/__test/otp?username=guess@example.org").Json()["otp"];
    std::string miss = guessed == "000000" ? "111111" : "000000";
    // Five misses use up every attempt, so the right code sent sixth is refused although it has
    // not expired.
    for (int i = 0; i < 5; ++i)
        PostForm("/api/signup_with_otp_app",
                 {{"email", "guess@example.org"}, {"password", "abcde"}, {"otp", miss}, {"ref", "0"}});
    EXPECT_EQ(PostForm("/api/signup_with_otp_app",
                       {{"email", "guess@example.org"}, {"password", "abcde"}, {"otp", guessed}, {"ref", "0"}})
                  .status,
              400);
}

TEST_F(Accounts, AbandonedRegistrationsAreForgottenOnceExpired) {
    PostForm("/api/confirm_seller_signup_app", {{"email", "gone@example.org"}, {"password", "abcde"}});
    PostJson("/__test/clock", {{"advance", 601}});
    // The later registration gives the server its occasion to drop the expired one; the table is
    // read directly because no answer would show a leftover row.
    PostForm("/api/confirm_seller_signup_app", {{"email", "next@example.org"}, {"password", "abcde"}});
    // The order matters: Stop lets the serving thread finish, join waits for it, and only then is
    // the server object destroyed, so the test opens the database after the server has let go of
    // it.
    app->Stop();
    serving.join();
    app.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir + "/puzzlewick.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT group_concat(username) FROM pending", -1, &stmt, nullptr);
    // An aggregate without GROUP BY returns one row even for an empty table, so this step succeeds
    // either way. A leftover registration would show as a second name in the list, and an empty
    // table as null.
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "next@example.org");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // The server was taken down by hand, so it is started again to leave the fixture running as it
    // was found.
    StartServer();
}

TEST_F(Accounts, AnUnknownIdOrTokenIsRefusedWith401) {
    Player ann = NewPlayer("ann@example.org");
    Player bob = NewPlayer("bob@example.org");
    // Another player's token, an unknown token of the right length, one half missing, and ids that
    // equal the real one only after loose number parsing, such as 01 or 1 followed by a space. The
    // quoted row would match every account if the id were pasted into the SQL text.
    const std::string cases[] = {
        "?user_id=" + ann.id + "&user_token=" + bob.token,
        "?user_id=" + ann.id + "&user_token=" + std::string(43, 'A'),
        "?user_id=" + ann.id,
        "?user_token=" + ann.token,
        "?user_id=0" + ann.id + "&user_token=" + ann.token,
        "?user_id=" + ann.id + "%20&user_token=" + ann.token,
        "?user_id=1%27%20OR%201=1--&user_token=" + ann.token,
        "",
    };
    for (const std::string& query : cases) {
        EXPECT_EQ(Get("/api/puzzlewick/get_user_profile" + query).status, 401) << query;
        EXPECT_EQ(Get("/api/puzzlewick/use_heart" + query).status, 401) << query;
        // A stranger learns nothing about the other fields either.
        std::string more = query.empty() ? "?" : query + "&";
        // Both extra fields are invalid on purpose: the answer must still be 401, which shows that
        // the player is checked before the fields are.
        EXPECT_EQ(Get("/api/puzzlewick/save_user_score" + more + "score=x").status, 401) << query;
        EXPECT_EQ(Get("/api/puzzlewick/my_extra_tool" + more + "use_type=x").status, 401) << query;
    }
    Answer profile = Get("/api/puzzlewick/get_user_profile" + ann.Query());
    ASSERT_EQ(profile.status, 200);
    // Reading the profile returns the token that was sent, unlike a sign-in, which issues a new
    // one.
    EXPECT_EQ(profile.Json()["data"]["user_token"], ann.token);
    EXPECT_TRUE(profile.Json()["popup"].is_object());
}

TEST_F(Accounts, DeletionRemovesEverythingAndTheNameCanRegisterAgain) {
    Player ann = NewPlayer("ann@example.org");
    Player bob = NewPlayer("bob@example.org");
    Get("/api/puzzlewick/save_user_score" + ann.Query() + "&score=900");
    Get("/api/puzzlewick/save_user_score" + bob.Query() + "&score=100");
    ASSERT_EQ(Get("/api/puzzlewick/get_user_ranking").Json()["data"].size(), 2u);

    ASSERT_EQ(Get("/api/puzzlewick/delete_account" + ann.Query()).status, 200);
    // The token dies with the account, so repeating the deletion is refused as unknown instead of
    // succeeding twice.
    EXPECT_EQ(Get("/api/puzzlewick/delete_account" + ann.Query()).status, 401);
    EXPECT_EQ(Get("/api/puzzlewick/check_heart" + ann.Query()).status, 401);
    json ranking = Get("/api/puzzlewick/get_user_ranking").Json()["data"];
    // Asserted before indexing, as the next line needs an entry to exist.
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0]["name"], "bob");
    // Text instead of a profile object means the sign-in was refused.
    EXPECT_EQ(PostForm("/api/puzzlewick/signin", {{"username", "ann@example.org"}, {"password", kPassword}})
                  .Json()["data"]
                  .is_string(),
              true);
    // A name still in use would get 409 here, so 200 shows that the deletion freed it.
    EXPECT_EQ(PostForm("/api/confirm_seller_signup_app", {{"email", "ann@example.org"}, {"password", "abcde"}}).status,
              200);
}

TEST_F(Accounts, NoPasswordOrTokenReachesTheLogOrTheDatabaseFile) {
    Player ann = NewPlayer("ann@example.org");
    Get("/api/puzzlewick/check_heart" + ann.Query());
    // Leaves a registration unfinished, so its password is covered while it is still waiting for
    // the code.
    PostForm("/api/confirm_seller_signup_app", {{"email", "reg@example.org"}, {"password", "registering-pass"}});
    std::string log = LogText();
    // Proves that the request was logged with the token masked; without this, finding no secret in
    // the log could simply mean that nothing was written.
    EXPECT_NE(log.find("check_heart?user_id=" + ann.id + "&user_token=***"), std::string::npos) << log;
    for (const std::string& secret : {ann.token, std::string(kPassword), std::string("registering-pass")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        // SQLite in write-ahead mode keeps recent changes in the -wal file until they are moved to
        // the main one, so a secret could sit in either.
        for (const char* file : {"/puzzlewick.db", "/puzzlewick.db-wal"}) {
            // Read as raw bytes, since a database file is not text and the secret may lie anywhere
            // in it.
            std::ifstream in(dataDir + file, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(secret), std::string::npos) << file;
        }
    }
}

}  // namespace
}  // namespace pwtest
