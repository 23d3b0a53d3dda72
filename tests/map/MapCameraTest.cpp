// The map's camera: the view stays inside the map's bounds, follows a dragging finger, glides
// on after a flick and steps with the wheel. On a bare 720 x 1280 screen.

#include <gtest/gtest.h>

#include "map/MapCamera.h"
#include "platform/Engine.h"

namespace {

struct MapCameraTest : ::testing::Test {
    pw::Engine engine{pw::EngineOptions{}};
    MapCamera* camera = nullptr;

    void SetUp() override {
        camera = engine.world().CreateObject("LevelsMap")->AddComponent<MapCamera>();
        camera->Bounds = {-4, -6, 4, 40};
        engine.world().camera().orthographicSize = 5;
        engine.world().camera().position = {0, 0, -10};
        engine.RunFrame(1.0 / 60.0);
    }
    pw::Vec3 View() { return engine.world().camera().position; }
    void Frame() { engine.RunFrame(1.0 / 60.0); }
};

TEST_F(MapCameraTest, TheViewStaysInsideTheBounds) {
    // A view 10 high and 5.625 wide.
    struct Case {
        pw::Vec2 asked, got;
    } cases[] = {
        {{0, 10}, {0, 10}},
        {{0, -20}, {0, -1}},
        {{0, 100}, {0, 35}},
        {{3, 10}, {4 - 2.8125f, 10}},
        {{-3, 10}, {-4 + 2.8125f, 10}},
    };
    for (const Case& c : cases) {
        camera->SetPosition(c.asked);
        EXPECT_NEAR(View().x, c.got.x, 1e-5) << c.asked.x << "," << c.asked.y;
        EXPECT_NEAR(View().y, c.got.y, 1e-5) << c.asked.x << "," << c.asked.y;
        EXPECT_EQ(View().z, -10);
    }
}

TEST_F(MapCameraTest, BoundsNarrowerThanTheViewHoldItAgainstTheirFarSide) {
    // Bounds 10 wide under a view 12 wide: x is always the bounds' maximum less half the view.
    camera->Bounds = {-5, -100, 5, 100};
    engine.world().camera().orthographicSize = 12.0f * 1280 / 720 / 2;
    for (float x : {-50.0f, -1.0f, 0.0f, 1.0f, 50.0f}) {
        camera->SetPosition({x, 0});
        EXPECT_NEAR(View().x, -1, 1e-4) << x;
    }
}

TEST_F(MapCameraTest, TheMapFollowsADraggingFingerAndGlidesOnAfterIt) {
    camera->SetPosition({0, 10});
    pw::Input& input = engine.input();
    input.Press({360, 600});
    Frame();
    const pw::Vec3 grabbed = engine.ScreenToWorld({360, 600});
    for (int y = 620; y <= 700; y += 20) {
        input.MoveTo({360, static_cast<float>(y)});
        Frame();
    }
    // The point of the map under the finger stayed under it: the view went up the map.
    const pw::Vec3 under = engine.ScreenToWorld({360, 700});
    EXPECT_NEAR(under.y, grabbed.y, 1e-4);
    EXPECT_GT(View().y, 10);
    EXPECT_TRUE(camera->Dragged());

    input.Release({360, 700});
    Frame();
    const float released = View().y;
    Frame();
    const float first = View().y - released;
    for (int i = 0; i < 10; ++i) Frame();
    const float before = View().y;
    Frame();
    const float later = View().y - before;
    EXPECT_GT(first, 0);
    EXPECT_GT(later, 0);
    EXPECT_LT(later, first);
    // And it comes to rest.
    engine.Advance(5);
    const float rest = View().y;
    Frame();
    EXPECT_NEAR(View().y, rest, 1e-6);
}

TEST_F(MapCameraTest, ATapIsNoDragAndTheWheelStepsTheMap) {
    camera->SetPosition({0, 10});
    pw::Input& input = engine.input();
    input.Press({200, 300});
    Frame();
    input.MoveTo({204, 303});
    Frame();
    EXPECT_FALSE(camera->Dragged());
    input.Release({204, 303});
    engine.Advance(2);

    const float y = View().y;
    input.wheel = 2;
    Frame();
    EXPECT_NEAR(View().y, y + 2 * camera->wheelStep, 1e-3);
    input.wheel = -100;
    Frame();
    EXPECT_NEAR(View().y, -1, 1e-5);  // held at the bottom of the map
}

}  // namespace
