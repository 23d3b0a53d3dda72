/*
 * Raises the camera's half-height after each frame's updates and never lowers it, so a larger size
 * set elsewhere stands.
 */
#include "level/CameraFitter.h"

#include "platform/Engine.h"
#include "platform/Prefab.h"

void CameraFitter::Configure(const nlohmann::json& f, pw::LoadContext&) { minWidth = pw::Fields::Float(f, "minWidth", minWidth); }

void CameraFitter::LateUpdate() {
    pw::Vec2 screen = world().engine().ScreenSize();
    if (screen.y <= 0) return;
    float aspect = screen.x / screen.y;
    pw::Camera& camera = world().camera();
    // Half the width over aspect: 3.8 / 0.45 gives about 8.44.
    float needed = minWidth / 2 / aspect;
    if (camera.orthographicSize < needed) camera.orthographicSize = needed;
}
