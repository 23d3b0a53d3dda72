// Where UI objects land on the screen, with panels scaled as their pop-in and rest scales leave them.
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"

namespace {

TEST(UILayout, AScaledPanelKeepsItsChildrenInsideItAtTheSameShare) {
    pw::Engine engine{pw::EngineOptions{}};
    pw::World& world = engine.world();
    pw::GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<pw::Canvas>();
    pw::GameObject* panel = world.CreateObject("Panel", canvas);
    panel->isUI = true;
    panel->rect.size = {600, 800};
    pw::GameObject* row = world.CreateObject("Row", panel);
    row->isUI = true;
    row->rect.anchor = {0, 1};
    row->rect.anchoredPosition = {100, -200};
    row->rect.size = {50, 40};
    const pw::Vec2 screen{720, 1280};  // one pixel a canvas unit
    for (const float scale : {1.0f, 0.8f, 0.5f}) {
        SCOPED_TRACE(scale);
        panel->localScale = {scale, scale, 1};
        const pw::ScreenRect p = pw::UILayout::RectOf(*panel, screen);
        const pw::ScreenRect r = pw::UILayout::RectOf(*row, screen);
        EXPECT_FLOAT_EQ(r.size.x, 50 * scale);
        // 100 units from the panel's left edge and 200 below its top, in the panel's own units.
        EXPECT_FLOAT_EQ(r.centre.x - (p.centre.x - p.size.x / 2), 100 * scale);
        EXPECT_FLOAT_EQ(r.centre.y - (p.centre.y - p.size.y / 2), 200 * scale);
    }
}

}  // namespace
