// The start screen signed out, with its account panel open, and signed in, in a real window
// against the real service; saved as PNGs in the build tree (tests/app/screenshots).
#include "../support/ServiceWindowGame.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class AccountsScreenshotTest : public pwtest::ServiceWindowGame {};

// Takes one player through the whole panel and saves a picture at each stage; the body states no
// expectations of its own.
TEST_F(AccountsScreenshotTest, TheStartScreenSignedOutWithItsPanelAndSignedIn) {
    NewPlayer("ann@example.com");
    engine().LoadScene("main");
    Frames(60);
    ClosePopups();
    Save("start-signed-out.png");
    Press("Canvas/Login");
    Frames(60);
    // Needed after each press of Login as well as after loading, because CallLogin opens the terms
    // again.
    ClosePopups();
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", "not it");
    Press("Canvas/AllGroup/LoginGroup/Send");
    // Kept short, as the failure notice hides itself after two seconds.
    Frames(5);
    Save("sign-in-failed.png");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(90);
    Save("start-signed-in.png");
    // The sign-in above stored the account, so the reloaded screen offers Logout from its first
    // layout, without waiting for the service.
    engine().LoadScene("main");
    Frames(1);
    Press("Canvas/Logout");
    Frames(2);
    Press("Canvas/Login");
    Frames(60);
    ClosePopups();
    Press("Canvas/AllGroup/LoginGroup/Register");
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/MailGroup/Email", "ann@example");
    // Three characters are under the minimum of five, so the picture shows the length warning and
    // not the mismatch with "abd".
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/PassA", "abc");
    Type("Canvas/AllGroup/RegisterGroup/RegGroup/PassB", "abd");
    Press("Canvas/AllGroup/RegisterGroup/RegGroup/Send");
    Frames(5);
    Save("register-warnings.png");
}

}  // namespace

TEST_F(AccountsScreenshotTest, TheLevelScreenShowsTheHeartsTheServiceLeft) {
    NewPlayer("ann@example.com", {{"hearts", 3}});
    engine().LoadScene("main");
    Frames(60);
    ClosePopups();
    Press("Canvas/Login");
    Frames(60);
    ClosePopups();
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    // Play does nothing while the heart count is below one, so the count has to arrive before the
    // next press.
    Frames(90);
    Press("Canvas/PlayOnline");
    Frames(120);
    Save("level-signed-in.png");
}
