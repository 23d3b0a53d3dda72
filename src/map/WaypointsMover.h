#pragma once
// Walks the map's character along the path from one waypoint to another, straight or on the
// path's spline, at a steady speed, and calls back once on arrival. A walk already under
// way ignores new requests. On the character object; the path is the map's.

#include <functional>

#include "map/Path.h"
#include "platform/GameObject.h"

class WaypointsMover : public pw::Component {
public:
    pw::Ref<::Path> Path;
    float Speed = 0;  // world units per second; the layout must give one above 0

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;
    void Start() override;
    void Update() override;

    void Move(pw::Vec3 from, pw::Vec3 to, std::function<void()> finishedAction);
    bool IsRunning() const { return _isRunning; }
    // The waypoint being walked to (the run state, read by whoever follows the walk).
    int NextIndex() const { return _nextInd; }

private:
    void TakeNextWaypoint();
    void RebuildSpline();
    void Finish();

    bool _isRunning = false;
    bool _isForwardDirection = true;
    int _nextInd = 0;
    int _finishInd = 0;
    std::function<void()> _finishedAction;
    SplineCurve _splineCurve;
    float _splineT = 0;
    float _partTime = 0;
};
