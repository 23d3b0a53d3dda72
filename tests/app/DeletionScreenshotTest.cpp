// The account deletion's question, its failure and its news on the start screen, and the
// level screen's settings with their delete-account button, in a real window against the
// real service; saved as PNGs in the build tree (tests/app/screenshots).
#include "../support/ServiceWindowGame.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class DeletionScreenshotTest : public pwtest::ServiceWindowGame {
protected:
    DeletionScreenshotTest() { headless = false; }
    void SignIn() {
        // The terms were agreed to at an earlier start; the sign-in shows them again.
        engine().settings().SetString("term", "term");
        engine().LoadScene("main");
        Frames(60);
        Press("Canvas/Login");
        Frames(60);
        Press("CanvasGlobal/TermOfService/Agree");
        Frames(30);
        engine().world().FindPath("Canvas/AllGroup/LoginGroup/Username")->GetComponent<pw::InputField>()->SetText("ann@example.com");
        engine().world().FindPath("Canvas/AllGroup/LoginGroup/Password")->GetComponent<pw::InputField>()->SetText(kPassword);
        Press("Canvas/AllGroup/LoginGroup/Send");
        Frames(90);
    }
};

TEST_F(DeletionScreenshotTest, TheQuestionAndTheNewsOnTheStartScreen) {
    NewPlayer("ann@example.com");
    SignIn();
    // The test's service announces a newer version; this picture is about the deletion.
    Press("CanvasGlobal/UpdatePrompt/Later");
    Frames(30);
    Press("Canvas/DeleteAccount");
    Frames(20);
    pw::test::SaveShot(engine(), "delete-confirm.png");
    // Once refused, then for real.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/api/puzzlewick/delete_account"}, {"status", 500}, {"body", "{}"}}).status, 200);
    Press("CanvasGlobal/Msg/Ok");
    Frames(20);
    pw::test::SaveShot(engine(), "delete-failed.png");
    Press("CanvasGlobal/Msg/Ok");
    Press("Canvas/DeleteAccount");
    Press("CanvasGlobal/Msg/Ok");
    Frames(20);
    pw::test::SaveShot(engine(), "delete-success.png");
}

TEST_F(DeletionScreenshotTest, TheLevelScreensSettingsOfferTheDeletion) {
    NewPlayer("ann@example.com");
    SignIn();
    Press("Canvas/PlayOnline");
    Frames(240);
    Press("Canvas/Panel/Pause");
    Frames(40);
    Press("CanvasGlobal/MenuPause/Image/SettingsBtn");
    Frames(40);
    pw::test::SaveShot(engine(), "level-settings-delete.png");
}

}  // namespace
