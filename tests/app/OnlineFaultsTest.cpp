// What a broken network or a broken service does to the game: every request of the online
// game meets each fault the service's test hooks can make (an error status with a valid body,
// an answer later than the time limit, garbage, a cut-off body, no service at all, counts
// below zero, a word where a flag belongs), and the game goes on running with the player's
// stored settings as they were. Through the real service over HTTPS on loopback, the real
// SQLite settings and a keyring of the test's own.
#include "../support/OnlineGame.h"

#include "level/LevelManager.h"
#include "ui/UserControl.h"

#include <sqlite3.h>

#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

using pwtest::json;

enum class Kind { Status500, Late, Garbage, Truncated, Refused, Negative, WordForFlag };

struct FaultCase {
    Kind kind;
    const char* name;
    json hook;  // what /__test/fault gets, without the path
};

const FaultCase kFaults[] = {
    {Kind::Status500, "500 with valid JSON",
     {{"status", 500}, {"body", R"({"status":"success","data":{"user_id":"1","user_token":"t","available":5,"total_box":3}})"}}},
    // The service takes longer than the game waits, then does the work anyway.
    {Kind::Late, "delay past the limit", {{"delay_ms", 1600}}},
    {Kind::Garbage, "garbage body", {{"status", 200}, {"body", "<html><body>502 Bad Gateway</body></html>"}}},
    {Kind::Truncated, "truncated body", {{"status", 200}, {"body", R"({"status":"success","data":{"user_id":"1","avail)"}}},
    {Kind::Refused, "refused connection", nullptr},
    {Kind::Negative, "negative counts",
     {{"status", 200},
      {"body", R"({"status":"success","data":{"available":-3,"total_box":-2,"ScoreX2":-1,"ScoreX3":-7,"type":-4,"use":-1}})"}}},
    {Kind::WordForFlag, "a word where a flag belongs",
     {{"status", 200}, {"body", R"({"status":"yes","Status":"maybe","popup":{"status":"yes","image":"x"},"data":{"available":"plenty"}})"}}},
};

bool ReadsTheBody(Kind f) { return f != Kind::Status500 && f != Kind::Late && f != Kind::Refused; }

class OnlineFaultsTest : public pwtest::OnlineGame {
protected:
    // Every row of settings.db, and the two keyring entries, as text. The token in "datauser"
    // is masked: each sign-in that succeeds gets a new one, which is not the fault's doing.
    std::map<std::string, std::string> Stored() {
        engine().settings().Save();
        std::map<std::string, std::string> rows;
        sqlite3* db = nullptr;
        const std::string file = gameDir + "/settings.db";
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, quote(value) FROM settings", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                // The life clock notes the moment and the time to the next life as it runs.
                if (key == "DateOfExit" || key == "RestLifeTimer") continue;
                rows[key] = std::to_string(sqlite3_column_int(stmt, 1)) + ":" +
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        pw::CredentialStore& keyring = engine().credentials();
        rows["keyring password"] = keyring.Get(online::Keys::Password).value_or("(none)");
        json datauser = json::parse(keyring.Get(online::Keys::Datauser).value_or("null"), nullptr, false);
        if (datauser.is_object() && datauser.contains("data") && datauser["data"].is_object())
            datauser["data"]["user_token"] = "*";
        if (datauser.is_object()) datauser.erase("popup");  // each sign-in's own offer
        rows["keyring datauser"] = datauser.dump();
        return rows;
    }
    // The keys whose values differ, with both values; "" when none does.
    static std::string Changes(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after) {
        std::string changes;
        std::map<std::string, std::string> all = before;
        all.insert(after.begin(), after.end());
        for (const auto& [key, ignored] : all) {
            auto was = before.find(key), is = after.find(key);
            const std::string a = was == before.end() ? "(absent)" : was->second;
            const std::string b = is == after.end() ? "(absent)" : is->second;
            if (a != b) changes += key + ": " + a + " -> " + b + "\n";
        }
        return changes;
    }
    // A fresh account on the service, held by the game as if it had signed in before.
    void HoldAccount(const std::string& name, const json& counts = json::object()) {
        const Player player = NewPlayer(name, counts);
        online::AccountStore accounts(engine());
        accounts.StoreCredentials(name, kPassword);
        accounts.SetDatauser(json{{"data", {{"user_id", player.id}, {"user_token", player.token}}}}.dump());
    }
    void Arm(const FaultCase& f, const std::string& path) {
        if (f.kind == Kind::Refused) {
            // Nothing listens on port 1 of loopback.
            engine().SetServerAddress("https://127.0.0.1:1");
            return;
        }
        json hook = f.hook;
        hook["path"] = path;
        Fault(hook);
    }
    // A hook's fault is used up by the request it was armed for.
    void Disarm() { engine().SetServerAddress("https://127.0.0.1:" + std::to_string(port)); }
};

// A level start spends a heart on the service; only a spend the service confirms with a count
// turns the stored score tool into the level's multiplier. Otherwise the tool waits for the
// next level, whatever the reply was.
TEST_F(OnlineFaultsTest, AHeartSpendWhoseReplyIsNotACountKeepsTheScoreTool) {
    Run("scene main\n");
    struct Case {
        const char* name;
        json fault;  // none: the service's own answer
        bool taken;
    } cases[] = {
        {"the service's count", nullptr, true},
        {"negative count", {{"status", 200}, {"body", R"({"data":{"available":-3}})"}}, true},
        {"500 with valid JSON", {{"status", 500}, {"body", R"({"data":{"available":4}})"}}, false},
        {"garbage body", {{"status", 200}, {"body", "<html>oops</html>"}}, false},
        {"truncated body", {{"status", 200}, {"body", R"({"data":{"availa)"}}, false},
        {"a word for the count", {{"status", 200}, {"body", R"({"data":{"available":"plenty"}})"}}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        HoldAccount("t" + std::to_string(++n) + "@example.com");
        Run("scene main\nwait 2\n");
        engine().settings().SetInt(online::Keys::ScoreDubble, 3);
        if (!c.fault.is_null()) {
            json hook = c.fault;
            hook["path"] = online::Paths::UseHeart;
            Fault(hook);
        }
        Run("level 1\nwait 2\n");
        const auto* level = LevelManager::THIS;
        ASSERT_NE(level, nullptr) << c.name;
        EXPECT_EQ(engine().settings().HasKey(online::Keys::ScoreDubble), !c.taken) << c.name;
        EXPECT_EQ(level->myscore, c.taken ? 3 : 0) << c.name;
        EXPECT_EQ(Dump()["state"], "Playing") << c.name;
    }
}

// One row a request. `signedIn`: the game holds an account (signed in at a start without
// faults) before the request; `reads`: the request decodes its reply, so the body faults
// apply (a request whose reply is not read takes any 2xx as done); `scene`: where the game
// stands after.
struct Flow {
    const char* name;
    const char* path;
    bool signedIn;
    bool reads;
    std::function<void()> setup;   // before the settings are read
    std::function<void()> action;  // sends the request
    const char* scene;
    json counts = json::object();  // what the account holds on the service
};

// Each fault on the requests named, one case a request and a fault.
class FaultTable : public OnlineFaultsTest {
protected:
    void Check(const std::set<std::string>& names) {
        Run("scene main\n");
        engine().http().SetLimits([] {
            pw::HttpLimits limits;
            limits.textSeconds = 1;
            limits.pictureSeconds = 1;
            return limits;
        }());
        const std::string reg = "Canvas/AllGroup/RegisterGroup/RegGroup/";
        const std::string registration = "press Canvas/Login\nwait 0.6\npress Canvas/AllGroup/LoginGroup/Register\ntype " +
                                         reg + "MailGroup/Email new@example.com\ntype " + reg + "PassA fresh pass 9\ntype " +
                                         reg + "PassB fresh pass 9\npress " + reg + "Send\nwait 2\n";
        auto script = [this](std::string lines) { return [this, lines] { Run(lines); }; };
        const auto nothing = [] {};
        const auto start = script("scene main\nwait 2\n");
        // A won level opens the result panel, which sends the score; the level's own results are
        // stored the first time, so a second win with the same score changes nothing of them.
        const auto win = [this] {
            Run("level 1\n");
            LevelManager::Score = 4321;
            LevelManager::THIS->gameStatus(GameState::Win);
            Run("wait 3\n");
        };
        const auto ranking = script("press Canvas/Ranking\nwait 2\n");
        const Flow flows[] = {
            {"automatic sign-in", online::Paths::Signin, true, true, nothing, start, "main"},
            {"heart count", online::Paths::CheckHeart, true, true, nothing, start, "main"},
            {"candy box count", online::Paths::CandyBox, true, true, nothing, start, "main"},
            {"tool counts", online::Paths::ExtraTool, true, true, nothing, start, "main"},
            {"box opening", online::Paths::OpenCandyBox, true, true, nothing,
             script("press Canvas/Bag\nwait 0.6\npress CanvasGlobal/Inventory/Open\nwait 2.5\n"), "main"},
            {"heart spend", online::Paths::UseHeart, true, true, script("level 1\nwait 1\n"), script("level 1\nwait 2\n"), "game"},
            {"score upload", online::Paths::SaveScore, true, true, win, win, "game"},
        // Play offers the held tool; choosing it asks the service to take one.
        {"tool use", online::Paths::ExtraTool, true, false, nothing,
         script("press Canvas/PlayOnline\nwait 0.5\npress CanvasGlobal/ItemsUseed/Image/Score3/Button\nwait 2\n"), "main",
         {{"hearts", 3}, {"ScoreX3", 1}}},
            {"ranking", online::Paths::Ranking, true, true, nothing, ranking, "main"},
            // The ranking shows the player's own row once a score is in, with its picture.
            {"ranking picture", "/static/avatar.png", true, true, [&] { win(); start(); }, ranking, "main"},
            {"profile refresh", online::Paths::Profile, true, true, nothing,
             [this] {
                 engine().world().FindByName("UserControl")->GetComponent<UserControl>()->GetUserProfile();
                 Run("wait 2\n");
             },
             "main"},
            {"deletion", online::Paths::DeleteAccount, true, false, nothing,
             script("press Canvas/DeleteAccount\npress CanvasGlobal/Msg/Ok\nwait 2\n"), "main"},
            {"registration", online::Paths::Register, false, false, nothing, script(registration), "main"},
            {"version check", online::Paths::Version, false, true, nothing, start, "main"},
            {"background address", online::Paths::Background, false, true, nothing, start, "main"},
            {"background picture", "/static/background.png", false, true, nothing, start, "main"},
            {"solid-block addresses", online::Paths::Images, false, true, script("level 1\nwait 1\n"),
             script("level 1\nwait 2\n"), "game"},
            {"solid-block picture", "/static/solid_block.png", false, true, script("level 1\nwait 1\n"),
             script("level 1\nwait 2\n"), "game"},
            // The sign-in's reply offers an advertisement, whose picture then comes.
            {"advertisement picture", "/static/ad.png", true, true,
             [this] {
                 const std::string base = "https://127.0.0.1:" + std::to_string(port);
                 ASSERT_EQ(PostJson("/__test/next", {{"ad", {{"image", base + "/static/ad.png"}, {"link", base + "/static/promo.html"}}}}).status, 200);
             },
             start, "main"},
        };
        int n = 0;
        size_t played = 0;
        for (const Flow& flow : flows) {
            if (!names.count(flow.name)) continue;
            ++played;
            for (const FaultCase& f : kFaults) {
                if (ReadsTheBody(f.kind) && !flow.reads) continue;
                const std::string what = std::string(flow.name) + ", " + f.name;
                online::AccountStore(engine()).RemoveAccountKeys();
                engine().settings().SetInt("Score1", 1234);  // progress of the player's own
                if (flow.signedIn) HoldAccount("p" + std::to_string(++n) + "@example.com", flow.counts);
                Run("scene main\nwait 2\n");
                flow.setup();
                const std::map<std::string, std::string> before = Stored();
                const size_t sent = Requests(flow.path).size();
                Arm(f, flow.path);
                flow.action();
                Disarm();
                // The fault met the request it was armed for (a refused one never arrives).
                if (f.kind != Kind::Refused) {
                    // The service logs a request once it has answered it, late ones too.
                    for (int i = 0; i < 30 && Requests(flow.path).size() <= sent; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    EXPECT_GT(Requests(flow.path).size(), sent) << what << ": not sent";
                }
                Run("wait 0.5\n");  // still running, frames and all
                EXPECT_EQ(Dump()["scene"], flow.scene) << what;
                std::map<std::string, std::string> after = Stored();
                if (std::string(flow.path) == online::Paths::Signin && ReadsTheBody(f.kind)) {
                    // A sign-in answer without an account to sign in with is a refusal: signed out,
                    // and nothing but the account keys goes with it.
                    for (const char* key : {online::Keys::Login, online::Keys::Username})
                        EXPECT_EQ(after.count(key), 0u) << what << ": " << key;
                    EXPECT_EQ(after["keyring password"], "(none)") << what;
                    EXPECT_EQ(after["keyring datauser"], "null") << what;
                    for (const auto& [key, value] : before) {
                        if (key != online::Keys::Login && key != online::Keys::Username && key.rfind("keyring ", 0) != 0) {
                            EXPECT_EQ(after[key], value) << what << ": " << key;
                        }
                    }
                } else {
                    EXPECT_EQ(Changes(before, after), "") << what;
                }
            }
        }
        EXPECT_EQ(played, names.size()) << "a request named has no row";
    }
};

// The account's own requests.
TEST_F(FaultTable, SignInHeartsProfileDeletionAndRegistration) {
    Check({"automatic sign-in", "heart count", "heart spend", "profile refresh", "deletion", "registration"});
}

TEST_F(FaultTable, CandyBoxesToolsScoresAndTheRanking) {
    Check({"candy box count", "tool counts", "box opening", "score upload", "tool use", "ranking", "ranking picture"});
}

TEST_F(FaultTable, TheServicesContent) {
    Check({"version check", "background address", "background picture", "solid-block addresses", "solid-block picture",
           "advertisement picture"});
}

}  // namespace
