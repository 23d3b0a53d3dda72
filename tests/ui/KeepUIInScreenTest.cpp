// A pop-up that would hang off a side of the screen slides back in when it opens.

#include <gtest/gtest.h>

#include "GameScene.h"
#include "platform/UILayout.h"
#include "platform/World.h"
#include "ui/KeepUIInScreen.h"

TEST(KeepUIInScreen, SlidesAPopUpBackInsideTheScreenWhenItOpens) {
    struct Case {
        float anchoredX;  // canvas units from the middle of a 720-pixel-wide screen
        float centreX;    // pixels, after opening
    } cases[] = {
        {-310, 100},                    // 50 px from the left edge: its half width in
        {320, 680 - (200.0f / 3 - 40)}, // 40 px from the right edge: back by a third less the room left
        {0, 360},                       // inside: left alone
        {-260, 100},                    // exactly at the left edge: already in
    };
    GameScene app;
    app.engine().SetDevices(std::make_unique<pw::NullRenderDevice>(pw::Vec2{720, 1280}), nullptr);
    app.engine().LoadScene("game");
    app.engine().RunFrame();
    pw::World& world = app.engine().world();
    pw::GameObject* canvas = world.FindPath("CanvasGlobal");
    ASSERT_NE(canvas, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchoredX);
        pw::GameObject* popup = world.CreateObject("Popup", canvas);
        popup->isUI = true;
        popup->rect.size = {200, 100};
        popup->rect.anchoredPosition = {c.anchoredX, 0};
        popup->SetActive(false);
        popup->AddComponent<KeepUIInScreen>();
        popup->SetActive(true);
        EXPECT_NEAR(pw::UILayout::RectOf(*popup, {720, 1280}).centre.x, c.centreX, 1e-3);
        world.Destroy(popup);
    }
}
