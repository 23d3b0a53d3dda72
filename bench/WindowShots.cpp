// Saves the level screen, still and mid-cascade, at a phone's pixel size and at twice that,
// for a person to look at: every picture must be as sharp at both, with no blur or jagged
// edge. Run under a display large enough for the bigger window:
//   xvfb-run -a -s "-screen 0 1200x2000x24" bench/window_shots [FOLDER] [--renderer NAME]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "board/PointerGestures.h"
#include "core/GameState.h"
#include "level/LevelManager.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace {

bool Shoot(const std::filesystem::path& folder, const std::string& renderer, int width, int height) {
    GameOptions options;
    options.engine.headless = true;  // fixed frames; only the shots are drawn
    options.engine.seed = 11;
    options.renderer = renderer;
    GameApp app(options);
    std::string why;
    if (!app.OpenDevices(why)) {
        std::fprintf(stderr, "no window: %s\n", why.c_str());
        return false;
    }
    pw::Engine& engine = app.engine();
    SDL_SetWindowSize(dynamic_cast<pw::SdlRenderDevice&>(engine.screen()).sdlWindow(), width, height);
    app.StartLevel(6);
    engine.AdvanceUntil([] { return LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Playing; }, 20);
    if (!LevelManager::THIS || LevelManager::THIS->gameStatus() != GameState::Playing) return false;
    engine.AdvanceUntil([] { return BoardStill(*LevelManager::THIS); }, 10);
    auto save = [&](const char* what) {
        // Two frames: the window's new size reaches the renderer with the first one's events.
        engine.screen().Render(engine.world());
        engine.screen().Render(engine.world());
        const std::string name = std::string(what) + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        const bool saved = engine.screen().SaveScreenshot((folder / name).string());
        std::printf("%s %s (%.0f x %.0f)\n", saved ? "saved" : "could not save", name.c_str(), engine.ScreenSize().x,
                    engine.ScreenSize().y);
        return saved;
    };
    if (!save("level")) return false;
    int col = 0, row = 0;
    pw::Vec3 dir;
    if (!FirstPossibleMove(*LevelManager::THIS, col, row, dir) || !DragPiece(*LevelManager::THIS, col, row, dir, 0.6f, why))
        return false;
    for (int i = 0; i < 12; ++i) engine.RunFrame(1.0 / 60.0);
    return save("cascade");
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path folder = ".";
    std::string renderer = "auto";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--renderer" && i + 1 < argc) renderer = argv[++i];
        else folder = a;
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    std::filesystem::create_directories(folder);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool ok = true;
    for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) ok = Shoot(folder, renderer, w, h) && ok;
    return ok ? 0 : 1;
}
