#pragma once
// The winding road of the level map: an ordered list of waypoints, walked straight from one
// to the next or along a Catmull-Rom spline through them. The map's markers stand on these
// waypoints; the character's mover reads them. Owned by the map object it sits on.

#include <array>
#include <vector>

#include "platform/GameObject.h"

// One segment of the road: runs from the second control point (t = 0) to the third (t = 1).
class SplineCurve {
public:
    std::array<pw::Vec2, 4> _points;
    void ApplyPoints(pw::Vec2 a, pw::Vec2 b, pw::Vec2 c, pw::Vec2 d) { _points = {a, b, c, d}; }
    pw::Vec2 GetPoint(float t) const;
};

class Path : public pw::Component {
public:
    std::vector<pw::Vec3> Waypoints;
    bool IsCurved = false;
    // For a layout editor only; nothing at run time draws them.
    pw::Color GizmosColor{1, 1, 1, 1};
    float GizmosRadius = 10;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;

    // From waypoint i to waypoint (i + 1) mod N, in the plane.
    float GetLength(int i) const;
    // The closed loop, last waypoint back to the first included.
    float GetLength() const;
    // The four waypoints that shape the segment leaving `baseIndex` in the direction `d`
    // (+1 or -1), each clamped to the list.
    std::array<int, 4> GetSplinePointIndexes(int baseIndex, int d) const;
    // The index of the waypoint at `point` (compared in the plane), or -1.
    int IndexOf(pw::Vec3 point) const;
};
