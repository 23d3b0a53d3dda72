/*
 * Moves an object between two waypoints as a small state machine. Move checks both ends against
 * the path and sets the run state, Update advances the position each frame, and TakeNextWaypoint
 * steps the index by one until it equals the finish, when Finish runs the callback. On a curved
 * path every step also rebuilds the spline and its timing. The object's own z is kept throughout,
 * since only x and y come from the path.
 */
#include "map/WaypointsMover.h"

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefab.h"

void WaypointsMover::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    Speed = pw::Fields::Float(f, "Speed", Speed);
    // Written as a negated comparison so that a NaN speed fails too.
    if (!(Speed > 0)) ctx.Fail("WaypointsMover: Speed must be above 0");
    if (f.contains("Path") && f["Path"].is_string())
        ctx.Reference(f["Path"].get<std::string>(), [this](pw::GameObject* o) { Path = o ? o->GetComponent<::Path>() : nullptr; });
}

void WaypointsMover::Start() {
    if (::Path* path = Path.get(); path && path->IsCurved && path->Waypoints.size() > 1) RebuildSpline();
}

// A request during a walk is dropped together with its action. When both ends are the same
// waypoint, or either is off the path, the action runs before this call returns.
void WaypointsMover::Move(pw::Vec3 from, pw::Vec3 to, std::function<void()> finishedAction) {
    if (_isRunning) return;
    ::Path* path = Path.get();
    const int fromIndex = path ? path->IndexOf(from) : -1;
    const int toIndex = path ? path->IndexOf(to) : -1;
    if (fromIndex < 0 || toIndex < 0) {
        // A marker off the road is a layout mistake; the character goes straight there
        // rather than wandering off along the wrong waypoints.
        pw::Log::Warning("map: a walk starts or ends off the path; the character jumps");
        gameObject()->localPosition = {to.x, to.y, gameObject()->localPosition.z};
        if (finishedAction) finishedAction();
        return;
    }
    _finishedAction = std::move(finishedAction);
    // Starts at the departure waypoint, since TakeNextWaypoint moves the index on before anything
    // is walked: from 2 to 4 it becomes 3 at once, then 4, then finishes.
    _nextInd = fromIndex;
    _finishInd = toIndex;
    _isForwardDirection = _finishInd > _nextInd;
    gameObject()->localPosition = {from.x, from.y, gameObject()->localPosition.z};
    _isRunning = true;
    TakeNextWaypoint();
}

void WaypointsMover::TakeNextWaypoint() {
    if (_nextInd == _finishInd) {
        Finish();
        return;
    }
    _nextInd += _isForwardDirection ? 1 : -1;
    if (Path->IsCurved) RebuildSpline();
}

void WaypointsMover::Finish() {
    // Cleared before the action runs, or a Move made from inside it would be ignored.
    _isRunning = false;
    // The spline's last step stops short of its end by up to a frame; the marker's spot is exact.
    if (::Path* path = Path.get()) {
        const pw::Vec3 end = path->Waypoints[static_cast<size_t>(_finishInd)];
        gameObject()->localPosition = {end.x, end.y, gameObject()->localPosition.z};
    }
    // Taken out first: the action may start the next walk.
    auto action = std::move(_finishedAction);
    _finishedAction = nullptr;
    if (action) action();
}

void WaypointsMover::RebuildSpline() {
    const ::Path& path = *Path.get();
    const int n = static_cast<int>(path.Waypoints.size());
    const int d = _isForwardDirection ? 1 : -1;
    // The segment starts one step behind the waypoint being walked to. Adding n before the second
    // remainder keeps the index from going negative.
    const int b = ((_nextInd - d) % n + n) % n;
    const auto idx = path.GetSplinePointIndexes(b, d);
    auto at = [&](int i) { return path.Waypoints[static_cast<size_t>(i)].xy(); };
    _splineCurve.ApplyPoints(at(idx[0]), at(idx[1]), at(idx[2]), at(idx[3]));
    // GetLength measures from a waypoint to the one after it, so going from 3 back to 2 uses
    // segment 2, just as going from 2 to 3 does.
    const int segment = _isForwardDirection ? _nextInd - 1 : _nextInd;
    // Seconds for this segment, from its straight length: 300 units at speed 150 take 2 seconds,
    // so a 0.02 second frame adds 0.01 to t.
    _partTime = Speed > 0 ? path.GetLength(segment) / Speed : 0;
    _splineT = 0;
}

void WaypointsMover::Update() {
    if (!_isRunning) return;
    ::Path* path = Path.get();
    if (!path) {
        _isRunning = false;
        return;
    }
    const float dt = world().engine().clock().deltaTime;
    pw::GameObject* self = gameObject();
    if (!(Speed > 0)) {
        // No speed to walk at: the walk ends where it was going.
        _nextInd = _finishInd;
        Finish();
        return;
    }
    if (path->IsCurved) {
        // A segment of no length adds 2, which passes the end at once and avoids dividing by zero.
        _splineT += _partTime > 0 ? dt / _partTime : 2;
        if (_splineT > 1) {
            _splineT = 0;
            TakeNextWaypoint();
        } else {
            const pw::Vec2 p = _splineCurve.GetPoint(_splineT);
            self->localPosition = {p.x, p.y, self->localPosition.z};
        }
        return;
    }
    const pw::Vec3 target = path->Waypoints[static_cast<size_t>(_nextInd)];
    const pw::Vec3 here{self->localPosition.x, self->localPosition.y, 0};
    const pw::Vec3 toTarget{target.x - here.x, target.y - here.y, 0};
    const float distance = toTarget.Length();
    const pw::Vec3 direction = distance > 0.00001f ? toTarget * (1 / distance) : pw::Vec3{};
    const float step = Speed * dt;
    // A step that would reach or pass the target lands on it instead, so the walk cannot
    // overshoot: with 3 units left and a step of 5, it stops at the target and the other 2 are not
    // carried over.
    if (distance > step) {
        const pw::Vec3 next = here + direction * step;
        self->localPosition = {next.x, next.y, self->localPosition.z};
    } else {
        self->localPosition = {target.x, target.y, self->localPosition.z};
        TakeNextWaypoint();
    }
}
