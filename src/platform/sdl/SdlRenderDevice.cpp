#include "platform/sdl/SdlRenderDevice.h"

#include <cstdlib>
#include <cstring>

#include <SDL_image.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace pw {

namespace {
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;  // a phone held upright
constexpr SDL_Color kBackground{18, 16, 30, 255};
}  // namespace

SdlRenderDevice::SdlRenderDevice(WindowPtr w, RendererPtr r) : window(std::move(w)), renderer(std::move(r)) {
    pictures = std::make_unique<PictureCache>(renderer.get(), [this](const std::string& name) -> std::filesystem::path {
        return engine ? engine->resources().File("art/" + name + ".svg") : std::filesystem::path{};
    });
    texts = std::make_unique<TextCache>(renderer.get());
    drawer = std::make_unique<SceneDrawer>(renderer.get(), *pictures, *texts);
    SDL_RendererInfo info;
    targets = SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
    // Textures first, then the renderer and window, then the libraries they came from.
    lastFrame.reset();
    frame.reset();
    drawer.reset();
    texts.reset();
    pictures.reset();
    renderer.reset();
    window.reset();
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 SdlRenderDevice::ScreenSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0 || w <= 0 || h <= 0)
        SDL_GetWindowSize(window.get(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 SdlRenderDevice::ToPixels(int x, int y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window.get(), &ww, &wh);
    const Vec2 px = ScreenSize();
    if (ww <= 0 || wh <= 0) return {static_cast<float>(x), static_cast<float>(y)};
    return {static_cast<float>(x) * px.x / static_cast<float>(ww), static_cast<float>(y) * px.y / static_cast<float>(wh)};
}

bool SdlRenderDevice::PollEvents(Input& input) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            break;
        // Touches also arrive as synthesised mouse events; the finger events are the ones used.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.Press(ToPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) input.MoveTo(ToPixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                input.Release(ToPixels(e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
            // One pointer: a second finger is ignored until the first lifts.
            if (!finger) {
                finger = e.tfinger.fingerId;
                const Vec2 s = ScreenSize();
                input.Press({e.tfinger.x * s.x, e.tfinger.y * s.y});
            }
            break;
        case SDL_FINGERMOTION:
            if (finger && *finger == e.tfinger.fingerId) {
                const Vec2 s = ScreenSize();
                input.MoveTo({e.tfinger.x * s.x, e.tfinger.y * s.y});
            }
            break;
        case SDL_FINGERUP:
            if (finger && *finger == e.tfinger.fingerId) {
                finger.reset();
                const Vec2 s = ScreenSize();
                input.Release({e.tfinger.x * s.x, e.tfinger.y * s.y});
            }
            break;
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: input.ReleaseKey(Key::Back); break;
            case SDLK_SPACE: input.ReleaseKey(Key::Space); break;
            case SDLK_w: input.ReleaseKey(Key::W); break;
            case SDLK_F2: input.ReleaseKey(Key::F2); break;
            case SDLK_F3: input.ReleaseKey(Key::F3); break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return open;
}

bool SdlRenderDevice::EnsureFrameTarget(int w, int h) {
    if (!targets) return false;
    int fw = 0, fh = 0;
    if (frame && SDL_QueryTexture(frame.get(), nullptr, nullptr, &fw, &fh) == 0 && fw == w && fh == h) return true;
    frame.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
    if (!frame) {
        Log::Warning(std::string("drawing straight to the window: ") + SDL_GetError());
        targets = false;
        return false;
    }
    SDL_SetTextureBlendMode(frame.get(), SDL_BLENDMODE_NONE);
    return true;
}

void SdlRenderDevice::Render(World& world) {
    engine = &world.engine();
    const Vec2 screen = ScreenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const bool offscreen = EnsureFrameTarget(w, h);
    SDL_SetRenderTarget(renderer.get(), offscreen ? frame.get() : nullptr);
    SDL_SetRenderDrawColor(renderer.get(), kBackground.r, kBackground.g, kBackground.b, kBackground.a);
    SDL_RenderClear(renderer.get());
    drawer->Draw(world, screen);
    if (offscreen) {
        SDL_SetRenderTarget(renderer.get(), nullptr);
        SDL_RenderCopy(renderer.get(), frame.get(), nullptr, nullptr);
    } else {
        // Without targets the back buffer is undefined after present, so keep a copy now.
        lastFrame.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
        if (lastFrame &&
            SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, lastFrame->pixels, lastFrame->pitch) != 0)
            lastFrame.reset();
    }
    SDL_RenderPresent(renderer.get());
    presented = true;
    pictures->EndFrame();
    texts->EndFrame();
}

bool SdlRenderDevice::SaveScreenshot(const std::string& path) {
    if (!presented) {
        Log::Warning("screenshot: no frame has been drawn yet");
        return false;
    }
    SurfacePtr shot;
    if (frame && targets) {
        int w = 0, h = 0;
        SDL_QueryTexture(frame.get(), nullptr, nullptr, &w, &h);
        shot.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24));
        SDL_SetRenderTarget(renderer.get(), frame.get());
        if (shot && SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0)
            shot.reset();
        SDL_SetRenderTarget(renderer.get(), nullptr);
    } else if (lastFrame) {
        shot.reset(SDL_DuplicateSurface(lastFrame.get()));
    }
    if (!shot) {
        Log::Warning(std::string("screenshot: cannot read the frame back: ") + SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        Log::Warning("screenshot: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

std::unique_ptr<RenderDevice> OpenWindow(const std::string& title, std::string& why) {
    // Linear filtering: pictures are rasterised in size steps and scaled a little to fit.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere; a player would get an
    // invisible game, so that counts as no display unless someone asked for that driver.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) && !std::getenv("SDL_VIDEODRIVER")) {
        why = std::string("no display (only the ") + driver + " video driver answered)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (TTF_Init() != 0) {
        why = std::string("no font engine: ") + TTF_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto fail = [&why](const std::string& what) -> std::unique_ptr<RenderDevice> {
        why = what + ": " + SDL_GetError();
        TTF_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    };
    WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                      kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) return fail("cannot open a window");
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                                   SDL_RENDERER_TARGETTEXTURE));
    // A machine without a GPU still gets a picture.
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        window.reset();
        return fail("cannot create a renderer");
    }
    return std::make_unique<SdlRenderDevice>(std::move(window), std::move(renderer));
}

}  // namespace pw
