// The goal icons of the level screen: they show the goals of the level in play, each
// collected piece flies to the icon of the goal that counted it, and a check or a cross
// tells how each goal ended.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameScene.h"
#include "LevelBoard.h"
#include "board/BoardNotation.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/TargetObject.h"
#include "level/LevelManager.h"
#include "platform/Sprite.h"
#include "platform/UILayout.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace {

const char* kLevel =
    "MODE 0\nSIZE 4/4\nLIMIT 0/20\nCOLOR LIMIT 4\nSTARS 100/200/300\nCOLLECT COUNT 0/0\nCOLLECT ITEMS 0/0\n"
    "11 11 11 11\n11 11 11 11\n11 11 11 11\n11 11 11 11\n";
// Level 1 has a single score goal: two icons of these pictures can only come from this level.
const char* kTwoCollectGoals = R"({ "targets": [
    { "type": 1, "icon": "item_green", "color": 1, "targetCount": 10 },
    { "type": 1, "icon": "item_red", "color": 0, "targetCount": 10 } ] })";
const char* kCollectAndScore = R"({ "targets": [
    { "type": 1, "icon": "item_red", "color": 0, "targetCount": 10 },
    { "type": 0, "icon": "icon_score", "targetCount": 100000 } ] })";

struct TargetIconTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    pw::Engine& engine() { return app->engine(); }
    LevelManager& level() { return *LevelManager::THIS; }
    void TearDown() override { app.reset(); }

    void Start(const char* goals) {
        app = std::make_unique<GameScene>();
        engine().SetDevices(std::make_unique<pw::NullRenderDevice>(), nullptr);
        engine().resources().Override("Levels/999", kLevel);
        engine().resources().Override("Targets/Level999", goals);
        app->StartLevel(999);
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 10));
        engine().Advance(0.5);
    }
    pw::GameObject* Icon(size_t i) {
        pw::GameObject* group = engine().world().FindPath("Canvas/Panel/HudBar/Targets");
        return group ? group->Child(i) : nullptr;
    }
    std::string Picture(size_t i, const char* part) {
        pw::GameObject* o = Icon(i)->Find(part);
        return o->GetComponent<pw::Image>()->picture;
    }
    std::string Count(size_t i) { return Icon(i)->Find("Count")->GetComponent<pw::Text>()->text; }
    bool Shown(size_t i, const char* part) { return Icon(i)->Find(part)->activeInHierarchy(); }
    pw::Vec3 IconOnField(size_t i) {
        pw::Vec3 p = engine().ScreenToWorld(pw::UILayout::RectOf(*Icon(i), engine().ScreenSize()).centre);
        p.z = 0;
        return p;
    }
};

TEST_F(TargetIconTest, EachPieceFliesToTheIconOfTheGoalThatCountedIt) {
    Start(kTwoCollectGoals);
    ASSERT_NE(Icon(1), nullptr);
    EXPECT_EQ(Icon(2), nullptr);
    EXPECT_EQ(Picture(0, "Image"), "item_green");
    EXPECT_EQ(Picture(1, "Image"), "item_red");
    const std::map<std::string, pw::Vec3> iconOf{{"item_green", IconOnField(0)}, {"item_red", IconOnField(1)}};
    ASSERT_GT(std::abs(iconOf.at("item_green").x - iconOf.at("item_red").x), 0.5f);

    std::string why;
    bool laidOut = false;
    LayOut(engine(), level(), {"0 0 1 0", "1 2 3 2", "2 3 2 3", "3 1 3 1"}, why, laidOut);
    ASSERT_TRUE(laidOut) << why;
    const int redBefore = level().targetObject[1].countCollected;
    ASSERT_TRUE(DragPiece(level(), 2, 0, {1, 0, 0}, 0.6f, why)) << why;

    // Where every flight was last seen, with its picture, until none is left.
    struct Seen {
        pw::ObjectRef ref;
        std::string picture;
        pw::Vec3 last;
    };
    std::vector<Seen> flights;
    auto look = [&] {
        for (const auto& child : engine().world().root()->children()) {
            if (child->name != "TargetFly" || child->destroyed()) continue;
            auto it = std::find_if(flights.begin(), flights.end(), [&](const Seen& s) { return s.ref.get() == child.get(); });
            if (it == flights.end()) {
                flights.push_back({pw::ObjectRef(child.get()), child->GetComponent<pw::SpriteRenderer>()->picture, {}});
                it = flights.end() - 1;
            }
            it->last = child->localPosition;
        }
    };
    auto flying = [&] {
        for (const Seen& s : flights)
            if (s.ref.get()) return true;
        return false;
    };
    look();
    ASSERT_TRUE(engine().AdvanceUntil([&] { look(); return !flights.empty() && !flying() && !level().ingredientFly; }, 10));

    int red = 0;
    for (const Seen& s : flights) {
        SCOPED_TRACE(s.picture);
        ASSERT_TRUE(iconOf.count(s.picture));
        // The icons stand in a row. A flight is over its icon's column from 0.4 of its course
        // on, and the last step seen is one before the landing, a little short in height.
        EXPECT_NEAR(s.last.x, iconOf.at(s.picture).x, 1e-3);
        EXPECT_NEAR(s.last.y, iconOf.at(s.picture).y, 0.3);
        red += s.picture == "item_red";
    }
    EXPECT_EQ(red, level().targetObject[1].countCollected - redBefore);
    EXPECT_GE(red, 3);
    EXPECT_EQ(Count(1), std::to_string(10 - level().targetObject[1].countCollected));
}

TEST_F(TargetIconTest, ADoneGoalShowsACheckAndKeepsItWhileTheOthersCrossOnGameOver) {
    Start(kCollectAndScore);
    // A score goal shows a plain "1" rather than its points.
    EXPECT_EQ(Count(1), "1");
    EXPECT_EQ(Count(0), "10");
    EXPECT_FALSE(Shown(0, "Mark"));

    level().targetObject[0].countCollected = 10;
    engine().RunFrame();
    EXPECT_TRUE(Shown(0, "Mark"));
    EXPECT_EQ(Picture(0, "Mark"), "check");
    EXPECT_FALSE(Shown(0, "Count"));
    EXPECT_FALSE(Shown(1, "Mark"));
    EXPECT_TRUE(Shown(1, "Count"));

    level().gameStatus(GameState::GameOver);
    engine().RunFrame();
    EXPECT_EQ(Picture(0, "Mark"), "check");
    EXPECT_TRUE(Shown(1, "Mark"));
    EXPECT_EQ(Picture(1, "Mark"), "cross");
    EXPECT_FALSE(Shown(1, "Count"));
}

}  // namespace

namespace {

// A goal whose icon names no picture shows only its count, and its pieces fly as nothing.
TEST(ShippedGoalIcons, EveryGoalListNamesAPictureTheGameDraws) {
    const char* resources = std::getenv("PW_RESOURCES");
    ASSERT_NE(resources, nullptr);
    const std::filesystem::path dir(resources);
    int lists = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "Targets")) {
        if (entry.path().extension() != ".json") continue;
        ++lists;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        const auto goals = ParseTargetLevel(text.str(), entry.path().filename().string(), error);
        ASSERT_TRUE(goals) << error;
        for (const TargetObject& goal : goals->targets)
            EXPECT_TRUE(std::filesystem::exists(dir / "art" / (goal.icon + ".svg")))
                << entry.path().filename().string() << ": no picture \"" << goal.icon << "\"";
    }
    EXPECT_GT(lists, 0);
}

}  // namespace
