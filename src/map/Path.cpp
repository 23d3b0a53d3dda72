/*
 * Geometry of the map road. Configure fills the waypoint list from layout fields, and the other
 * Path methods answer questions about lengths and indexes from that list alone, so they hold no
 * state of their own. A mover picks four indexes, hands those points to a SplineCurve and samples
 * it with t from 0 to 1.
 */
#include "map/Path.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/Prefab.h"

// At t = 0 the sum leaves only pb and at t = 1 only pc, so consecutive segments meet exactly on a
// waypoint.
pw::Vec2 SplineCurve::GetPoint(float t) const {
    const auto& [a, b, c, d] = _points;
    const float t2 = t * t, t3 = t2 * t;
    auto axis = [&](float pa, float pb, float pc, float pd) {
        return 0.5f * (2 * pb + (pc - pa) * t + (2 * pa - 5 * pb + 4 * pc - pd) * t2 + (3 * pb - pa - 3 * pc + pd) * t3);
    };
    return {axis(a.x, b.x, c.x, d.x), axis(a.y, b.y, c.y, d.y)};
}

void Path::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    IsCurved = pw::Fields::Bool(f, "IsCurved", IsCurved);
    GizmosRadius = pw::Fields::Float(f, "GizmosRadius", GizmosRadius);
    GizmosColor = pw::Fields::Colour(f, "GizmosColor", GizmosColor);
    const auto found = f.find("Waypoints");
    if (found == f.end()) return;
    if (!found->is_array()) {
        ctx.Fail("Path: Waypoints is not a list of [x, y] points");
        return;
    }
    // Cleared only once a list is present: without the field, earlier waypoints stay.
    Waypoints.clear();
    for (const auto& p : *found) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
            ctx.Fail("Path: a waypoint is not an [x, y] pair of numbers");
            Waypoints.clear();
            return;
        }
        Waypoints.push_back({p[0].get<float>(), p[1].get<float>(), 0});
    }
}

float Path::GetLength(int i) const {
    const int n = static_cast<int>(Waypoints.size());
    if (n == 0) return 0;
    // Wraps any i, negative too: with n = 5, -1 gives 4, the closing segment.
    const int from = ((i % n) + n) % n;
    return (Waypoints[static_cast<size_t>((from + 1) % n)].xy() - Waypoints[static_cast<size_t>(from)].xy()).Length();
}

float Path::GetLength() const {
    float total = 0;
    for (int i = 0; i < static_cast<int>(Waypoints.size()); ++i) total += GetLength(i);
    return total;
}

std::array<int, 4> Path::GetSplinePointIndexes(int b, int d) const {
    const int last = std::max(0, static_cast<int>(Waypoints.size()) - 1);
    auto clamp = [last](int i) { return std::clamp(i, 0, last); };
    // With five waypoints, b = 0 and d = 1 give 0, 0, 1, 2, repeating the end point.
    return {clamp(b - d), clamp(b), clamp(b + d), clamp(b + 2 * d)};
}

int Path::IndexOf(pw::Vec3 point) const {
    for (size_t i = 0; i < Waypoints.size(); ++i)
        if ((Waypoints[i].xy() - point.xy()).Length() < 1e-4f) return static_cast<int>(i);
    return -1;
}
