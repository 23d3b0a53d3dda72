#pragma once
// Scrolls the level map: a finger (or the mouse, held) drags it, a flick keeps it gliding
// and slowing, the mouse wheel steps it, and the view never leaves the map's bounds. Moves
// the scene's one camera while the map shows; on the map object, so it rests with it.

#include "platform/GameObject.h"

struct MapBounds {
    float minX = -4, minY = -6, maxX = 4, maxY = 6;
};

class MapCamera : public pw::Component {
public:
    MapBounds Bounds;
    // World units the map moves for one notch of the wheel.
    float wheelStep = 0.8f;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Update() override;
    void LateUpdate() override;

    // Moves the camera to `p` (x and y), kept so the view stays inside Bounds.
    void SetPosition(pw::Vec2 p);
    // `p` moved just enough for a view centred there to stay inside Bounds; where the bounds
    // are narrower than the view, it sits against their far side.
    pw::Vec2 Clamp(pw::Vec2 p) const;
    // Whether the pointer that is down has moved the map (a drag, not a tap).
    bool Dragged() const { return dragged; }

    // Run state, readable by tests: last pointer position (screen pixels), last drag step
    // (world units), whether a finger is down, and where and when it went down.
    pw::Vec2 _prevPosition;
    pw::Vec2 deltaV;
    bool touched = false;
    pw::Vec2 firstV;
    double currentTime = 0;

private:
    void Drag(pw::Vec2 from, pw::Vec2 to);
    bool dragged = false;
};
