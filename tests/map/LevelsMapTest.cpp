// The level map in the real "game" scene: locks and stars from the stored settings, the
// stars rules, where the character stands, and what a tap on a marker does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GameScene.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "map/LevelsMap.h"
#include "map/MapCamera.h"
#include "map/MapComponents.h"
#include "map/MapDecorations.h"
#include "map/MapLevel.h"
#include "map/Path.h"
#include "map/WaypointsMover.h"
#include "online/HeartControl.h"
#include "online/WebApi.h"
#include "platform/Log.h"
#include "platform/Widgets.h"
#include "../platform/TempFolder.h"

namespace {

// Runs the level map inside a live game and checks stored settings, markers, the character and the
// menus after each step. The first fixture starts with level 1 in play; most of its tests then
// store stars, switch to the map with ShowMap and act on it by taps or direct calls. The second
// fixture starts with no level and mostly reaches the map through the start scene. Both work
// through the statics LevelManager::THIS and LevelsMap::_instance, which can be used only once the
// game scene is up. The last two tests need no running game.
struct LevelsMapTest : ::testing::Test {
    std::unique_ptr<GameScene> app;

    void SetUp() override {
        app = std::make_unique<GameScene>();
        app->StartLevel(1);
        // The level manager may not exist in the first frames, so the condition tests the pointer
        // before the status. A timeout is fatal here, and gtest then skips the test body, which
        // relies on the manager.
        ASSERT_TRUE(engine().AdvanceUntil(
            [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    }
    pw::Engine& engine() { return app->engine(); }
    pw::StoredSettings& store() { return engine().settings(); }
    LevelsMap& map() { return *LevelsMap::_instance; }
    // A missing object counts as not shown, the same as one that is inactive itself or under an
    // inactive parent, so a false result alone doesn't prove that the object exists.
    bool Shown(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        return o && o->activeInHierarchy();
    }
    void Stars(int level, int stars) { store().SetInt(SaveKeys::StarsCount(level), stars); }
    // Leaves the level for the map, as closing a menu does.
    void ShowMap() {
        LevelManager::THIS->gameStatus(GameState::Map);
        // One frame lets the scene act on the new status before the map instance is used.
        engine().RunFrame(1.0 / 60.0);
        ASSERT_NE(LevelsMap::_instance, nullptr);
    }
    pw::Vec2 OnScreen(int number) {
        MapLevel* marker = map().GetLevel(number);
        // Bringing the marker into view makes it reachable by the pointer. The camera clamps to
        // the map's bounds, so the marker may not end up in the middle; its screen point is
        // therefore read back after the frame, not assumed.
        map().mapCamera->SetPosition(marker->gameObject()->Position().xy());
        engine().RunFrame(1.0 / 60.0);
        return engine().WorldToScreen(marker->gameObject()->Position());
    }
    void Tap(int number) {
        const pw::Vec2 at = OnScreen(number);
        // Press and release come at the same point but in separate frames, so the game sees the
        // finger down for a frame and then lifted without any drag.
        engine().input().Press(at);
        engine().RunFrame(1.0 / 60.0);
        engine().input().Release(at);
        engine().RunFrame(1.0 / 60.0);
    }
};

TEST_F(LevelsMapTest, TheMapShowsOverTheLevelScreenWithAMarkerPerShippedLevel) {
    EXPECT_FALSE(Shown("LevelsMap"));
    ShowMap();
    EXPECT_TRUE(Shown("LevelsMap"));
    EXPECT_FALSE(Shown("Canvas/Panel"));
    const std::vector<MapLevel*> markers = map().GetMapLevels();
    // A lower bound leaves room for more levels. It is fatal because other checks rely on a
    // well-filled map.
    ASSERT_GE(markers.size(), 12u);
    for (size_t i = 0; i < markers.size(); ++i) {
        EXPECT_EQ(markers[i]->Number, static_cast<int>(i) + 1);
        // Names and numbers both count from 1 in list order, so index 0 is "Level1" and index 11
        // is "Level12".
        EXPECT_EQ(markers[i]->gameObject()->name, "Level" + std::to_string(i + 1));
        // Every marker stands on the road, where the character can walk to it.
        EXPECT_GE(map().path->IndexOf(markers[i]->PathPivot), 0);
    }
    // Playing again hides it and brings the level screen back.
    LevelManager::THIS->gameStatus(GameState::PrepareGame);
    engine().RunFrame(1.0 / 60.0);
    EXPECT_FALSE(Shown("LevelsMap"));
    EXPECT_TRUE(Shown("Canvas/Panel"));
}

TEST_F(LevelsMapTest, ALevelIsLockedExactlyWhileTheOneBeforeHasNoStars) {
    Stars(1, 2);
    Stars(2, 0);
    // Level 3 has stars although level 2 has none. This gap shows that a lock depends only on the
    // level directly before: level 3 is locked by level 2's zero, yet level 4 is open through
    // level 3's stars.
    Stars(3, 3);
    ShowMap();
    struct Case {
        int number;
        bool locked;
    } cases[] = {{0, false}, {1, false}, {2, false}, {3, true}, {4, false}, {5, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(LevelsMap::IsLevelLocked(c.number), c.locked) << c.number;
        // GetLevel gives null for a number without a marker. Number 0 has none, so for it only the
        // static rule is checked.
        if (MapLevel* m = map().GetLevel(c.number)) {
            EXPECT_EQ(m->IsLocked, c.locked) << c.number;
            EXPECT_EQ(m->Lock->activeSelf(), c.locked) << c.number;
        }
    }
    EXPECT_EQ(map().GetLevel(1)->StarsCount, 2);
    EXPECT_TRUE(map().GetLevel(1)->Star2->activeSelf());
    EXPECT_FALSE(map().GetLevel(1)->Star3->activeSelf());
    // Back from level 1, the character stands on it; a refresh puts it on the highest open
    // level, and the camera on the character.
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
    // Reset ignores the level just played and looks for the highest open one. That is 4, even
    // though level 3 below it is locked, because level 5 waits for stars on level 4.
    map().Reset();
    EXPECT_EQ(map().GetLastestReachedLevel(), 4);
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(4));
    // The expected height is clamped too, since a marker near the end of the map can't be centred.
    EXPECT_NEAR(engine().world().camera().position.y,
                map().mapCamera->Clamp(map().GetLevel(4)->gameObject()->Position().xy()).y, 1e-4);
}

TEST_F(LevelsMapTest, CompletingALevelKeepsItsBestStarsAndRefusesWhatCannotBe) {
    ShowMap();
    // The cases build on each other through the stored stars, so their order matters: level 2 can
    // be completed only because level 1 already has stars, and level 4 is refused because level 3
    // still has none.
    struct Case {
        int number, stars, storedAfter;
        const char* logged;  // nullptr: nothing to say
    } cases[] = {
        {1, 3, 3, nullptr},
        {1, 2, 3, nullptr},  // a lower result never lowers the stars
        {2, 1, 1, nullptr},
        {2, 0, 1, "Can't complete level 2. Invalid stars count 0."},
        {2, 4, 1, "Can't complete level 2. Invalid stars count 4."},
        {4, 2, 0, "Can't complete locked level 4."},
    };
    for (const Case& c : cases) {
        LevelsMap::CompleteLevel(c.number, c.stars);
        // The refused results leave the store as it was: level 2 keeps its 1 star after both 0 and
        // 4, and level 4 reads the default 0.
        EXPECT_EQ(store().GetInt(SaveKeys::StarsCount(c.number), 0), c.storedAfter) << c.number << " " << c.stars;
        if (c.logged) {
            EXPECT_NE(pw::Log::Recent(3).find(c.logged), std::string::npos) << c.logged;
        }
    }
    // The markers show it at once, and level 3 opened.
    EXPECT_EQ(map().GetLevel(1)->StarsCount, 3);
    EXPECT_FALSE(map().GetLevel(3)->IsLocked);
    // Without a star count the call stores one star. Level 3 accepts it because level 2 got its
    // star in the cases above.
    LevelsMap::CompleteLevel(3);
    EXPECT_EQ(store().GetInt(SaveKeys::StarsCount(3), 0), 1);

    LevelsMap::ClearAllProgress();
    // Clearing removes the keys instead of writing zeros, and the open map follows at once: level
    // 2 locks again and the character returns to level 1.
    EXPECT_FALSE(store().HasKey(SaveKeys::StarsCount(1)));
    EXPECT_TRUE(map().GetLevel(2)->IsLocked);
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
}

TEST_F(LevelsMapTest, TappingAnOpenMarkerWalksThereAndOffersThatLevel) {
    Stars(1, 3);
    Stars(2, 1);
    ShowMap();
    // With stars on levels 1 and 2 the highest open level is 3, but the character stands on the
    // level just left. The tap on 2 therefore needs a real walk.
    ASSERT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
    Tap(2);
    EXPECT_EQ(LevelManager::THIS->gameLevle, 2);
    EXPECT_EQ(store().GetInt(SaveKeys::OpenLevel, 0), 2);
    ASSERT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_TRUE(map().WaypointsMover->IsRunning());
    // The level is chosen, stored and offered while the character is still walking; CharacterLevel
    // changes only on arrival, so the test has to wait for it.
    engine().Advance(5);
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(2));

    engine().world().FindPath("CanvasGlobal/MenuPlay/Image/Play")->GetComponent<pw::Button>()->Click();
    ASSERT_TRUE(engine().AdvanceUntil([] { return LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    // gameLevle already became 2 at the tap, while currentLevel is checked once level 2 is really
    // being played.
    EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
    EXPECT_FALSE(Shown("LevelsMap"));
}

TEST_F(LevelsMapTest, ALockedMarkerOpensNothingAndSaysWhy) {
    ShowMap();
    Tap(5);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(LevelManager::THIS->gameLevle, 1);
    EXPECT_NE(pw::Log::Recent(5).find("Can't go to locked level number 5."), std::string::npos);
    EXPECT_FALSE(map().WaypointsMover->IsRunning());

    // The other way of travelling has its own refusal text, so the same tap is repeated to cover
    // that branch as well.
    map().TranslationType = TranslationType::Teleportation;
    Tap(5);
    EXPECT_NE(pw::Log::Recent(5).find("Can't jump to locked level number 5."), std::string::npos);
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
}

TEST_F(LevelsMapTest, ADragThatStartsOnAMarkerScrollsInsteadOfSelecting) {
    // Stars on level 1 open level 2, so the closed menu below is due to the drag and not to a
    // lock.
    Stars(1, 3);
    ShowMap();
    const pw::Vec2 at = OnScreen(2);
    pw::Input& input = engine().input();
    input.Press(at);
    engine().RunFrame(1.0 / 60.0);
    // The finger moves 80 pixels in steps of 10, one per frame. The map follows it, so the release
    // can still land on the marker; only the movement tells this from a tap.
    for (int dy = 10; dy <= 80; dy += 10) {
        input.MoveTo({at.x, at.y + static_cast<float>(dy)});
        engine().RunFrame(1.0 / 60.0);
    }
    input.Release({at.x, at.y + 80});
    engine().RunFrame(1.0 / 60.0);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(LevelManager::THIS->gameLevle, 1);
}

TEST_F(LevelsMapTest, AnOpenPanelKeepsTheMapFromTakingTaps) {
    Stars(1, 3);
    ShowMap();
    // Opened off to one side of the marker, as a panel the player left open.
    engine().world().FindPath("CanvasGlobal/Settings")->SetActive(true);
    // The selection is called directly, without the pointer. What refuses it is the open panel
    // itself, not a panel lying over the marker; level 2 is open, so a lock can't be the cause.
    LevelsMap::OnLevelSelected(2);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(LevelManager::THIS->gameLevle, 1);
}

TEST_F(LevelsMapTest, AfterAWinThePlayMenuOffersTheNextLevelOnTheMap) {
    // The score is set before the win so that level 1 earns stars, and those open level 2.
    LevelManager::Score = 100000;
    LevelManager::THIS->gameStatus(GameState::Win);
    engine().Advance(3);
    engine().world().FindPath("CanvasGlobal/MenuComplete/Image/Next")->GetComponent<pw::Button>()->Click();
    // A short wait is enough to bring up the map and the menu but leaves the walk unfinished, so
    // the checks can catch the character still on level 1.
    engine().Advance(0.2);
    EXPECT_TRUE(Shown("LevelsMap"));
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(LevelManager::THIS->gameLevle, 2);
    // Level 2 opened with level 1's stars: the character walks there from level 1.
    EXPECT_FALSE(map().GetLevel(2)->IsLocked);
    EXPECT_TRUE(map().WaypointsMover->IsRunning());
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
    engine().Advance(3);
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(2));
}

TEST_F(LevelsMapTest, AWinWithoutAStarOffersTheSameLevelAgainNotALockedOne) {
    // A zero score wins without a star, so level 2 stays locked and Next has to fall back to level
    // 1.
    LevelManager::Score = 0;
    LevelManager::THIS->gameStatus(GameState::Win);
    engine().Advance(3);
    engine().world().FindPath("CanvasGlobal/MenuComplete/Image/Next")->GetComponent<pw::Button>()->Click();
    engine().Advance(1);
    EXPECT_TRUE(map().GetLevel(2)->IsLocked);
    EXPECT_EQ(LevelManager::THIS->gameLevle, 1);
    EXPECT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(map().CharacterLevel.get(), map().GetLevel(1));
}

TEST_F(LevelsMapTest, TheStarsPreviewCountsZeroToThreeInTurn) {
    ShowMap();
    map().SetStarsEnabled(true);
    // The marker at index i shows i % 4 stars: index 3 shows three, and index 4 starts again at
    // none.
    const int expected[] = {0, 1, 2, 3, 0, 1, 2};
    const std::vector<MapLevel*> markers = map().GetMapLevels();
    for (size_t i = 0; i < 7; ++i) {
        const MapLevel& m = *markers[i];
        // Each active star adds 1, so the sum is the number of stars lit.
        const int shown = m.Star1->activeSelf() + m.Star2->activeSelf() + m.Star3->activeSelf();
        EXPECT_EQ(shown, expected[i]) << i;
    }
    map().SetStarsType(StarsType::Solid);
    EXPECT_FALSE(markers[0]->StarsHoster->activeSelf());
    EXPECT_TRUE(markers[0]->SolidStarsHoster->activeSelf());
    // Solid stars use a separate object per count. Index 3 previews three stars, so the object for
    // 3 is on and the one for 0 is off.
    EXPECT_TRUE(markers[3]->SolidStars3->activeSelf());
    EXPECT_FALSE(markers[3]->SolidStars0->activeSelf());
}

// The start screen's way to the map: the level screen opens on the map, nothing prepared.
struct MapFromStartTest : ::testing::Test {
    GameScene app;
    pw::Engine& engine() { return app.engine(); }
    bool Shown(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        return o && o->activeInHierarchy();
    }
    void Press(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        // A fatal failure leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop as well. The check also keeps the click off a null object.
        ASSERT_TRUE(o && o->activeInHierarchy()) << path;
        o->GetComponent<pw::Button>()->Click();
        engine().RunFrame(1.0 / 60.0);
    }
    void OpenMapFromStart() {
        engine().LoadScene("main");
        engine().RunFrame(1.0 / 60.0);
        ASSERT_NO_FATAL_FAILURE(Press("Canvas/Map"));
        engine().Advance(0.5);
        ASSERT_EQ(engine().sceneName(), "game");
        ASSERT_NE(LevelsMap::_instance, nullptr);
    }
    void Tap(int number) {
        LevelsMap& map = *LevelsMap::_instance;
        MapLevel* marker = map.GetLevel(number);
        map.mapCamera->SetPosition(marker->gameObject()->Position().xy());
        engine().RunFrame(1.0 / 60.0);
        // The screen point is taken after the frame, once the camera has settled within its
        // bounds.
        const pw::Vec2 at = engine().WorldToScreen(marker->gameObject()->Position());
        engine().input().Press(at);
        engine().RunFrame(1.0 / 60.0);
        engine().input().Release(at);
        engine().RunFrame(1.0 / 60.0);
    }
};

TEST_F(MapFromStartTest, TheStartScreensMapOpensOnTheMapAndPlaysTheLevelPickedThere) {
    pw::StoredSettings& store = engine().settings();
    store.SetInt(SaveKeys::StarsCount(1), 2);
    store.SetInt(SaveKeys::StarsCount(2), 1);
    // The stored open level is 1, but stars on levels 1 and 2 make 3 the highest open level. The
    // character must follow the stars, not this value.
    store.SetInt(SaveKeys::OpenLevel, 1);
    ASSERT_NO_FATAL_FAILURE(OpenMapFromStart());
    LevelsMap& map = *LevelsMap::_instance;
    EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Map);
    EXPECT_TRUE(Shown("LevelsMap"));
    EXPECT_FALSE(Shown("Canvas/Panel")) << "no level screen under the map";
    EXPECT_FALSE(Shown("Canvas/PrePlay")) << "no level is prepared before one is picked";
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(map.CharacterLevel.get(), map.GetLevel(3)) << "the character stands on the last open level";
    EXPECT_EQ(store.GetString("trial"), "trial") << "without an account the map's levels are a guest's";
    // The default of -1 exposes a missing key: both reads would give -1, and the later comparison
    // with lives - 1 would fail.
    const int lives = store.GetInt(SaveKeys::Lifes, -1);

    Tap(2);
    ASSERT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_EQ(LevelManager::THIS->gameLevle, 2);
    engine().Advance(3);
    ASSERT_NO_FATAL_FAILURE(Press("CanvasGlobal/MenuPlay/Image/Play"));
    ASSERT_TRUE(engine().AdvanceUntil([] { return LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
    EXPECT_FALSE(Shown("LevelsMap"));
    EXPECT_EQ(store.GetInt(SaveKeys::Lifes, -1), lives - 1) << "the play menu takes its life";

    // The map was asked for once: the level screen loaded again plays its level at once.
    engine().LoadScene("game");
    ASSERT_TRUE(engine().AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
}

TEST_F(MapFromStartTest, TheBackKeyOnTheBareMapLeavesTheGameAndClosesAPlayMenuFirst) {
    ASSERT_NO_FATAL_FAILURE(OpenMapFromStart());
    Tap(1);
    ASSERT_TRUE(Shown("CanvasGlobal/MenuPlay"));
    engine().Advance(1);
    // The key's release triggers Back. The first one closes the play menu; after a pause the
    // second finds no menu and quits.
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame(1.0 / 60.0);
    EXPECT_FALSE(Shown("CanvasGlobal/MenuPlay"));
    EXPECT_FALSE(engine().quitting());
    engine().Advance(1);
    engine().input().ReleaseKey(pw::Key::Back);
    engine().RunFrame(1.0 / 60.0);
    EXPECT_TRUE(engine().quitting());
}

// A signed-in player's Map keeps Play's rule: no level screen without a heart the service
// counted; with one, the map opens and the player is not taken for a guest.
TEST_F(MapFromStartTest, ASignedInPlayersMapWaitsForAHeartAsPlayDoes) {
    pw::StoredSettings& store = engine().settings();
    store.SetString(online::Keys::Login, "1");
    engine().LoadScene("main");
    engine().RunFrame(1.0 / 60.0);
    ASSERT_NO_FATAL_FAILURE(Press("Canvas/Map"));
    engine().Advance(0.5);
    EXPECT_EQ(engine().sceneName(), "main") << "no heart count yet";

    online::AccountStore(engine()).SetDatauser("{}");
    ASSERT_NE(online::HeartControl::heart, nullptr);
    online::HeartData hearts;
    hearts.data = online::HeartDetail{0, 5, 2};
    // The reply is handed over directly, so no network is needed. The same button that did nothing
    // before now opens the map.
    online::HeartControl::heart->TakeReply(hearts);
    ASSERT_NO_FATAL_FAILURE(Press("Canvas/Map"));
    engine().Advance(0.5);
    ASSERT_EQ(engine().sceneName(), "game");
    EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Map);
    // A guest's map stores "trial" under this key, so its absence shows that the login was
    // respected.
    EXPECT_FALSE(store.HasKey("trial"));
}

TEST_F(MapFromStartTest, ALevelTheLauncherAsksForWinsOverTheMap) {
    // Both requests are made at once: the map through this flag and level 2 through StartLevel.
    LevelManager::launchOnMap = true;
    app.StartLevel(2);
    ASSERT_TRUE(engine().AdvanceUntil(
        [] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20));
    EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
    EXPECT_FALSE(LevelManager::launchOnMap) << "the request is spent, not left for a later scene";
}

TEST(MapTargetIconTest, TheIconFollowsTheGoalsAndAClockForATimeLevel) {
    const std::vector<Target> scoreThenCollect{Target::SCORE, Target::COLLECT};
    const std::vector<Target> blocks{Target::BLOCKS};
    const std::vector<Target> onlyScores{Target::SCORE, Target::SCORE};
    const std::vector<Target> none;
    struct Case {
        Target level;
        LIMIT limit;
        // Null and an empty list differ: null falls back to the level's own kind, while an empty
        // list gives no icon, -1.
        const std::vector<Target>* goals;
        int index;
    } cases[] = {
        {Target::SCORE, LIMIT::MOVES, &scoreThenCollect, 1},
        {Target::SCORE, LIMIT::TIME, &scoreThenCollect, 4},
        {Target::SCORE, LIMIT::MOVES, &blocks, 3},
        {Target::INGREDIENT, LIMIT::MOVES, nullptr, 2},  // no goal list: the level's own kind
        {Target::SCORE, LIMIT::MOVES, &onlyScores, -1},
        {Target::SCORE, LIMIT::MOVES, &none, -1},
    };
    // A time limit comes before the goals: {SCORE, COLLECT} gives 1 with moves but 4 with time.
    // With moves the score goal is passed over, so a list of scores alone gives -1.
    for (const Case& c : cases) EXPECT_EQ(MapTargetIcon::IconIndex(c.level, c.limit, c.goals), c.index);
}

TEST(MapLayoutTest, OnlyLevelsThatShipGetAMarker) {
    pw::test::TempFolder resources;
    std::ifstream marker(std::filesystem::path(PW_RESOURCE_DIR) / "Prefabs/MapLevel.json");
    resources.Write("Prefabs/MapLevel.json", std::string(std::istreambuf_iterator<char>(marker), {}));
    // The gap at 3 and the missing 5 are deliberate: the road has five waypoints, but only these
    // three levels have a file.
    for (int level : {1, 2, 4}) resources.Write("Levels/" + std::to_string(level) + ".txt", "MODE 0\n");
    RegisterMapComponents();
    pw::EngineOptions options;
    options.resourceDir = resources.str();
    pw::Engine engine(options);
    pw::GameObject* root = engine.world().CreateObject("LevelsMap");
    // The object stays inactive while it is put together, so the map starts up with its road
    // already filled.
    root->SetActive(false);
    auto* path = root->AddComponent<Path>();
    for (int i = 0; i < 5; ++i) path->Waypoints.push_back({0, static_cast<float>(i), 0});
    auto* map = root->AddComponent<LevelsMap>();
    root->SetActive(true);
    std::vector<int> numbers;
    for (MapLevel* m : map->GetMapLevels()) numbers.push_back(m->Number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(map->GetLevel(3), nullptr);
    // Level n stands on waypoint n - 1 even after a gap: level 4 is the third marker but takes the
    // fourth waypoint, at height 3.
    EXPECT_EQ(map->GetLevel(4)->PathPivot, (pw::Vec3{0, 3, 0}));
}

}  // namespace
