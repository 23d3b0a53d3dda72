// A game played with the mouse in a real window, recorded, and played back by the script
// runner to the same board and score: the window's own input path (SDL mouse events turned
// into the pointer) is what the recording must capture, frame for frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/TempFolder.h"
#include "../support/TestMouse.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "board/Item.h"
#include "board/PointerGestures.h"
#include "board/Square.h"
#include "core/GameState.h"
#include "level/LevelManager.h"

namespace {

void Push(Uint32 type, pw::Vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = pw::test::kTestMouse;
        e.motion.x = static_cast<int>(at.x);
        e.motion.y = static_cast<int>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = pw::test::kTestMouse;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
    }
    SDL_PushEvent(&e);
}

int CountMoves(const std::string& recording) {
    int moves = 0;
    std::istringstream in(recording);
    for (std::string line; std::getline(in, line);) moves += line.rfind("swap ", 0) == 0;
    return moves;
}

TEST(WindowRecordingTest, AGameDraggedWithTheMouseInAWindowPlaysBackToTheSameBoardAndScore) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    pw::test::TempFolder temp;
    const std::string file = (temp.path() / "window.txt").string();
    int score = 0, swaps = 0;
    {
        GameOptions options;
        options.engine.seed = 4;
        options.engine.dataDir = temp.path().string();
        options.recordFile = file;
        GameApp app(options);
        std::string why;
        ASSERT_TRUE(app.OpenDevices(why)) << why;
        pw::test::KeepOnlyTestMouse();
        pw::Engine& engine = app.engine();
        // The window's own first events (the X pointer entering it) are dropped.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto frame = [&] { engine.RunFrame(1.0 / 60.0); };
        auto runUntil = [&](auto done, int frames) {
            for (int i = 0; i < frames && !done(); ++i) frame();
            return done();
        };
        app.StartLevel(2);
        ASSERT_TRUE(runUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 1200));
        LevelManager& lm = *LevelManager::THIS;
        for (int move = 0; move < 3; ++move) {
            ASSERT_TRUE(runUntil([&] { return lm.gameStatus() == GameState::Playing && BoardStill(lm); }, 1200));
            // A person looks at the board for a moment before each drag.
            for (int i = 0; i < 20; ++i) frame();
            int col = 0, row = 0;
            pw::Vec3 dir;
            ASSERT_TRUE(FirstPossibleMove(lm, col, row, dir));
            const pw::Vec3 from = lm.GetSquare(col, row)->item->gameObject()->Position();
            Push(SDL_MOUSEBUTTONDOWN, engine.WorldToScreen(from));
            frame();
            for (int step = 1; step <= 4; ++step) {
                Push(SDL_MOUSEMOTION, engine.WorldToScreen(from + dir * (0.15f * static_cast<float>(step))));
                frame();
            }
            Push(SDL_MOUSEBUTTONUP, engine.WorldToScreen(from + dir * 0.6f));
            frame();
        }
        ASSERT_TRUE(runUntil([&] { return BoardStill(lm); }, 1200));
        for (int i = 0; i < 30; ++i) frame();
        score = LevelManager::Score;
        swaps = lm.moveID;
    }
    std::ifstream saved(file);
    std::stringstream whole;
    whole << saved.rdbuf();
    const std::string recording = whole.str();
    EXPECT_EQ(CountMoves(recording), 3) << recording;
    EXPECT_EQ(swaps, 3);
    EXPECT_GT(score, 0);
    EXPECT_NE(recording.find("\nexpect score " + std::to_string(score) + "\n"), std::string::npos) << recording;

    // The playback is headless and in memory, as a developer given the file would run it.
    std::ostringstream out, err;
    std::istringstream in(recording);
    GameOptions replay;
    replay.engine.headless = true;
    ScriptRunner runner(out, err, replay);
    EXPECT_EQ(runner.Run(in, "window.txt"), 0) << err.str() << recording;
}

}  // namespace
