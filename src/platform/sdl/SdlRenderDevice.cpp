#include "platform/sdl/SdlRenderDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <SDL_image.h>
#include <SDL_opengl.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/sdl/RendererChoice.h"

namespace pw {

namespace {
constexpr int kDefaultWidth = 540, kDefaultHeight = 960;  // a phone held upright
constexpr SDL_Color kBackground{18, 16, 30, 255};
constexpr double kFramesPerSecond = 60;
constexpr double kNoDisplayFaster = 1.0 / 250;  // seconds: no display refreshes more often
}  // namespace

SdlRenderDevice::SdlRenderDevice(WindowPtr w, RendererPtr r) : window(std::move(w)), renderer(std::move(r)) {
    pictures = std::make_unique<PictureCache>(renderer.get(), [this](const std::string& name) -> std::filesystem::path {
        return engine ? engine->resources().File("art/" + name + ".svg") : std::filesystem::path{};
    });
    texts = std::make_unique<TextCache>(renderer.get());
    drawer = std::make_unique<SceneDrawer>(renderer.get(), *pictures, *texts);
    SDL_RendererInfo info;
    // The software renderer claims vsync, but its present only hands the frame to the window
    // system, which does not wait for the display.
    vsync = SDL_GetRendererInfo(renderer.get(), &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
            !(info.flags & SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    firstFrameReport = std::getenv("PUZZLEWICK_FIRST_FRAME") != nullptr;
}

SdlRenderDevice::~SdlRenderDevice() {
    // Textures first, then the renderer and window, then the libraries they came from.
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
        case SDL_MOUSEWHEEL: {
            const float notches = e.wheel.preciseY;
            input.wheel += e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches;
            break;
        }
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
        case SDL_TEXTINPUT: input.typed += e.text.text; break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_BACKSPACE) ++input.erased;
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

std::string SdlRenderDevice::RendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer.get(), &info) == 0 && info.name ? info.name : "";
}

void SdlRenderDevice::DrawFrame(World& world) {
    world.SettleTransforms();
    const Vec2 screen = ScreenSize();
    if (screen.x != drawnSize.x || screen.y != drawnSize.y) {
        // Every picture is drawn at a new size now; rasters of the old ones would only be
        // scaled copies, and each is worth a fresh one at its new size.
        if (drawnSize.x > 0) pictures->DropRasters();
        drawnSize = screen;
    }
    drawer->Draw(world, screen, kBackground);
}

void SdlRenderDevice::Render(World& world) {
    engine = &world.engine();
    DrawFrame(world);
    SDL_RenderPresent(renderer.get());
    if (!presented && firstFrameReport) {
        // For start-up benchmarks: the moment the first frame was handed to the display.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "puzzlewick: first frame at %lld ns\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    }
    presented = true;
    pictures->EndFrame();
    texts->EndFrame();
    Pace();
}

void SdlRenderDevice::Pace() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    if (lastPresent != Clock::time_point{}) {
        const double interval = std::chrono::duration<double>(now - lastPresent).count();
        presentInterval = presentInterval == 0 ? interval : presentInterval * 0.9 + interval * 0.1;
    }
    lastPresent = now;
    // Some drivers accept vsync and then present at once; frames coming faster than any
    // display refreshes mean the wait is ours to do.
    if (vsync && (presentInterval == 0 || presentInterval > kNoDisplayFaster)) return;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFramesPerSecond));
    // A frame that ran late starts the count again rather than rushing the next ones.
    if (nextFrame == Clock::time_point{} || now > nextFrame + period) nextFrame = now;
    else std::this_thread::sleep_until(nextFrame);
    nextFrame += period;
}

bool SdlRenderDevice::SaveScreenshot(const std::string& path) {
    if (!presented || !engine) {
        Log::Warning("screenshot: no frame has been drawn yet");
        return false;
    }
    // The back buffer holds nothing once presented, so the frame is drawn again, as it was
    // presented, and read back before it is shown.
    DrawFrame(engine->world());
    const Vec2 screen = ScreenSize();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(screen.x), static_cast<int>(screen.y), 24,
                                                   SDL_PIXELFORMAT_RGB24));
    if (shot && SDL_RenderReadPixels(renderer.get(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0)
        shot.reset();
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

namespace {

// The GL_RENDERER string of a GL renderer's context, or empty for other renderers.
std::string GlRendererString(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

int DriverIndex(const std::string& name) {
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -1;
}

WindowPtr MakeWindow(const std::string& title) {
    return WindowPtr(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                      kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
}

}  // namespace

std::unique_ptr<RenderDevice> OpenWindow(const std::string& title, std::string& why, const std::string& rendererName) {
    if (std::string bad = RendererNameError(rendererName); !bad.empty()) {
        why = bad;
        return nullptr;
    }
    // Linear filtering, for pictures drawn at a size they were not rasterised at while they move.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The software renderer presents through the window system's own framebuffer rather than
    // a GL texture, so a software frame never loads GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    WindowPtr window = MakeWindow(title);
    if (!window) return fail("cannot open a window");
    RendererPtr renderer;
    std::string because;
    const bool automatic = rendererName == "auto";
    if (rendererName == "software") {
        because = "as asked";
    } else if (automatic && !HasGpuDevice()) {
        because = "no GPU device";
    } else {
        renderer.reset(SDL_CreateRenderer(window.get(), automatic ? -1 : DriverIndex(rendererName),
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
        if (!renderer) {
            because = "the " + (automatic ? std::string("GPU") : rendererName) + " renderer did not start: " + SDL_GetError();
            Log::Warning(because);
        } else if (const std::string gl = GlRendererString(renderer.get()); automatic && IsSoftwareRasteriser(gl)) {
            because = "GL draws on the CPU here (" + gl + ")";
            // A fresh window: the one GL had is set up for GL, not for a plain framebuffer.
            renderer.reset();
            window = MakeWindow(title);
            if (!window) return fail("cannot open a window");
        }
    }
    // A machine without a GPU still gets a picture.
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        window.reset();
        return fail("cannot create a renderer");
    }
    auto device = std::make_unique<SdlRenderDevice>(std::move(window), std::move(renderer));
    Log::Info("drawing with the " + device->RendererName() + " renderer" + (because.empty() ? "" : " (" + because + ")") +
              (device->Vsync() ? ", at the display's refresh" : ", at most 60 frames a second"));
    return device;
}

}  // namespace pw
