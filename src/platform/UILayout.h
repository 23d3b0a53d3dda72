#pragma once
// Where UI objects land on the screen. A canvas covers the whole screen; its size in canvas
// units keeps the 720 x 1280 reference inside the screen whatever the aspect, so a panel
// anchored to a corner stays in that corner and one in the middle keeps its size.

#include "platform/GameObject.h"
#include "platform/Math.h"

namespace pw {

class Canvas;

struct ScreenRect {
    Vec2 centre;  // pixels, top-left origin
    Vec2 size;    // pixels
    float rotation = 0;
    bool Contains(Vec2 p) const {
        return p.x >= centre.x - size.x / 2 && p.x <= centre.x + size.x / 2 && p.y >= centre.y - size.y / 2 &&
               p.y <= centre.y + size.y / 2;
    }
};

namespace UILayout {
// Pixels per canvas unit on a screen of this size.
float Scale(Vec2 screen);
// The canvas an object belongs to (itself or its nearest ancestor with a Canvas), or nullptr.
Canvas* CanvasOf(const GameObject& object);
// The object's rectangle on screen; a canvas itself covers the screen.
ScreenRect RectOf(const GameObject& object, Vec2 screen);
// The topmost active UI object under the pointer that takes pointer hits, or nullptr.
GameObject* HitTest(GameObject& worldRoot, Vec2 pointer, Vec2 screen);
}  // namespace UILayout

}  // namespace pw
