// Deleting the account from the start screen and from the level screen's settings, and the
// profile refresh, against the real service over HTTPS on loopback with the real settings
// and a keyring of the test's own.
#include "../support/OnlineGame.h"

#include "online/DeleteManager.h"
#include "ui/UserControl.h"

namespace {

using pwtest::json;

class DeletionTest : public pwtest::OnlineGame {
protected:
    // The level screen's settings, reached from the pause menu while the level plays.
    void OpenLevelSettings() {
        Run("level 1\npress Canvas/Panel/Pause\nwait 0.5\npress CanvasGlobal/MenuPause/Image/SettingsBtn\nwait 0.5\n");
    }
    bool HoldsAccount() {
        return engine().settings().HasKey(online::Keys::Login) && engine().credentials().Has(online::Keys::Password) &&
               engine().credentials().Has(online::Keys::Datauser);
    }
    // What the service says of a sign-in with this account's name and password now.
    bool ServiceSignsIn(const std::string& name) {
        const pwtest::Answer a = PostForm(online::Paths::Signin, {{"username", name}, {"password", kPassword}});
        return a.status == 200 && a.Json()["data"].is_object();
    }
    int Deletions() { return static_cast<int>(Requests(online::Paths::DeleteAccount).size()); }
    UserControl& Control() { return *engine().world().FindByName("UserControl")->GetComponent<UserControl>(); }
};

// Whichever way the player leaves the news, the keys are gone and the next start is signed out.
TEST_F(DeletionTest, TheStartScreensDeletionSignsOutBeforeItShowsSuccess) {
    for (const std::string leave : {"Ok", "Close", "back"}) {
        const std::string name = leave + "@example.com";
        const Player player = NewPlayer(name);
        SignIn(name);
        ASSERT_TRUE(Online()["deletion"]["button"]) << leave;
        engine().settings().SetInt(online::Keys::ScoreDubble, 2);  // a tool bought for the next level
        Run("press Canvas/DeleteAccount\n");
        EXPECT_EQ(Online()["deletion"]["message"], "Do you want to delete account?");
        EXPECT_EQ(Online()["deletion"]["status"], "delete");
        Run("press CanvasGlobal/Msg/Ok\n");
        json deletion = Online()["deletion"];
        EXPECT_EQ(deletion["message"], "success") << leave;
        EXPECT_FALSE(deletion["dimmed"]) << leave;
        EXPECT_FALSE(HoldsAccount()) << leave;  // already, before the player answers the news
        EXPECT_FALSE(engine().settings().HasKey(online::Keys::ScoreDubble)) << leave;
        EXPECT_FALSE(ServiceSignsIn(name)) << leave;
        EXPECT_EQ(Get(std::string(online::Paths::CheckHeart) + player.Query()).status, 401) << leave;

        const size_t signIns = Requests(online::Paths::Signin).size();
        Run((leave == "back" ? "key back" : "press CanvasGlobal/Msg/" + leave) + "\nwait 0.5\n");
        EXPECT_EQ(Dump()["scene"], "main") << leave;
        json online = Online();
        EXPECT_FALSE(online["signedIn"]) << leave;
        EXPECT_TRUE(online["panel"]["trialBtn"]) << leave;
        EXPECT_TRUE(online["panel"]["loginBtn"]) << leave;
        EXPECT_FALSE(online["deletion"]["button"]) << leave;
        EXPECT_EQ(Requests(online::Paths::Signin).size(), signIns) << leave;  // nothing to sign in with
    }
}

TEST_F(DeletionTest, TheLevelSettingsDeletionGoesStraightToASignedOutStartScreen) {
    NewPlayer("ann@example.com");
    SignIn();
    OpenLevelSettings();
    ASSERT_TRUE(Online()["deletion"]["button"]);
    Run("press CanvasGlobal/Settings/Image/Delete\n");
    EXPECT_EQ(Online()["deletion"]["message"], "Do you want to delete account?");
    Run("press CanvasGlobal/Msg/Ok\nwait 0.5\n");
    EXPECT_EQ(Dump()["scene"], "main");
    json online = Online();
    EXPECT_TRUE(online["deletion"]["message"].is_null());  // no news from the settings
    EXPECT_FALSE(online["signedIn"]);
    EXPECT_TRUE(online["panel"]["trialBtn"]);
    EXPECT_TRUE(online["panel"]["loginBtn"]);
    EXPECT_FALSE(HoldsAccount());
    EXPECT_FALSE(ServiceSignsIn("ann@example.com"));
    EXPECT_EQ(Deletions(), 1);
}

TEST_F(DeletionTest, CancelOrTheBackKeySendsNothing) {
    NewPlayer("ann@example.com");
    SignIn();
    Run("press Canvas/DeleteAccount\npress CanvasGlobal/Msg/Cancel\n");
    EXPECT_TRUE(Online()["deletion"]["message"].is_null());
    // The back key declines too, and only that: the start screen does not leave the game.
    Run("press Canvas/DeleteAccount\nkey back\nwait 0.2\n");
    EXPECT_TRUE(Online()["deletion"]["message"].is_null());
    EXPECT_FALSE(engine().quitting());
    OpenLevelSettings();
    Run("press CanvasGlobal/Settings/Image/Delete\npress CanvasGlobal/Msg/Cancel\nwait 1\n");
    EXPECT_TRUE(Online()["deletion"]["message"].is_null());
    EXPECT_EQ(Dump()["scene"], "game");
    // Over the settings, the back key closes the question and leaves the settings open.
    Run("press CanvasGlobal/Settings/Image/Delete\nkey back\nwait 0.5\n");
    EXPECT_TRUE(Online()["deletion"]["message"].is_null());
    EXPECT_TRUE(engine().world().FindPath("CanvasGlobal/Settings")->activeSelf());
    EXPECT_EQ(Deletions(), 0);
    EXPECT_TRUE(HoldsAccount());
    EXPECT_TRUE(ServiceSignsIn("ann@example.com"));
}

TEST_F(DeletionTest, AFailedDeletionLeavesTheAccountAndGivesTheScreenBack) {
    NewPlayer("ann@example.com");
    SignIn();
    engine().http().SetLimits([] {
        pw::HttpLimits limits;
        limits.textSeconds = 2;
        return limits;
    }());
    const std::string path = online::Paths::DeleteAccount;
    struct Case {
        const char* name;
        json fault;
        bool level;  // from the level screen's settings, else the start screen
    } cases[] = {
        {"500 with valid JSON", {{"path", path}, {"status", 500}, {"body", R"({"status":"success","data":{}})"}}, false},
        {"401", {{"path", path}, {"status", 401}, {"body", R"({"status":"failed","data":"no"})"}}, true},
        // The service answers too late to be heard, and then refuses, so the account is there after.
        {"delay past the limit", {{"path", path}, {"status", 503}, {"delay_ms", 3000}}, false},
        {"delay past the limit", {{"path", path}, {"status", 503}, {"delay_ms", 3000}}, true},
    };
    for (const Case& c : cases) {
        // The start screen signs in again by itself, with a new token.
        Run(c.level ? "level 1\n" : "scene main\nwait 1.2\n");
        const std::string datauser = online::AccountStore(engine()).Datauser();
        Fault(c.fault);
        if (c.level) {
            Run("press Canvas/Panel/Pause\nwait 0.5\npress CanvasGlobal/MenuPause/Image/SettingsBtn\nwait 0.5\n"
                "press CanvasGlobal/Settings/Image/Delete\npress CanvasGlobal/Msg/Ok\n");
        } else {
            Run("press Canvas/DeleteAccount\npress CanvasGlobal/Msg/Ok\n");
        }
        json deletion = Online()["deletion"];
        EXPECT_FALSE(deletion["dimmed"]) << c.name;
        EXPECT_EQ(deletion["status"], "failed") << c.name;
        EXPECT_EQ(deletion["message"], online::kDeleteFailedText) << c.name;
        EXPECT_TRUE(HoldsAccount()) << c.name;
        EXPECT_EQ(online::AccountStore(engine()).Datauser(), datauser) << c.name;
        EXPECT_EQ(Dump()["scene"], c.level ? "game" : "main") << c.name;
        // The message goes with its OK, and the button works again.
        Run("press CanvasGlobal/Msg/Ok\n");
        EXPECT_TRUE(Online()["deletion"]["message"].is_null()) << c.name;
        Run(c.level ? "press CanvasGlobal/Settings/Image/Delete\n" : "press Canvas/DeleteAccount\n");
        EXPECT_EQ(Online()["deletion"]["status"], "delete") << c.name;
        Run("press CanvasGlobal/Msg/Cancel\n");
    }
    EXPECT_TRUE(ServiceSignsIn("ann@example.com"));
}

TEST_F(DeletionTest, AGuestHasNoButtonAndWithoutAnAccountNothingIsSent) {
    Run("scene main\n");
    EXPECT_FALSE(Online()["deletion"]["button"]);  // signed out: the start screen offers none
    Control().CallDelete();
    Run("wait 0.5\n");
    EXPECT_FALSE(Online()["deletion"]["dimmed"]);
    Run("press Canvas/Trial\nwait 0.5\n");
    ASSERT_EQ(Dump()["scene"], "game");
    EXPECT_FALSE(Online()["deletion"]["button"]);

    // A level played without an account and without trial: the settings' button is there,
    // but a confirmation has nothing to delete.
    Run("scene main\nlevel 1\npress Canvas/Panel/Pause\nwait 0.5\npress CanvasGlobal/MenuPause/Image/SettingsBtn\nwait 0.5\n"
        "press CanvasGlobal/Settings/Image/Delete\npress CanvasGlobal/Msg/Ok\nwait 0.5\n");
    EXPECT_FALSE(Online()["deletion"]["dimmed"]);
    EXPECT_EQ(Dump()["scene"], "game");
    EXPECT_EQ(Deletions(), 0);
}

TEST_F(DeletionTest, TheProfileRefreshStoresAProfileOnlyWhenTheReplyHoldsAnAccount) {
    const Player player = NewPlayer("ann@example.com");
    SignIn();
    const std::string path = online::Paths::Profile;
    struct Case {
        const char* name;
        json fault;  // none: the service's own answer
        bool refreshed;
    } cases[] = {
        {"401", {{"path", path}, {"status", 401}, {"body", R"({"status":"failed","data":"no"})"}}, false},
        {"no account in data", {{"path", path}, {"status", 200}, {"body", R"({"status":"failed","data":"expired"})"}}, false},
        {"truncated", {{"path", path}, {"status", 200}, {"body", R"({"data":{"user_id":")" + player.id + "\",\"user_t"}}, false},
        {"the service's profile", nullptr, true},
    };
    for (const Case& c : cases) {
        if (!c.fault.is_null()) Fault(c.fault);
        ASSERT_EQ(PostJson("/__test/counts", {{"user_id", player.id}, {"hearts", 5}}).status, 200);
        Run("scene main\nwait 1.2\n");
        const std::string before = online::AccountStore(engine()).Datauser();
        // A count the stored profile does not hold, so a refreshed one shows.
        ASSERT_EQ(PostJson("/__test/counts", {{"user_id", player.id}, {"hearts", 4}}).status, 200);
        Control().GetUserProfile();
        Quiet();
        Run("wait 0.2\n");
        const std::string after = online::AccountStore(engine()).Datauser();
        EXPECT_EQ(Dump()["scene"], c.refreshed ? "game" : "main") << c.name;
        if (c.refreshed) {
            EXPECT_EQ(json::parse(after)["data"]["total_heart"], 4) << after;
            EXPECT_EQ(Online()["userId"], player.id) << c.name;
        } else {
            EXPECT_EQ(after, before) << c.name;
        }
        EXPECT_TRUE(HoldsAccount()) << c.name;
    }
    EXPECT_EQ(Requests(path).size(), 4u);
}

}  // namespace
