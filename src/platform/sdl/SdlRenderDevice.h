#pragma once
// The desktop window: an SDL window and renderer that turn SDL events into the engine's
// Input and draw a World each frame. Made by OpenWindow and owned by the Engine. Every frame
// is drawn into an off-screen target first so the last presented frame can still be read
// back for a screenshot.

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

private:
    // Window points to renderer pixels: they differ on high-density screens.
    Vec2 ToPixels(int x, int y) const;
    bool EnsureFrameTarget(int w, int h);

    // First, so they are destroyed last: every texture below belongs to the renderer.
    WindowPtr window;
    RendererPtr renderer;
    std::unique_ptr<PictureCache> pictures;
    std::unique_ptr<TextCache> texts;
    std::unique_ptr<SceneDrawer> drawer;
    TexturePtr frame;       // the frame being drawn and, after present, the one shown
    SurfacePtr lastFrame;   // read back each frame where the renderer has no targets
    bool targets = false;
    bool presented = false;
    Engine* engine = nullptr;  // whose resources the pictures are found in
    std::optional<int64_t> finger;  // the touch that drives the pointer
};

}  // namespace pw
