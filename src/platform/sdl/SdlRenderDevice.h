#pragma once
// The desktop window: an SDL window and renderer that turn SDL events into the engine's
// Input and draw a World each frame. Made by OpenWindow and owned by the Engine. A frame is
// drawn straight into the window in one pass; without vsync the device waits out the rest
// of the frame's time itself, so a renderer that never blocks does not spin a core.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/Devices.h"
#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SceneDrawer.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextCache.h"

namespace pw {

class Engine;

class SdlRenderDevice : public RenderDevice {
public:
    // Takes over a window and renderer; video and TTF are initialised and quit by it.
    SdlRenderDevice(WindowPtr window, RendererPtr renderer);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    Vec2 ScreenSize() const override;
    bool PollEvents(Input& input) override;
    void Render(World& world) override;
    bool SaveScreenshot(const std::string& path) override;

    // SDL's name of the renderer drawing ("software", "opengl", ...).
    std::string RendererName() const;
    // Whether presenting waits for the display; when not, Render waits out the frame itself.
    bool Vsync() const { return vsync; }
    SDL_Window* sdlWindow() const { return window.get(); }
    // Pictures rasterised since the window opened, for benchmarks and tests.
    uint64_t Rasterisations() const { return pictures ? pictures->Rasterisations() : 0; }

private:
    // Window points to renderer pixels: they differ on high-density screens.
    Vec2 ToPixels(int x, int y) const;
    void DrawFrame(World& world);
    void Pace();

    // First, so they are destroyed last: every texture below belongs to the renderer.
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<PictureCache> pictures;
    std::unique_ptr<TextCache> texts;
    std::unique_ptr<SceneDrawer> drawer;
    bool vsync = false;
    bool presented = false;
    Vec2 drawnSize;  // the pixel size of the last frame, to see the window change
    std::chrono::steady_clock::time_point nextFrame{};
    std::chrono::steady_clock::time_point lastPresent{};
    double presentInterval = 0;  // seconds between presents, smoothed
    bool firstFrameReport = false;
    Engine* engine = nullptr;  // whose resources the pictures are found in
    std::optional<int64_t> finger;  // the touch that drives the pointer
};

}  // namespace pw
