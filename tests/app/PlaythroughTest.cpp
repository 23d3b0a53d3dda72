// A whole evening's first minutes, offline: the start screen, play as a guest (straight into
// level 1, or through the map and level 1's play menu), level 1 won, the completion menu
// closed, level 2 picked on the map, level 2 started, and what the settings file holds
// afterwards. Each way in once as a script through the real program, once in a real window
// driven by mouse events pushed into SDL's queue.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "../support/Screenshots.h"
#include "../support/TestMouse.h"
#include "app/GameApp.h"
#include "app/ScriptRunner.h"
#include "app/bots/Bot.h"
#include "board/Item.h"
#include "board/Square.h"
#include "core/GameState.h"
#include "core/SaveKeys.h"
#include "level/LevelManager.h"
#include "map/LevelsMap.h"
#include "map/MapLevel.h"
#include "platform/StoredSettings.h"
#include "platform/UILayout.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "progress/InitScript.h"

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSeed = 7;
constexpr int kMaxSwaps = 60;

struct Folder {
    fs::path path = fs::temp_directory_path() / ("pw-playthrough-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(std::rand()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// What the settings file of a fresh guest holds after level 1 won and level 2 started.
void ExpectStoredAfterPlaythrough(const fs::path& folder, int stars, int score) {
    ASSERT_TRUE(fs::exists(folder / "settings.db"));
    pw::StoredSettings store(folder.string());
    EXPECT_EQ(store.GetInt(SaveKeys::Lauched, 0), 1);
    EXPECT_EQ(store.GetInt(SaveKeys::Sound, -1), 1);
    EXPECT_EQ(store.GetInt(SaveKeys::Music, -1), 1);
    EXPECT_EQ(store.GetString("trial"), "trial") << "a guest until the start screen shows again";
    // Whichever way level 1 began (free from the start screen's Play, or for a life from its
    // play menu on the map), the win left five lives; level 2's play menu took one.
    EXPECT_EQ(store.GetInt(SaveKeys::Lifes, -1), 4);
    EXPECT_EQ(store.GetInt(SaveKeys::Gems, -1), 20);
    EXPECT_EQ(store.GetInt(SaveKeys::StarsCount(1), -1), stars);
    EXPECT_EQ(store.GetInt(SaveKeys::Score(1), -1), score);
    EXPECT_FALSE(store.HasKey(SaveKeys::StarsCount(2))) << "level 2 is only started";
    EXPECT_EQ(store.GetInt(SaveKeys::OpenLevel, 0), 2);
}

std::string DirectionName(pw::Vec3 dir) {
    if (dir.x > 0.5f) return "right";
    if (dir.x < -0.5f) return "left";
    return dir.y > 0 ? "up" : "down";
}

// Plays the flow in-process one command at a time, choosing each swap with the greedy bot on
// the board as it stands, and keeps every command run: the script the program replays.
struct ScriptWriter {
    std::ostringstream out, err;
    ScriptRunner runner{out, err};
    std::vector<std::string> lines;
    int lineNumber = 0;

    bool Run(const std::string& line) {
        lines.push_back(line);
        if (runner.RunLine(line, ++lineNumber)) return true;
        ADD_FAILURE() << "line " << lineNumber << " \"" << line << "\": " << err.str();
        return false;
    }
    nlohmann::json Dump() { return runner.Dump(); }
    std::string Text() const {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }
};

// How a guest gets from the start screen to level 1: Play starts the stored level at once;
// Map opens the level screen on the map, where level 1 is tapped and its play menu's Play
// starts it.
enum class WayIn { Play, Map };

void PlayThroughScript(WayIn way) {
    ScriptWriter w;
    ASSERT_TRUE(w.Run("seed " + std::to_string(kSeed)));
    ASSERT_TRUE(w.Run("scene main"));
    ASSERT_TRUE(w.Run("expect scene main"));
    if (way == WayIn::Play) {
        ASSERT_TRUE(w.Run("press Canvas/Trial"));
    } else {
        ASSERT_TRUE(w.Run("press Canvas/Map"));
        ASSERT_TRUE(w.Run("wait 1"));
        ASSERT_TRUE(w.Run("expect scene game"));
        ASSERT_TRUE(w.Run("expect state Map"));
        ASSERT_TRUE(w.Run("expect map.shown true"));
        ASSERT_TRUE(w.Run("expect map.character 1"));
        ASSERT_TRUE(w.Run("map 1"));
        ASSERT_TRUE(w.Run("expect stored.openLevel 1"));
        ASSERT_TRUE(w.Run("wait 1"));
        ASSERT_TRUE(w.Run("press CanvasGlobal/MenuPlay/Image/Play"));
    }
    ASSERT_TRUE(w.Run("wait 4"));
    ASSERT_TRUE(w.Run("expect scene game"));
    ASSERT_TRUE(w.Run("expect state Playing"));
    ASSERT_TRUE(w.Run("expect level 1"));

    std::string why;
    std::unique_ptr<Bot> bot = MakeBot("greedy", BotContext{}, why);
    ASSERT_TRUE(bot) << why;
    for (int i = 0; i < kMaxSwaps && w.Dump()["state"] == "Playing"; ++i) {
        std::optional<BotMove> move = bot->ChooseMove(*LevelManager::THIS);
        if (!move) {
            ASSERT_TRUE(w.Run("wait 1"));  // the board reshuffles itself
            continue;
        }
        ASSERT_TRUE(w.Run("swap " + std::to_string(move->col) + " " + std::to_string(move->row) + " " +
                          DirectionName(move->dir)));
        ASSERT_TRUE(w.Run("settle"));
    }
    for (int i = 0; i < 60 && w.Dump()["state"] != "Win"; ++i) ASSERT_TRUE(w.Run("wait 1"));
    const nlohmann::json won = w.Dump();
    ASSERT_EQ(won["state"], "Win") << "level 1 was not won: " << won.dump();
    const int stars = won["stars"], score = won["score"];
    ASSERT_GE(stars, 1) << "level 2 opens on the map only after a star on level 1";
    ASSERT_TRUE(w.Run("expect state Win"));
    ASSERT_TRUE(w.Run("expect score " + std::to_string(score)));
    ASSERT_TRUE(w.Run("expect stored.stars " + std::to_string(stars)));
    ASSERT_TRUE(w.Run("wait 2"));  // the stars and the score have landed
    ASSERT_TRUE(w.Run("press CanvasGlobal/MenuComplete/Image/Next"));
    ASSERT_TRUE(w.Run("expect state Map"));
    ASSERT_TRUE(w.Run("expect map.shown true"));
    // The play menu offered over the map is put away, and level 2 picked on the map itself.
    ASSERT_TRUE(w.Run("wait 1"));
    ASSERT_TRUE(w.Run("key back"));
    ASSERT_TRUE(w.Run("map 2"));
    ASSERT_TRUE(w.Run("expect map.character 2"));
    ASSERT_TRUE(w.Run("wait 1"));
    ASSERT_TRUE(w.Run("press CanvasGlobal/MenuPlay/Image/Play"));
    ASSERT_TRUE(w.Run("wait 4"));
    ASSERT_TRUE(w.Run("expect state Playing"));
    ASSERT_TRUE(w.Run("expect level 2"));
    ASSERT_TRUE(w.Run("expect stored.openLevel 2"));

    Folder data;
    const fs::path script = data.path / "playthrough.txt";
    std::ofstream(script) << w.Text();
    const pw::test::ProgramRun run =
        pw::test::RunProgram({"script", script.string(), "--data-dir", (data.path / "player").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err << "\nthe script:\n" << w.Text();
    ExpectStoredAfterPlaythrough(data.path / "player", stars, score);
}

TEST(PlaythroughTest, AScriptPlaysFromTheStartScreenToLevelTwoAndTheProgramAgrees) {
    PlayThroughScript(WayIn::Play);
}

TEST(PlaythroughTest, AScriptGoesFromTheStartScreenThroughTheMapToLevelTwoAndTheProgramAgrees) {
    PlayThroughScript(WayIn::Map);
}

// The game in a window; every press and drag below is an SDL mouse event at the pixels a
// player would click, read back by the window's own event loop.
struct WindowPlaythrough {
    std::unique_ptr<GameApp> app;
    SDL_Window* window = nullptr;

    pw::Engine& engine() { return app->engine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine().RunFrame(1.0 / 60.0);
    }
    // Render pixels to window coordinates (equal unless the display scales the window).
    SDL_Point ToWindow(pw::Vec2 pixels) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const pw::Vec2 size = engine().ScreenSize();
        return {static_cast<int>(pixels.x * static_cast<float>(ww) / size.x),
                static_cast<int>(pixels.y * static_cast<float>(wh) / size.y)};
    }
    void Push(Uint32 type, pw::Vec2 pixels) {
        const SDL_Point p = ToWindow(pixels);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(window);
            e.motion.which = pw::test::kTestMouse;
            e.motion.x = p.x;
            e.motion.y = p.y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(window);
            e.button.which = pw::test::kTestMouse;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = p.x;
            e.button.y = p.y;
        }
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // Clicks in the middle of the button at `path`, where it is drawn.
    void Click(const std::string& path) {
        pw::GameObject* o = engine().world().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        const pw::Vec2 at = pw::UILayout::RectOf(*o, engine().ScreenSize()).centre;
        Push(SDL_MOUSEBUTTONDOWN, at);
        Frames(1);
        Push(SDL_MOUSEBUTTONUP, at);
        Frames(1);
    }
    // Clicks on a point of the world (a marker on the map), where it is drawn.
    void ClickWorld(pw::Vec3 at) {
        const pw::Vec2 px = engine().WorldToScreen(at);
        Push(SDL_MOUSEBUTTONDOWN, px);
        Frames(1);
        Push(SDL_MOUSEBUTTONUP, px);
        Frames(1);
    }
    // A finger's drag of the piece at (col, row) one cell along `dir`.
    void Drag(int col, int row, pw::Vec3 dir) {
        Square* cell = LevelManager::THIS->GetSquare(col, row);
        ASSERT_TRUE(cell && cell->item);
        const pw::Vec3 from = cell->item->gameObject()->Position();
        Push(SDL_MOUSEBUTTONDOWN, engine().WorldToScreen(from));
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            Push(SDL_MOUSEMOTION, engine().WorldToScreen(from + dir * (0.15f * static_cast<float>(i))));
            Frames(1);
        }
        Push(SDL_MOUSEBUTTONUP, engine().WorldToScreen(from + dir * 0.6f));
        Frames(1);
    }
    bool WaitFor(GameState state, double seconds) {
        return engine().AdvanceUntil(
            [state] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == state; }, seconds);
    }
    void Save(const std::string& name) { pw::test::SaveShot(engine(), name); }
};

void PlayThroughWindow(WayIn way) {
    // The shots after level 1 has begun are the same screens either way; each way keeps its own.
    const std::string shot = way == WayIn::Play ? "playthrough_" : "playthrough_via_map_";
    Folder data;
    const fs::path player = data.path / "player";
    int stars = 0, score = 0;
    {
        WindowPlaythrough p;
        GameOptions options;
        // Fixed frames of 1/60 s as fast as they run; the window still reads its own events.
        options.engine.headless = true;
        options.engine.seed = kSeed;
        options.engine.dataDir = player.string();
        p.app = std::make_unique<GameApp>(options);
        std::string why;
        ASSERT_TRUE(p.app->OpenDevices(why)) << why;
        pw::test::KeepOnlyTestMouse();
        auto* sdl = dynamic_cast<pw::SdlRenderDevice*>(&p.engine().screen());
        ASSERT_NE(sdl, nullptr);
        p.window = sdl->sdlWindow();

        p.engine().LoadScene("main");
        p.Frames(30);
        // A new player first agrees to the terms of service.
        p.Click("CanvasGlobal/TermOfService/Agree");
        p.Frames(2);
        if (way == WayIn::Play) {
            p.Save("playthrough_start.png");
            p.Click("Canvas/Trial");
            ASSERT_EQ(p.engine().sceneName(), "game");
        } else {
            p.Click("Canvas/Map");
            ASSERT_EQ(p.engine().sceneName(), "game");
            p.Frames(30);
            ASSERT_EQ(LevelManager::THIS->gameStatus(), GameState::Map);
            LevelsMap* map = LevelsMap::_instance;
            ASSERT_TRUE(map && map->gameObject()->activeInHierarchy());
            ASSERT_FALSE(p.engine().world().FindPath("CanvasGlobal/MenuPlay")->activeSelf())
                << "the map from the start screen waits for a level to be picked";
            MapLevel* first = map->GetLevel(1);
            ASSERT_NE(first, nullptr);
            ASSERT_EQ(map->CharacterLevel.get(), first);
            p.Save("playthrough_start_map.png");
            p.ClickWorld(first->gameObject()->Position());
            ASSERT_TRUE(p.engine().world().FindPath("CanvasGlobal/MenuPlay")->activeInHierarchy());
            p.Frames(60);
            p.Save("playthrough_start_menu.png");
            p.Click("CanvasGlobal/MenuPlay/Image/Play");
        }
        ASSERT_TRUE(p.WaitFor(GameState::Playing, 10));
        EXPECT_EQ(LevelManager::THIS->currentLevel, 1);

        std::unique_ptr<Bot> bot = MakeBot("greedy", BotContext{}, why);
        ASSERT_TRUE(bot) << why;
        for (int i = 0; i < kMaxSwaps && LevelManager::THIS->gameStatus() == GameState::Playing; ++i) {
            std::optional<BotMove> move = bot->ChooseMove(*LevelManager::THIS);
            if (move) p.Drag(move->col, move->row, move->dir);
            else p.Frames(60);
            p.engine().AdvanceUntil([] { return !LevelManager::THIS->DragBlocked(); }, 120);
            if (i == 3) p.Save(shot + "level1.png");
        }
        ASSERT_TRUE(p.WaitFor(GameState::Win, 60)) << "state " << ToString(LevelManager::THIS->gameStatus());
        stars = LevelManager::THIS->stars;
        score = LevelManager::Score;
        ASSERT_GE(stars, 1);
        p.Frames(150);
        p.Save(shot + "complete.png");

        p.Click("CanvasGlobal/MenuComplete/Image/Next");
        EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Map);
        p.Frames(40);
        p.Save(shot + "map_menu.png");
        // The play menu offered over the map is closed, and level 2's marker clicked.
        p.Click("CanvasGlobal/MenuPlay/Image/Close");
        p.Frames(30);
        ASSERT_FALSE(p.engine().world().FindPath("CanvasGlobal/MenuPlay")->activeSelf());
        LevelsMap* map = LevelsMap::_instance;
        ASSERT_TRUE(map && map->gameObject()->activeInHierarchy());
        MapLevel* marker = map->GetLevel(2);
        ASSERT_NE(marker, nullptr);
        p.Save(shot + "map.png");
        p.ClickWorld(marker->gameObject()->Position());
        ASSERT_TRUE(p.engine().world().FindPath("CanvasGlobal/MenuPlay")->activeInHierarchy());
        p.Frames(60);
        p.Click("CanvasGlobal/MenuPlay/Image/Play");
        ASSERT_TRUE(p.WaitFor(GameState::Playing, 10));
        EXPECT_EQ(LevelManager::THIS->currentLevel, 2);
        p.Frames(30);
        p.Save(shot + "level2.png");
    }
    // The game is closed: what it left is what the next start reads.
    ExpectStoredAfterPlaythrough(player, stars, score);
}

TEST(PlaythroughTest, InAWindowTheMouseTakesAGuestFromTheStartScreenToLevelTwo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    PlayThroughWindow(WayIn::Play);
}

TEST(PlaythroughTest, InAWindowTheMouseTakesAGuestFromTheStartScreenThroughTheMapToLevelTwo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    PlayThroughWindow(WayIn::Map);
}

}  // namespace
