/*
 * Turns pointer and wheel input into camera movement in two stages. Update follows one press: it
 * drags while the pointer is down, and once it is up lets the last drag step die away as a glide
 * and adds wheel steps. LateUpdate then puts the camera's position through Clamp, which glide and
 * wheel steps skip.
 */
#include "map/MapCamera.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Prefab.h"

namespace {
// Screen pixels a pointer may wander before its press counts as a drag of the map.
constexpr float kDragSlop = 12;
}  // namespace

void MapCamera::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    wheelStep = pw::Fields::Float(f, "wheelStep", wheelStep);
    const auto found = f.find("Bounds");
    if (found == f.end()) return;
    if (!found->is_array() || found->size() != 4 || !std::all_of(found->begin(), found->end(), [](const auto& v) { return v.is_number(); })) {
        ctx.Fail("MapCamera: Bounds is not [minX, minY, maxX, maxY]");
        return;
    }
    MapBounds b{(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>(), (*found)[3].get<float>()};
    if (b.minX > b.maxX || b.minY > b.maxY) {
        ctx.Fail("MapCamera: Bounds has a minimum above its maximum");
        return;
    }
    Bounds = b;
}

// The view is 2 * orthographicSize high, and its width follows the screen's aspect. Size 5 on a
// 1000 by 2000 screen gives 5 by 10, so the default bounds let x run from -1.5 to 1.5 and y from
// -1 to 1.
pw::Vec2 MapCamera::Clamp(pw::Vec2 p) const {
    pw::Engine& engine = world().engine();
    const pw::Vec2 screen = engine.ScreenSize();
    const float h = 2 * world().camera().orthographicSize;
    const float w = screen.y > 0 ? h * screen.x / screen.y : h;
    float x = std::max(p.x, Bounds.minX + w / 2);
    x = std::min(x, Bounds.maxX - w / 2);
    float y = std::max(p.y, Bounds.minY + h / 2);
    y = std::min(y, Bounds.maxY - h / 2);
    return {x, y};
}

void MapCamera::SetPosition(pw::Vec2 p) {
    const pw::Vec2 c = Clamp(p);
    pw::Camera& camera = world().camera();
    camera.position.x = c.x;
    camera.position.y = c.y;
}

void MapCamera::Drag(pw::Vec2 from, pw::Vec2 to) {
    pw::Engine& engine = world().engine();
    if (engine.IsPointerOverUI()) return;
    // Both points are converted before the camera moves, so their difference is the drag alone;
    // the camera goes the opposite way, keeping the map under the finger.
    const pw::Vec3 a = engine.ScreenToWorld(from);
    const pw::Vec3 b = engine.ScreenToWorld(to);
    const pw::Camera& camera = world().camera();
    SetPosition({camera.position.x + a.x - b.x, camera.position.y + a.y - b.y});
    // Kept in world units, so a flick glides on at the speed the finger had on any screen.
    deltaV = {a.x - b.x, a.y - b.y};
}

void MapCamera::Update() {
    pw::Engine& engine = world().engine();
    const pw::Input& input = engine.input();
    const float dt = engine.clock().deltaTime;
    const bool fingerDown = input.pointerHeld || input.pointerReleased;
    if (input.pointerPressed) {
        touched = true;
        dragged = false;
        deltaV = {};
        _prevPosition = input.pointer;
        firstV = input.pointer;
        currentTime = engine.clock().time;
    } else if (fingerDown && touched && !(input.pointer == _prevPosition)) {
        Drag(_prevPosition, input.pointer);
        // Advances even when Drag ignored the step over UI, so the map does not jump once the
        // pointer leaves it.
        _prevPosition = input.pointer;
        if ((input.pointer - firstV).Length() > kDragSlop) dragged = true;
    }
    if (input.pointerReleased) touched = false;
    if (!fingerDown && !touched) {
        // At a dt of 0.02 a frame keeps 80% of the step; the cap at 1 stops a frame longer than
        // 0.1 s from reversing the glide.
        deltaV = deltaV - deltaV * std::min(1.0f, 10 * dt);
        pw::Camera& camera = world().camera();
        camera.position.x += deltaV.x;
        camera.position.y += deltaV.y;
        // The wheel scrolls up the map for a turn away from the player, as a page does.
        if (input.wheel != 0) camera.position.y += input.wheel * wheelStep;
    }
}

void MapCamera::LateUpdate() {
    const pw::Camera& camera = world().camera();
    SetPosition({camera.position.x, camera.position.y});
}
