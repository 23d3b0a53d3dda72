#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../support/Screenshots.h"
#include "app/GameApp.h"
#include "board/BoardNotation.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/Widgets.h"

namespace {

// The level screen in a real window on the test's X display, saved as PNGs in the build
// tree (tests/app/screenshots) for a person to look at: the goal pop-up, the still board,
// mid-cascade and the completion menu. The game runs at fixed headless frames and only the
// shots are drawn and presented, so the test costs four frames of drawing, not thousands.
struct ScreenshotTest : ::testing::Test {
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    }
    // A game at fixed headless frames, nothing drawn between the shots, with a real window
    // to draw them in; a second call starts a fresh game.
    void Open() {
        app.reset();
        GameOptions options;
        options.engine.headless = true;
        options.engine.seed = 11;
        app = std::make_unique<GameApp>(options);
        ASSERT_TRUE(app->OpenDevices(why)) << why;
    }
    static bool Playing() { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }
    void Save(pw::Engine& engine, const std::string& name) { pw::test::SaveShot(engine, name); }

    std::unique_ptr<GameApp> app;
    std::string why;
};

TEST_F(ScreenshotTest, TheLevelScreenDrawsInARealWindowStillAndMidCascade) {
    ASSERT_NO_FATAL_FAILURE(Open());
    pw::Engine& engine = app->engine();
    app->StartLevel(6);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    };
    frames(50);
    Save(engine, "preplay.png");
    engine.AdvanceUntil(Playing, 20);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    frames(60);
    Save(engine, "level.png");

    int col = 0, row = 0;
    pw::Vec3 dir;
    ASSERT_TRUE(FirstPossibleMove(*LevelManager::THIS, col, row, dir));
    ASSERT_TRUE(DragPiece(*LevelManager::THIS, col, row, dir, 0.6f, why)) << why;
    frames(12);  // pieces exploding, about to fall
    Save(engine, "cascade.png");

    // The developer key W closes the level: the closing sequence, then the completion menu.
    engine.AdvanceUntil([] { return BoardStill(*LevelManager::THIS); }, 10);
    engine.input().ReleaseKey(pw::Key::W);
    engine.AdvanceUntil([] { return LevelManager::THIS->gameStatus() == GameState::Win; }, 60);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Win);
    frames(40);
    Save(engine, "complete.png");
}

// The heads-up display mid-level: the score bar a little way past its first star, whose mark
// is lit, and a solid box just knocked out raising the multiplier to 3, its badge popping.
TEST_F(ScreenshotTest, TheHeadsUpDisplayShowsTheStarBarAndTheMultiplierBadge) {
    ASSERT_NO_FATAL_FAILURE(Open());
    pw::Engine& engine = app->engine();
    app->StartLevel(6);
    engine.AdvanceUntil(Playing, 20);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    LevelManager& level = *LevelManager::THIS;
    engine.AdvanceUntil([&] { return BoardStill(level); }, 10);
    Square* box = nullptr;
    for (Square* s : level.squaresArray)
        if (s && s->type == SquareTypes::SOLIDBLOCK) box = s;
    ASSERT_NE(box, nullptr) << "the first fill leaves a solid box";
    LevelManager::Score = level.star1 + (level.star2 - level.star1) / 3;
    level.UpdateBar();
    level.CheckStars();
    level.myProduct = 2;
    level.productShown = 2;
    box->DestroyBlock();
    for (int i = 0; i < 20; ++i) engine.RunFrame(1.0 / 60.0);  // the badge near its full size
    Save(engine, "hud.png");
    for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60.0);  // the badge gone, the display reading X3
    Save(engine, "hudmultiplier.png");
}

// Level 3 collects red and blue pieces: a move that destroys one sends its picture up to that
// goal's icon under the heads-up bar, drawn over the board on its way.
TEST_F(ScreenshotTest, AGoalFlightDrawsOnItsWayToTheGoalIcon) {
    ASSERT_NO_FATAL_FAILURE(Open());
    pw::Engine& engine = app->engine();
    app->StartLevel(3);
    engine.AdvanceUntil(Playing, 20);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    engine.AdvanceUntil([] { return BoardStill(*LevelManager::THIS); }, 10);
    // Moves until one sends a piece flying; a move of green or yellow pieces sends none.
    for (int tries = 0; tries < 10 && !engine.world().FindByName("TargetFly"); ++tries) {
        int col = 0, row = 0;
        pw::Vec3 dir;
        ASSERT_TRUE(FirstPossibleMove(*LevelManager::THIS, col, row, dir));
        ASSERT_TRUE(DragPiece(*LevelManager::THIS, col, row, dir, 0.6f, why)) << why;
        if (!engine.world().FindByName("TargetFly"))
            engine.AdvanceUntil([&] { return engine.world().FindByName("TargetFly") || BoardStill(*LevelManager::THIS); }, 10);
    }
    ASSERT_NE(engine.world().FindByName("TargetFly"), nullptr);
    for (int i = 0; i < 20; ++i) engine.RunFrame(1.0 / 60.0);  // part of the way up
    Save(engine, "goalflight.png");
}

// Every special piece in every colour on level 1's board (striped both ways, packages, colour
// bombs), then a colour-3 stripe's row and column clear in flight, for a person to check that
// each kind reads at a glance; specials.png is also worth a look in grey.
TEST_F(ScreenshotTest, SpecialPiecesAndALineClearDrawOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(Open());
    pw::Engine& engine = app->engine();
    app->StartLevel(1);
    engine.AdvanceUntil(Playing, 20);
    ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing);
    LevelManager& level = *LevelManager::THIS;
    engine.AdvanceUntil([&] { return BoardStill(level); }, 10);
    ASSERT_EQ(level.maxCols, 9);
    ASSERT_EQ(level.maxRows, 9);
    const std::vector<std::string> rows = {
        "0 1 2 3 0 1 2 3 0",
        "0h 1h 2h 3h 1 0v 1v 2v 3v",
        "2 3 0 1 2 3 0 1 2",
        "0p 1p 2p 3p 3 b 0 b 1",
        "1 2 3 0 1 2 3 0 1",
        "3 0 1 2 3h 0 1 2 3",
        "0 1 2 3 0 1 2 3 0",
        "2 3 0 1 2 3 0 1 2",
        "1 2 3 0 1 2 3 0 1",
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    };
    level.DragBlocked(true);
    level.stopTime = true;
    // The first fill's solid box would take a piece's place; knocked out, it flies off first.
    for (Square* s : level.squaresArray)
        if (s && s->type == SquareTypes::SOLIDBLOCK) s->DestroyBlock();
    frames(150);
    ASSERT_TRUE(ApplyBoardNotation(level, rows, why)) << why;
    frames(30);
    Save(engine, "specials.png");

    Square* cell = level.GetSquare(4, 5);
    ASSERT_TRUE(cell && cell->item);
    cell->item->DestroyItem(true, "", false);
    frames(8);  // both beams on their way out
    Save(engine, "lineclear.png");

    // The bomb boost dropping onto a piece, about to go off. The cascade refills the cleared
    // lines and frees the board first.
    level.FindMatches();
    engine.AdvanceUntil([&] { return BoardStill(level); }, 20);
    engine.settings().SetInt("Bomb", 1);
    for (const pw::ObjectRef& ref : level.InGameBoosts)
        if (pw::GameObject* o = ref.get(); o && o->name == "Bomb") o->GetComponent<pw::Button>()->Click();
    ASSERT_EQ(level.ActivatedBoost, BoostType::Bomb);
    const pw::Vec2 at = engine.WorldToScreen(level.GetSquare(3, 4)->gameObject()->Position());
    engine.input().Press(at);
    engine.RunFrame(1.0 / 60.0);
    engine.input().Release(at);
    frames(18);
    Save(engine, "bombboost.png");
    // The bomb has landed: its burst, tinted by the piece it hit, opens over the cell.
    for (int i = 0; i < 60 && !engine.world().FindByName("Firework"); ++i) frames(1);
    ASSERT_NE(engine.world().FindByName("Firework"), nullptr);
    frames(6);
    Save(engine, "bombburst.png");
}

// The late levels stack every obstacle: double layers under cages and boxes, thriving blocks
// over blocks, stones, holes. Their still boards, saved for a person to check that each layer
// reads at a glance and that the board with its outline fits the screen.
// The goal pop-up of the levels that ask for block layers and pieces together, or for more
// than the level text's two slots hold, each goal in its own place in a row, and of a level
// with one goal, for a person to look at.
TEST_F(ScreenshotTest, TheGoalPopupShowsEveryGoalOfTheLevelApart) {
    for (int level : {27, 28, 32, 12, 4}) {
        ASSERT_NO_FATAL_FAILURE(Open());
        pw::Engine& engine = app->engine();
        app->StartLevel(level);
        // The panel is up and still, before its hold ends and the board comes.
        for (int i = 0; i < 50; ++i) engine.RunFrame(1.0 / 60.0);
        ASSERT_TRUE(engine.world().FindPath("Canvas/PrePlay")->activeInHierarchy()) << level;
        Save(engine, "preplay" + std::to_string(level) + ".png");
    }
}

TEST_F(ScreenshotTest, TheLateLevelsDrawEveryObstacleKind) {
    for (const int n : {30, 32}) {
        ASSERT_NO_FATAL_FAILURE(Open());
        pw::Engine& engine = app->engine();
        app->StartLevel(n);
        engine.AdvanceUntil(Playing, 20);
        ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Playing) << "level " << n;
        engine.AdvanceUntil([] { return BoardStill(*LevelManager::THIS); }, 10);
        for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);
        Save(engine, "level" + std::to_string(n) + ".png");
    }
}

// The play menu with boosts owned and one selected (its check mark over the count), then the
// first board that boost gives: five packages among the plain pieces.
TEST_F(ScreenshotTest, APreLevelBoostSelectedOnThePlayMenuShowsOnTheFirstBoard) {
    ASSERT_NO_FATAL_FAILURE(Open());
    pw::Engine& engine = app->engine();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
    };
    auto press = [&](const std::string& path) {
        pw::GameObject* o = engine.world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<pw::Button>()->Click();
        frames(1);
    };
    app->StartLevel(1);
    ASSERT_TRUE(engine.AdvanceUntil(Playing, 20));
    engine.settings().SetInt("Packages", 3);
    engine.settings().SetInt("Stripes", 0);
    engine.settings().SetInt("Colorful_bomb", 12);
    // Back on the map, as after a level, with its play menu open.
    LevelManager::THIS->gameStatus(GameState::Map);
    engine.world().FindPath("CanvasGlobal/MenuPlay")->SetActive(true);
    frames(40);
    press("CanvasGlobal/MenuPlay/Image/Boost1");
    Save(engine, "preboosts.png");

    press("CanvasGlobal/MenuPlay/Image/Play");
    ASSERT_TRUE(engine.AdvanceUntil([&] { return Playing() && BoardStill(*LevelManager::THIS); }, 30));
    frames(60);
    int packages = 0;
    for (Item* item : LevelManager::THIS->Pieces()) packages += item->currentType == ItemsTypes::PACKAGE;
    EXPECT_EQ(packages, 5);
    Save(engine, "preboostsboard.png");
}

}  // namespace
