/*
 * Shifts a UI element sideways when it is enabled with its rectangle crossing a side of the
 * screen.
 */
#include "ui/KeepUIInScreen.h"

#include "platform/Engine.h"
#include "platform/UILayout.h"
#include "platform/World.h"

void KeepUIInScreen::OnEnable() {
    pw::GameObject* self = gameObject();
    if (!self->isUI) return;
    const pw::Vec2 screen = world().engine().ScreenSize();
    const pw::ScreenRect r = pw::UILayout::RectOf(*self, screen);
    const float w = r.size.x;
    const float h = w / 2;
    float x = r.centre.x;
    if (x - h < 0) x = h;
    else if (x + h > screen.x) x -= w / 3 - (screen.x - x);
    else return;
    // Turns pixels into canvas units: at scale 2, width 200 and centre 60 give x = 100, a shift of
    // 40 pixels or 20 units.
    const float pixelsPerUnit = pw::UILayout::Scale(screen);
    if (pixelsPerUnit <= 0) return;
    self->rect.anchoredPosition.x += (x - r.centre.x) / pixelsPerUnit;
}
