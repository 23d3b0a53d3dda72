// The start screen's candy boxes in a real window against the real service: the inventory with
// its counts, a box opening with its reward on the way to the tool, and the tool panel Play
// offers, also after the service refused the tool, and the inventory with no box left; saved as PNGs in the build tree
// (tests/app/screenshots).
#include "../support/ServiceWindowGame.h"
#include "app/GameApp.h"

#include "../server/ServerFixture.h"
#include "online/WebApi.h"
#include "platform/InputField.h"
#include "platform/Widgets.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

class ItemsScreenshotTest : public pwtest::ServiceWindowGame {
protected:
    void SetUp() override {
        ServiceWindowGame::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The terms were agreed to on an earlier start: the shots show the screens behind them.
        engine().settings().SetString("term", "term");
    }
};

TEST_F(ItemsScreenshotTest, TheInventoryWithItsCountsABoxOpeningAndTheToolOffer) {
    const Player player = NewPlayer("ann@example.com", {{"hearts", 4}, {"boxes", 3}, {"ScoreX2", 1}, {"ScoreX3", 2}});
    ASSERT_EQ(PostJson("/__test/next", {{"box_code", "ScoreX2"}}).status, 200);
    engine().LoadScene("main");
    Frames(60);
    Press("Canvas/Login");
    Frames(60);
    // Sign in shows the terms first; agreed to, they leave the sign-in form.
    if (pw::GameObject* terms = engine().world().FindByName("TermOfService"))
        if (pw::GameObject* agree = terms->Find("Agree")) {
            agree->GetComponent<pw::Button>()->Click();
            Frames(30);
        }
    Type("Canvas/AllGroup/LoginGroup/Username", "ann@example.com");
    Type("Canvas/AllGroup/LoginGroup/Password", kPassword);
    Press("Canvas/AllGroup/LoginGroup/Send");
    Frames(90);
    pw::test::SaveShot(engine(), "start-with-bag.png");
    Press("Canvas/Bag");
    Frames(40);
    pw::test::SaveShot(engine(), "inventory.png");
    Press("CanvasGlobal/Inventory/Open");
    // The box opens after half a second; the reward is shot halfway to its tool.
    Frames(31);
    Frames(30, false);
    pw::test::SaveShot(engine(), "inventory-opening.png");
    Frames(120);
    // With no box left the button is greyed.
    ASSERT_EQ(PostJson("/__test/counts", {{"user_id", std::stoi(player.id)}, {"boxes", 0}}).status, 200);
    Press("CanvasGlobal/Inventory/Close");
    Frames(40);
    Press("Canvas/Bag");
    Frames(40);
    pw::test::SaveShot(engine(), "inventory-empty.png");
    Press("CanvasGlobal/Inventory/Close");
    Frames(40);
    Press("Canvas/PlayOnline");
    Frames(10);
    pw::test::SaveShot(engine(), "tool-offer.png");
    // A refused tool greys both choices; playing without one is what is left.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/api/puzzlewick/my_extra_tool"}, {"status", 500}}).status, 200);
    Press("CanvasGlobal/ItemsUseed/Image/Score3/Button");
    Frames(10);
    pw::test::SaveShot(engine(), "tool-offer-refused.png");
}

}  // namespace
