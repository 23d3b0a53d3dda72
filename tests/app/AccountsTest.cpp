// The start screen's account panel, played through the script runner against the real
// service over HTTPS on loopback, with the real SQLite settings and a keyring of the test's
// own (support/with-keyring.sh).
#include "app/ScriptRunner.h"

#include "../server/ServerFixture.h"
#include "online/WebApi.h"
#include "platform/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <chrono>
#include <sstream>

namespace {

using pwtest::json;

// Plays the sign-in, trial and registration forms by script lines, then compares four outside
// views of the result: the "online" part of the runner's JSON dump, the settings, the keyring
// entries and the requests the service recorded. A test plants replies or players through the
// fixture, calls Run, gives game time with Settle and reads Online. OpenGame swaps the runner but
// keeps the server and the data folder, so one test can stand for two starts of the game. A
// request count therefore covers the whole test, not one run of the game.
class AccountsTest : public pwtest::ServerFixture {
protected:
    void SetUp() override {
        // The base comes first: dataDir, port and app, which the lines below and OpenGame read,
        // belong to it.
        ServerFixture::SetUp();
        gameDir = dataDir + "-game";
        // A folder left behind by an interrupted run would bring its stored settings into this
        // test.
        std::filesystem::remove_all(gameDir);
        OpenGame();
    }
    void TearDown() override {
        // The game goes first, while its folder and the server it talks to still exist.
        runner.reset();
        std::filesystem::remove_all(gameDir);
        ServerFixture::TearDown();
    }
    // A new run of the game on the same data folder.
    void OpenGame() {
        // The old game is destroyed before the new one is built. Assigning over it would construct
        // the second while the first still had the same data folder in use.
        runner.reset();
        GameOptions options;
        options.engine.dataDir = gameDir;
        options.serverAddress = "https://127.0.0.1:" + std::to_string(port);
        // Lets the game verify the test server's certificate, which comes from the fixture's own
        // authority.
        options.caFile = app->Tls().caCert;
        runner = std::make_unique<ScriptRunner>(out, err, options);
    }
    // Runs the script, then frames until no transfer is in flight: the service hashes
    // passwords, which takes real time whatever the game's clock says.
    void Run(const std::string& script) {
        std::istringstream in(script);
        // A failed script ends this helper, not the calling test, because ASSERT returns from the
        // function it stands in. err is not cleared between runs, so its text may include messages
        // of earlier scripts.
        ASSERT_EQ(runner->Run(in, "test"), 0) << err.str();
        // The limit is 30 seconds of real time. Reaching it is no failure here: the loop just
        // ends, and the expectations after the call show what did not arrive.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (runner->app()->engine().http().Running() > 0 && std::chrono::steady_clock::now() < end)
            runner->app()->engine().RunFrame();
    }
    // Takes a new dump at each call, so a saved copy keeps the state of its moment and must be
    // read again after more frames.
    json Online() { return runner->Dump()["online"]; }
    // Script lines that open the panel and sign in with these texts.
    static std::string SignIn(const std::string& name, const std::string& pass) {
        // The texts run unquoted to the end of their line: spaces in a password are kept, while a
        // line break would begin another script command. The wait gives the panel time to open
        // before the typing.
        return "press Canvas/Login\nwait 0.6\ntype Canvas/AllGroup/LoginGroup/Username " + name +
               "\ntype Canvas/AllGroup/LoginGroup/Password " + pass + "\npress Canvas/AllGroup/LoginGroup/Send\n";
    }
    // Adds game time and then, through Run, waits for transfers in real time. Settle(0) sends
    // "wait 0.000000", which moves on as little as possible.
    void Settle(double seconds = 1) { Run("wait " + std::to_string(seconds) + "\n"); }
    std::vector<json> SignInRequests() {
        std::vector<json> found;
        // The list is in the order of arrival and holds the sign-ins of earlier runs of the game
        // and of the fixture's own players too, so back() is the latest.
        for (const json& r : json::parse(Get("/__test/requests").body))
            if (r["path"] == online::Paths::Signin) found.push_back(r);
        return found;
    }
    // Account requests that reached the service: not the content every screen asks for (the
    // version, the background, the solid-block pictures) nor the fixture's hooks.
    int ServiceRequests() {
        // Paths are compared whole, except that anything below /static/ is left out by its prefix.
        // Reading the list is a request as well, so its own path must not count.
        int count = 0;
        for (const json& r : json::parse(Get("/__test/requests").body))
            if (r["path"] != online::Paths::Version && r["path"] != online::Paths::Background && r["path"] != online::Paths::Images &&
                !r["path"].get<std::string>().starts_with("/static/") && r["path"] != "/__test/requests")
                ++count;
        return count;
    }
    // Every file of the game's data folder: the settings, their journal, the log.
    std::string DataBytes() {
        // Settings still held in memory would be missing from the files, and a search for a secret
        // would pass without having looked at them.
        runner->app()->engine().settings().Save();
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gameDir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The files are read as raw bytes and joined, so one find covers them all.
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    std::string gameDir;
    // The runner is built on these two streams and cannot copy them. They are declared before it
    // so that they are destroyed after it.
    std::ostringstream out, err;
    std::unique_ptr<ScriptRunner> runner;
};

// Two starts on one data folder: the first signs in by the form, the second from what the first
// stored. The searches at the end are made after both, so they cover what either run wrote.
TEST_F(AccountsTest, SigningInFromTheFormThenAgainAtTheNextStartKeepsNoSecretInTheClear) {
    Player player = NewPlayer("ann@example.com");
    Run("scene main\n" + SignIn("ann@example.com", kPassword));
    Settle();
    json online = Online();
    EXPECT_TRUE(online["signedIn"]);
    EXPECT_TRUE(online["account"]);
    EXPECT_EQ(online["userId"], player.id);
    EXPECT_TRUE(online["panel"]["play"]);
    EXPECT_TRUE(online["panel"]["logout"]);
    EXPECT_FALSE(online["panel"]["loginBtn"]);
    EXPECT_FALSE(online["panel"]["open"]);
    pw::Engine& engine = runner->app()->engine();
    EXPECT_TRUE(engine.credentials().usesKeyring());
    // The same "0" is stored after an exchange that failed with status 500, so this value alone
    // does not show that the service accepted the sign-in.
    EXPECT_EQ(engine.settings().GetString(online::Keys::Login), "0");

    // A new run signs in by itself with what was stored, without the form.
    OpenGame();
    Run("scene main\n");
    EXPECT_TRUE(Online()["panel"]["play"]);  // at once, before the reply
    Settle();
    std::vector<json> sent = SignInRequests();
    ASSERT_EQ(sent.size(), 3u);  // one for the fixture's player, the form's, the start's
    // The body is form-encoded, each space as %20, so the password has to be looked for in that
    // form.
    EXPECT_NE(sent.back()["body"].get<std::string>().find("correct%20horse%201"), std::string::npos) << sent.back();
    EXPECT_TRUE(Online()["account"]);

    // The token the service gave this run, and the password, are nowhere in the data folder.
    const std::optional<online::userdata> account = online::AccountStore(runner->app()->engine()).Account();
    // Both the account and its token must be there before the token is dereferenced below.
    ASSERT_TRUE(account && account->user_token);
    const std::string bytes = DataBytes();
    EXPECT_EQ(bytes.find(*account->user_token), std::string::npos);
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
    // A request body written to the log would hold the encoded password, which the search for the
    // plain text would miss.
    EXPECT_EQ(bytes.find("correct%20horse"), std::string::npos);
    EXPECT_NE(bytes.find("sign-in"), std::string::npos);  // the log is there and says what happened
}

// Five refusals run one after another in the same game, so each case also starts from what the
// previous sign-out left behind.
TEST_F(AccountsTest, AWrongPasswordOrARefusalShowsTheNoticeForTwoSecondsAndSignsOut) {
    NewPlayer("ann@example.com");
    struct Case {
        const char* name;
        json fault;  // none: the service's own answer to a wrong password
    } cases[] = {
        {"wrong password", nullptr},
        {"401", {{"path", online::Paths::Signin}, {"status", 401}, {"body", R"({"data":"no"})"}}},
        {"403", {{"path", online::Paths::Signin}, {"status", 403}, {"body", ""}}},
        {"no id or token", {{"path", online::Paths::Signin}, {"status", 200}, {"body", R"({"data":{"type":1},"popup":null})"}}},
        {"a word where a flag belongs",
         {{"path", online::Paths::Signin}, {"status", 200},
          {"body", R"({"data":{"user_id":"1","user_token":"t"},"popup":{"status":"yes"}})"}}},
    };
    for (const Case& c : cases) {
        if (!c.fault.is_null()) {
            ASSERT_EQ(PostJson("/__test/fault", c.fault).status, 200);
        }
        // With a planted reply the right password is typed, so the refusal can come from the reply
        // alone. Without one, "not it" makes the service itself refuse.
        Run("scene main\n" + SignIn("ann@example.com", c.fault.is_null() ? "not it" : kPassword));
        // No game time is added, because the notice goes away after two seconds and has to be seen
        // first.
        Settle(0);
        json online = Online();
        EXPECT_TRUE(online["panel"]["failed"]) << c.name;
        EXPECT_FALSE(online["signedIn"]) << c.name;
        EXPECT_FALSE(online["account"]) << c.name;
        EXPECT_EQ(online["username"], "") << c.name;
        // A refusal drops the stored password, so the next start has nothing to retry with. A
        // failed exchange, such as status 500, keeps it.
        EXPECT_FALSE(runner->app()->engine().credentials().Has(online::Keys::Password)) << c.name;
        Settle(2);
        EXPECT_FALSE(Online()["panel"]["failed"]) << c.name;
    }
}

// The reply has no "popup" key at all, unlike the refused ones, where a popup with a wrong type
// spoils an otherwise complete answer.
TEST_F(AccountsTest, AReplyWithoutItsAdvertisementStillSignsIn) {
    Player player = NewPlayer("ann@example.com");
    // Built from the real player's id and token, so the account the game stores is one the service
    // knows.
    const std::string body = R"({"status":"success","data":{"user_id":")" + player.id + R"(","user_token":")" +
                             player.token + R"(","type":"1"}})";
    ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::Signin}, {"status", 200}, {"body", body}}).status, 200);
    Run("scene main\n" + SignIn("ann@example.com", kPassword));
    Settle();
    EXPECT_TRUE(Online()["signedIn"]);
    EXPECT_TRUE(Online()["account"]);
    EXPECT_FALSE(Online()["panel"]["failed"]);
}

TEST_F(AccountsTest, AFailedExchangeKeepsTheCredentialsAndTheFormSendsWhatIsTypedNow) {
    NewPlayer("ann@example.com");
    // The body looks like a good sign-in, so only the status 500 can keep the game from taking it.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", online::Paths::Signin}, {"status", 500},
                                         {"body", R"({"data":{"user_id":"1","user_token":"x"}})"}})
                  .status,
              200);
    Run("scene main\n" + SignIn("ann@example.com", "typo"));
    Settle();
    // Logged only: the next start counts as signed in and tries the stored ones again.
    EXPECT_TRUE(Online()["signedIn"]);
    // The two flags part here: signedIn stays true on the stored credentials, while account needs
    // a reply that was accepted.
    EXPECT_FALSE(Online()["account"]);
    EXPECT_FALSE(Online()["panel"]["failed"]);
    EXPECT_EQ(runner->app()->engine().settings().GetString(online::Keys::Login), "0");

    // The form, open again in this run, sends the new text, not the stored "typo".
    Run("type Canvas/AllGroup/LoginGroup/Password " + std::string(kPassword) +
        "\npress Canvas/AllGroup/LoginGroup/Send\n");
    Settle();
    // The service must have received the retyped password. Sending the stored "typo" again would
    // be refused and fail the next check as well.
    EXPECT_NE(SignInRequests().back()["body"].get<std::string>().find("correct%20horse%201"), std::string::npos);
    EXPECT_TRUE(Online()["account"]);
}

// The service is stopped in the middle of a run, so the game meets a closed port after it has
// already started normally.
TEST_F(AccountsTest, NoServiceLeavesTheGameRunningAndTheGuestsProgressAsItWas) {
    Run("scene main\n");
    runner->app()->engine().settings().SetInt("Score1", 1234);
    // The order matters: Stop makes the serving thread return, join waits for that, and only then
    // may the server object the thread was using be destroyed.
    app->Stop();
    serving.join();
    app.reset();
    Run("scene main\n" + SignIn("ann@example.com", kPassword));
    Settle(2);
    EXPECT_FALSE(Online()["account"]);
    // The guest's score was written before the outage; neither loading the scene again nor the
    // failed sign-in may change it.
    EXPECT_EQ(runner->app()->engine().settings().GetInt("Score1"), 1234);
    Run("press Canvas/AllGroup/Close\nwait 1\n");
    EXPECT_EQ(runner->app()->engine().sceneName(), "main");
    StartServer();  // for TearDown
}

TEST_F(AccountsTest, SigningOutRemovesEveryAccountKeyAndTheKeyringEntries) {
    NewPlayer("ann@example.com");
    Run("scene main\n" + SignIn("ann@example.com", kPassword));
    Settle();
    // Planted so that the sign-out has a key to remove that signing in alone need not have
    // written.
    runner->app()->engine().settings().SetInt(online::Keys::ScoreDubble, 3);
    Run("press Canvas/Logout\nwait 0.1\n");
    pw::Engine& engine = runner->app()->engine();
    for (const char* key : {online::Keys::Login, online::Keys::Username, online::Keys::ScoreDubble})
        EXPECT_FALSE(engine.settings().HasKey(key)) << key;
    OpenGame();  // a new run asks the keyring itself
    // A new runner may have no app until its first script runs, hence the null test. In that case
    // nothing is checked here, and the same question is asked again after the scene has loaded.
    EXPECT_FALSE(runner->app() && runner->app()->engine().credentials().Has(online::Keys::Password));
    Run("scene main\n");
    EXPECT_FALSE(runner->app()->engine().credentials().Has(online::Keys::Password));
    EXPECT_FALSE(runner->app()->engine().credentials().Has(online::Keys::Datauser));
    EXPECT_TRUE(Online()["panel"]["trialBtn"]);
    EXPECT_TRUE(Online()["panel"]["loginBtn"]);
}

// The trial begins by the button and ends when "main" loads again. Two tools are planted
// beforehand, since a trial without any would prove nothing about their removal.
TEST_F(AccountsTest, TrialPlayLastsUntilTheStartScreenShowsAgainAndAnUnusedToolDoesNotOutliveIt) {
    Run("scene main\n");
    runner->app()->engine().settings().SetInt(online::Keys::ScoreDubble, 2);
    Run("press Canvas/Trial\nwait 0.5\n");
    EXPECT_EQ(runner->app()->engine().sceneName(), "game");
    EXPECT_TRUE(Online()["trial"]);
    Run("scene main\n");
    EXPECT_FALSE(Online()["trial"]);
    // Null both when the key is missing from the dump and when it is there without a value.
    EXPECT_TRUE(Online()["ScoreDubble"].is_null());
    EXPECT_EQ(ServiceRequests(), 0);  // a guest asks the service nothing
}

TEST_F(AccountsTest, TheRegistrationFormWarnsBeforeItSendsAnything) {
    struct Case {
        const char* type;  // Mail or Phone
        const char* address;
        const char* passA;
        const char* passB;
        // The expected warnings. "abcd" is too short and "abcde" is not. "abcde" against "abcdE"
        // differs in case only and still counts as a mismatch. "abc" against "xyz" gives just the
        // length warning, so a short password hides the mismatch.
        bool warnMail, warnPass, warnPassLengh;
    } cases[] = {
        {"Phone", "0612345678", "abcd", "abcd", false, false, true},
        {"Mail", "ann@example.com.", "abcde", "abcde", true, false, false},
        {"Mail", "Ann <ann@example.com>", "abcde", "abcdE", true, true, false},
        {"Mail", "ann@@example.com", "abc", "xyz", true, false, true},
        {"Mail", "ann@example", "abcde", "abcde", true, false, false},
    };
    for (const Case& c : cases) {
        // The two kinds of registration have separate address inputs, and the text must go into
        // the one that the button pressed below brings up.
        const std::string field = std::string(c.type) == "Mail" ? "MailGroup/Email" : "PhoneGroup/Phone";
        Run(std::string("scene main\npress Canvas/Login\nwait 0.6\npress Canvas/AllGroup/LoginGroup/Register\n") +
            "press Canvas/AllGroup/RegisterGroup/RegGroup/" + c.type + "\n" +
            "type Canvas/AllGroup/RegisterGroup/RegGroup/" + field + " " + c.address + "\n" +
            "type Canvas/AllGroup/RegisterGroup/RegGroup/PassA " + c.passA + "\n" +
            "type Canvas/AllGroup/RegisterGroup/RegGroup/PassB " + c.passB + "\n" +
            "press Canvas/AllGroup/RegisterGroup/RegGroup/Send\nwait 0.5\n");
        json panel = Online()["panel"];
        EXPECT_EQ(panel["warnMail"], c.warnMail) << c.address;
        EXPECT_EQ(panel["warnPass"], c.warnPass) << c.address;
        EXPECT_EQ(panel["warnPassLengh"], c.warnPassLengh) << c.address;
        // A warning leaves the form open for another try.
        EXPECT_TRUE(panel["register"]) << c.address;
    }
    // Checked once after all the cases, because the service's list covers the whole test.
    EXPECT_EQ(ServiceRequests(), 0);
}

TEST_F(AccountsTest, RegisteringWithTheOneTimeCodeMakesAnAccountToSignInWith) {
    const std::string reg = "Canvas/AllGroup/RegisterGroup/";
    Run("scene main\npress Canvas/Login\nwait 0.6\npress Canvas/AllGroup/LoginGroup/Register\n"
        "type " + reg + "RegGroup/MailGroup/Email new@example.com\n"
        "type " + reg + "RegGroup/PassA fresh pass 9\ntype " + reg + "RegGroup/PassB fresh pass 9\n"
        "press " + reg + "RegGroup/Send\nwait 1\n");
    EXPECT_TRUE(Online()["panel"]["code"]);
    EXPECT_FALSE(Online()["panel"]["register"]);
    // The test hook hands out the code that a real player would receive by message.
    const std::string code = json::parse(Get("/__test/otp?username=new@example.com").body)["otp"];
    // A fixed wrong code could happen to be the right one: if the service drew 000000, 111111 is
    // sent instead.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    // A wrong code is refused; the code step stays for another try.
    Run("type " + reg + "OtpGroup/Otp " + wrong + "\npress " + reg + "OtpGroup/Send\nwait 1\n");
    EXPECT_FALSE(Online()["panel"]["complete"]);
    EXPECT_TRUE(Online()["panel"]["code"]);
    Run("type " + reg + "OtpGroup/Otp " + code + "\npress " + reg + "OtpGroup/Send\nwait 1\n");
    EXPECT_TRUE(Online()["panel"]["complete"]);
    EXPECT_FALSE(Online()["signedIn"]);  // registering never signs in
    // Each match overwrites the one before, so this ends as the request with the right code, not
    // the refused first try.
    json last;
    for (const json& r : json::parse(Get("/__test/requests").body))
        if (r["path"] == online::Paths::RegisterOtp) last = r;
    EXPECT_NE(last["body"].get<std::string>().find("ref=0"), std::string::npos) << last;

    // Pressing Ok leads back to the sign-in form, where the new account proves itself with the
    // password typed at registration, spaces included.
    Run("press " + reg + "Complete/Ok\n" + "type Canvas/AllGroup/LoginGroup/Username new@example.com\n"
        "type Canvas/AllGroup/LoginGroup/Password fresh pass 9\npress Canvas/AllGroup/LoginGroup/Send\nwait 1\n");
    EXPECT_TRUE(Online()["account"]);
}

}  // namespace
