// The character's walk along the map's road: the waypoints it passes, in which order, and the
// one call on arrival; and the spline a curved road is walked on.

#include <gtest/gtest.h>

#include <vector>

#include "map/Path.h"
#include "map/WaypointsMover.h"
#include "platform/Engine.h"

namespace {

// Checks the walk along a road on a bare engine, then the curve and road calculations by
// themselves. The fixture builds a seven-point zigzag with a character on it, and each of its
// tests runs on both the straight and the curved form. Walks start with Move and progress as
// frames run, so tests step the engine and then look at the position and the arrival count.
struct WalkCase {
    int from, to;
    std::vector<int> visits;
};

struct WaypointsMoverTest : ::testing::TestWithParam<bool> {
    pw::Engine engine{pw::EngineOptions{}};
    Path* path = nullptr;
    WaypointsMover* mover = nullptr;

    void SetUp() override {
        pw::GameObject* road = engine.world().CreateObject("Road");
        path = road->AddComponent<Path>();
        // A zigzag, so a curved walk bends at every waypoint.
        for (int i = 0; i < 7; ++i) path->Waypoints.push_back({i % 2 ? 1.0f : -1.0f, static_cast<float>(i) * 1.5f, 0});
        path->IsCurved = GetParam();
        // The character is a child of the road, so its localPosition can be compared directly with
        // the waypoints.
        pw::GameObject* character = engine.world().CreateObject("Character", road);
        mover = character->AddComponent<WaypointsMover>();
        mover->Path = path;
        mover->Speed = 3;
        engine.RunFrame(1.0 / 60.0);
    }
    pw::Vec3 At(int i) const { return path->Waypoints[static_cast<size_t>(i)]; }
    // Walks and notes each waypoint the walk heads for, once, until it stops.
    std::vector<int> Walk(int from, int to, int& arrivals) {
        std::vector<int> visited;
        mover->Move(At(from), At(to), [&arrivals] { ++arrivals; });
        // The limit of 1800 frames, 30 seconds, ends a stuck walk as a failure instead of a hang.
        for (int frame = 0; frame < 60 * 30 && mover->IsRunning(); ++frame) {
            // The same target is seen over many frames, so only a change is noted. The starting
            // waypoint is never a target: 2 to 5 gives 3, 4, 5.
            if (visited.empty() || visited.back() != mover->NextIndex()) visited.push_back(mover->NextIndex());
            engine.RunFrame(1.0 / 60.0);
        }
        return visited;
    }
};

TEST_P(WaypointsMoverTest, AWalkPassesEveryWaypointBetweenInOrderAndArrivesOnce) {
    const WalkCase cases[] = {
        {2, 5, {3, 4, 5}},
        {5, 2, {4, 3, 2}},
        {0, 1, {1}},
        {6, 0, {5, 4, 3, 2, 1, 0}},
    };
    // One mover serves all cases, and each walk begins at its own start: the second ends at 2, the
    // third sets off from 0.
    for (const WalkCase& c : cases) {
        int arrivals = 0;
        EXPECT_EQ(Walk(c.from, c.to, arrivals), c.visits) << c.from << " to " << c.to;
        EXPECT_EQ(arrivals, 1) << c.from << " to " << c.to;
        EXPECT_FALSE(mover->IsRunning());
        // It stands on the marker's spot, not a frame short of it.
        EXPECT_NEAR(mover->gameObject()->localPosition.x, At(c.to).x, 1e-5);
        EXPECT_NEAR(mover->gameObject()->localPosition.y, At(c.to).y, 1e-5);
    }
}

TEST_P(WaypointsMoverTest, AWalkToWhereItStandsArrivesAtOnce) {
    int arrivals = 0;
    mover->Move(At(3), At(3), [&] { ++arrivals; });
    // No frame has run yet, so the callback was called inside Move itself.
    EXPECT_EQ(arrivals, 1);
    EXPECT_FALSE(mover->IsRunning());
}

TEST_P(WaypointsMoverTest, ASecondRequestDuringAWalkIsIgnored) {
    int first = 0, second = 0;
    mover->Move(At(0), At(4), [&] { ++first; });
    engine.RunFrame(1.0 / 60.0);
    mover->Move(At(6), At(5), [&] { ++second; });
    engine.Advance(20);
    EXPECT_EQ(first, 1);
    // The refused request is dropped, not queued: its callback stays silent long after the first
    // walk has ended.
    EXPECT_EQ(second, 0);
    EXPECT_NEAR(mover->gameObject()->localPosition.y, At(4).y, 1e-5);
}

TEST_P(WaypointsMoverTest, TheWalkTakesAsLongAsTheRoadAtItsSpeed) {
    // Straight: 3 segments of sqrt(4 + 2.25) = 2.5 units at 3 units a second.
    int arrivals = 0;
    mover->Move(At(1), At(4), [&] { ++arrivals; });
    // The straight walk is 7.5 units, so it takes 2.5 seconds: not there at 2.4, there by 2.7. The
    // curved one must fit the same window.
    engine.Advance(2.4);
    EXPECT_EQ(arrivals, 0);
    engine.Advance(0.3);
    EXPECT_EQ(arrivals, 1);
}

INSTANTIATE_TEST_SUITE_P(StraightAndCurved, WaypointsMoverTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Curved" : "Straight"; });

TEST(SplineCurveTest, ASegmentRunsFromItsSecondPointToItsThirdThroughASmoothBend) {
    SplineCurve curve;
    // The four points are symmetric about (1.5, 0.5), so the halfway point must fall there.
    curve.ApplyPoints({0, 0}, {1, 0}, {2, 1}, {3, 1});
    EXPECT_EQ(curve.GetPoint(0), (pw::Vec2{1, 0}));
    EXPECT_EQ(curve.GetPoint(1), (pw::Vec2{2, 1}));
    const pw::Vec2 mid = curve.GetPoint(0.5f);
    EXPECT_NEAR(mid.x, 1.5f, 1e-5);
    EXPECT_NEAR(mid.y, 0.5f, 1e-5);
}

TEST(PathTest, SegmentsAndTheirControlPointsStayOnTheRoad) {
    Path path;
    path.Waypoints = {{0, 0, 0}, {3, 4, 0}, {3, 0, 0}};
    EXPECT_FLOAT_EQ(path.GetLength(0), 5);
    EXPECT_FLOAT_EQ(path.GetLength(2), 3);  // the last one closes the loop
    EXPECT_FLOAT_EQ(path.GetLength(), 12);
    // The indexes are the point before, the start, the end and the point after, in walking
    // direction, held within the list. From 0 forward, -1 becomes 0; from 2 backward, 3 becomes 2.
    EXPECT_EQ(path.GetSplinePointIndexes(0, 1), (std::array<int, 4>{0, 0, 1, 2}));
    EXPECT_EQ(path.GetSplinePointIndexes(1, 1), (std::array<int, 4>{0, 1, 2, 2}));
    EXPECT_EQ(path.GetSplinePointIndexes(2, -1), (std::array<int, 4>{2, 2, 1, 0}));
    // The z value plays no part in the match, and a point off the waypoints gives -1.
    EXPECT_EQ(path.IndexOf({3, 0, 7}), 2);
    EXPECT_EQ(path.IndexOf({1, 1, 0}), -1);
}

}  // namespace
