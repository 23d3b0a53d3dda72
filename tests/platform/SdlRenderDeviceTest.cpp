#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/Engine.h"
#include "platform/Sprite.h"
#include "platform/Widgets.h"
#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/SdlRenderDevice.h"

namespace pw {
namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

struct Rgb {
    int r, g, b;
};

Rgb PixelAt(SDL_Surface* s, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

::testing::AssertionResult Near(Rgb got, Rgb want, const char* where) {
    if (std::abs(got.r - want.r) <= 40 && std::abs(got.g - want.g) <= 40 && std::abs(got.b - want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": got " << got.r << "," << got.g << "," << got.b << " want "
                                         << want.r << "," << want.g << "," << want.b;
}

// A 64-pixel checkerboard of 4-pixel cells: a copy scaled from any other size shows grey
// along every cell edge, a picture rasterised at its drawn size shows none.
std::string Checkerboard() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#fff"/>)";
    for (int y = 0; y < 16; ++y)
        for (int x = (y + 1) % 2; x < 16; x += 2)
            svg += "<rect x=\"" + std::to_string(4 * x) + "\" y=\"" + std::to_string(4 * y) + "\" width=\"4\" height=\"4\"/>";
    return svg + "</svg>";
}

// 512 x 640 pixels of black stripes 7 pixels high every 14 rows on white: large enough to be
// rasterised in bands, and a band that lands a row off shows at its edge, since no band
// height is a multiple of 14.
std::string Stripes() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="512" height="640"><rect width="512" height="640" fill="#fff"/>)";
    for (int y = 0; y < 640; y += 14) svg += "<rect y=\"" + std::to_string(y) + "\" width=\"512\" height=\"7\"/>";
    return svg + "</svg>";
}

// 500 x 700 pixels of black stripes 10 pixels high every 20 rows on white: at 1.2 or 3 screen
// pixels a picture pixel each stripe edge falls on a whole row, while the size steps between
// (1.41, 3.36) put it inside one.
std::string Bands() {
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="500" height="700"><rect width="500" height="700" fill="#fff"/>)";
    for (int y = 0; y < 700; y += 20) svg += "<rect y=\"" + std::to_string(y) + "\" width=\"500\" height=\"10\"/>";
    return svg + "</svg>";
}

// Test pictures, drawn here so the test does not depend on the game's art.
void WriteArt(const test::TempFolder& dir) {
    dir.Write("art/square.svg",
              R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100" fill="#ffffff"/></svg>)svg");
    dir.Write("art/halves.svg",
              R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="200px" height="100px" viewBox="0 0 200 100">)svg"
              R"svg(<rect x="0" width="100" height="100" fill="#0000ff"/><rect x="100" width="100" height="100" fill="#00ff00"/></svg>)svg");
    dir.Write("art/orb.svg",
              R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 120"><defs>)svg"
              R"svg(<radialGradient id="g" gradientUnits="userSpaceOnUse" cx="45" cy="45" r="70">)svg"
              R"svg(<stop offset="0" stop-color="#fff6c0"/><stop offset="1" stop-color="#e07010"/></radialGradient></defs>)svg"
              R"svg(<circle cx="60" cy="60" r="56" fill="url(#g)" stroke="#602000" stroke-width="4"/></svg>)svg");
    dir.Write("art/checks.svg", Checkerboard());
    dir.Write("art/stripes.svg", Stripes());
    dir.Write("art/bands.svg", Bands());
}

GameObject* Sprite(World& w, const char* name, const char* picture, Vec3 at, GameObject* parent = nullptr) {
    GameObject* o = w.CreateObject(name, parent);
    o->localPosition = at;
    o->AddComponent<SpriteRenderer>()->picture = picture;
    return o;
}

GameObject* UI(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* o = w.CreateObject(name, parent);
    o->isUI = true;
    o->rect.anchor = anchor;
    o->rect.anchoredPosition = position;
    o->rect.size = size;
    return o;
}

class SdlRenderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
        WriteArt(dir);
        EngineOptions options;
        options.headless = false;
        options.resourceDir = dir.str();
        engine = std::make_unique<Engine>(options);
        std::string why;
        auto window = OpenWindow("Puzzlewick test", why, renderer);
        if (!window && renderer == "opengl") GTEST_SKIP() << "no GL here: " << why;
        ASSERT_TRUE(window) << why;
        engine->SetDevices(std::move(window), nullptr);
    }
    SdlRenderDevice& device() { return dynamic_cast<SdlRenderDevice&>(engine->screen()); }
    std::string renderer = "auto";
    test::TempFolder dir;
    std::unique_ptr<Engine> engine;
};

// The software renderer: the one "auto" takes on a machine whose GL is a CPU rasteriser.
struct SoftwareWindowTest : SdlRenderDeviceTest {
    SoftwareWindowTest() { renderer = "software"; }
};

// The GL renderer, where the display has GL at all (a CPU rasteriser will do).
struct GlWindowTest : SdlRenderDeviceTest {
    GlWindowTest() { renderer = "opengl"; }
};

TEST_F(SdlRenderDeviceTest, DrawsSpritesThroughTheCameraAndCanvasesOverThem) {
    World& w = engine->world();
    w.camera().position = {0, 0, -10};
    w.camera().orthographicSize = 5;
    const Vec2 screen = engine->ScreenSize();
    const float unit = screen.y / 10;  // pixels per world unit
    const int cx = int(screen.x / 2), cy = int(screen.y / 2);

    Sprite(w, "Red", "square", {0, 3})->GetComponent<SpriteRenderer>()->color = {1, 0, 0, 1};
    // Two eighth turns up the tree add up to a quarter turn: the picture stands upright with
    // its right (green) half on top, since positive angles turn counter-clockwise.
    GameObject* turner = w.CreateObject("Turner");
    turner->localRotation = 45;
    Sprite(w, "Halves", "halves", {0, 0}, turner)->localRotation = 45;
    // Order beats tree order; depth decides within one order; layers beat both.
    auto* yellow = Sprite(w, "Yellow", "square", {0, -3})->GetComponent<SpriteRenderer>();
    yellow->color = {1, 1, 0, 1};
    yellow->order = 1;
    Sprite(w, "Cyan", "square", {0, -3})->GetComponent<SpriteRenderer>()->color = {0, 1, 1, 1};
    Sprite(w, "Near", "square", {-1.8f, -3, 0});
    Sprite(w, "Far", "square", {-1.8f, -3, 5})->GetComponent<SpriteRenderer>()->color = {1, 0, 1, 1};
    auto* front = Sprite(w, "Front", "square", {1.8f, -3})->GetComponent<SpriteRenderer>();
    front->layer = SortingLayer::Effects;
    front->color = {0, 0, 1, 1};
    auto* back = Sprite(w, "Back", "square", {1.8f, -3})->GetComponent<SpriteRenderer>();
    back->order = 50;
    Sprite(w, "Orb", "orb", {1.6f, 1.2f})->localScale = {1.5f, 1.5f, 1};
    Sprite(w, "Missing", "no_such_picture", {-1.6f, 1.2f});
    Sprite(w, "Hidden", "square", {-1.6f, 3})->GetComponent<SpriteRenderer>()->visible = false;

    // The later canvas in the tree draws first because its sorting order is lower.
    GameObject* top = w.CreateObject("Top");
    top->AddComponent<Canvas>()->sortingOrder = 5;
    auto* orange = UI(w, "Tab", top, {0.5f, 0}, {-250, 100}, {100, 100})->AddComponent<Image>();
    orange->color = {1, 0.5f, 0, 1};
    GameObject* hud = w.CreateObject("Hud");
    hud->AddComponent<Canvas>();
    GameObject* panel = UI(w, "Panel", hud, {0.5f, 0}, {0, 100}, {600, 120});
    panel->AddComponent<Image>()->color = {0.2f, 0.6f, 1, 1};
    auto* label = UI(w, "Label", panel, {0.5f, 0.5f}, {0, 0}, {600, 120})->AddComponent<Text>();
    label->text = "Score 1234";
    label->fontSize = 64;
    label->bold = true;
    label->color = {1, 1, 0.2f, 1};
    UI(w, "Icon", hud, {1, 1}, {-100, -100}, {100, 100})->AddComponent<Image>()->picture = "halves";
    GameObject* faded = UI(w, "Faded", hud, {0, 1}, {100, -100}, {100, 100});
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    UI(w, "Inside", faded, {0.5f, 0.5f}, {0, 0}, {100, 100})->AddComponent<Image>()->color = {1, 0, 0, 1};

    engine->RunFrame(1.0 / 60);
    engine->RunFrame(1.0 / 60);
    const std::filesystem::path shot = dir.path() / "shot.png";
    ASSERT_TRUE(engine->screen().SaveScreenshot(shot.string()));
    std::filesystem::create_directories("/tmp/pw-shots");
    std::filesystem::copy_file(shot, "/tmp/pw-shots/devices.png", std::filesystem::copy_options::overwrite_existing);

    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
    ASSERT_TRUE(image) << IMG_GetError();
    EXPECT_EQ(image->w, int(screen.x));
    EXPECT_EQ(image->h, int(screen.y));
    std::set<Uint32> colours;
    for (int y = 0; y < image->h; y += 7)
        for (int x = 0; x < image->w; x += 7) {
            const Rgb p = PixelAt(image.get(), x, y);
            colours.insert(Uint32(p.r) << 16 | Uint32(p.g) << 8 | Uint32(p.b));
        }
    EXPECT_GT(colours.size(), 10u);

    auto at = [&](float wx, float wy) { return PixelAt(image.get(), int(cx + wx * unit), int(cy - wy * unit)); };
    const Rgb background = PixelAt(image.get(), 2, cy);
    EXPECT_TRUE(Near(at(0, 3), {255, 0, 0}, "tinted square"));
    EXPECT_TRUE(Near(at(0, 0.5f), {0, 255, 0}, "turned picture, upper half"));
    EXPECT_TRUE(Near(at(0, -0.5f), {0, 0, 255}, "turned picture, lower half"));
    EXPECT_TRUE(Near(at(0.75f, 0), background, "turned picture is narrow"));
    EXPECT_TRUE(Near(at(0, -3), {255, 255, 0}, "higher order"));
    EXPECT_TRUE(Near(at(-1.8f, -3), {255, 255, 255}, "nearer depth"));
    EXPECT_TRUE(Near(at(1.8f, -3), {0, 0, 255}, "higher layer"));
    EXPECT_TRUE(Near(at(-1.6f, 3), background, "hidden sprite"));
    EXPECT_TRUE(Near(at(-1.6f, 1.2f), background, "missing picture"));

    const float k = std::min(screen.x / 720, screen.y / 1280);
    const int panelY = int(screen.y - 100 * k);
    EXPECT_TRUE(Near(PixelAt(image.get(), int(cx + 280 * k), panelY), {51, 153, 255}, "panel"));
    EXPECT_TRUE(Near(PixelAt(image.get(), int(cx - 250 * k), panelY), {255, 128, 0}, "higher canvas"));
    EXPECT_TRUE(Near(PixelAt(image.get(), int(100 * k), int(100 * k)), background, "faded group"));
    EXPECT_TRUE(Near(PixelAt(image.get(), int(screen.x - 120 * k), int(100 * k)), {0, 0, 255}, "stretched icon, left"));
    EXPECT_TRUE(Near(PixelAt(image.get(), int(screen.x - 80 * k), int(100 * k)), {0, 255, 0}, "stretched icon, right"));
    int textPixels = 0;
    for (int y = int(panelY - 40 * k); y < int(panelY + 40 * k); ++y)
        for (int x = int(cx - 200 * k); x < int(cx + 200 * k); ++x) {
            const Rgb p = PixelAt(image.get(), x, y);
            textPixels += p.r > 200 && p.g > 200 && p.b < 120;
        }
    EXPECT_GT(textPixels, 500) << "the label is drawn in its colour";
}

TEST_F(SdlRenderDeviceTest, WindowEventsBecomePointerAndKeys) {
    // The new window's own events (the X pointer entering it) are dropped first, so only
    // the events below reach the device.
    for (int i = 0; i < 3; ++i) {
        SDL_Delay(30);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    Input input;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
    ASSERT_TRUE(engine->screen().PollEvents(input));
    EXPECT_TRUE(input.pointerPressed);
    EXPECT_TRUE(input.pointerHeld);
    EXPECT_FLOAT_EQ(input.pointer.x, 100);
    EXPECT_FLOAT_EQ(input.pointer.y, 200);
    EXPECT_TRUE(input.KeyReleased(Key::Back));

    input.BeginFrame();
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 210;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(engine->screen().PollEvents(input));
    EXPECT_TRUE(input.pointerReleased);
    EXPECT_FALSE(input.pointerHeld);
    EXPECT_FLOAT_EQ(input.pointer.x, 120);
    EXPECT_TRUE(input.KeyReleased(Key::F3));
    EXPECT_FALSE(input.KeyReleased(Key::Back));
}

TEST_F(SoftwareWindowTest, PicturesStayPixelSharpWhenTheWindowChangesSize) {
    ASSERT_EQ(device().RendererName(), "software");
    World& w = engine->world();
    w.camera().position = {0, 0, -10};
    w.camera().orthographicSize = 5;
    // 0.64 units at 96 pixels a unit is 61.44 pixels; scaled to 96 here, 128 when 1280 high.
    Sprite(w, "Checks", "checks", {0, 0})->localScale = {1.5625f, 1.5625f, 1};
    for (const auto& [width, height] : {std::pair{540, 960}, std::pair{720, 1280}, std::pair{540, 960}}) {
        SDL_SetWindowSize(device().sdlWindow(), width, height);
        for (int i = 0; i < 4; ++i) engine->RunFrame(1.0 / 60);
        const Vec2 screen = engine->ScreenSize();
        if (int(screen.x) != width || int(screen.y) != height) GTEST_SKIP() << "the display kept the window's size";
        const std::filesystem::path shot = dir.path() / "checks.png";
        ASSERT_TRUE(engine->screen().SaveScreenshot(shot.string()));
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
        ASSERT_TRUE(image) << IMG_GetError();
        const int side = height / 10, left = width / 2 - side / 2, top = height / 2 - side / 2, cell = side / 16;
        int grey = 0, black = 0;
        for (int y = top; y < top + side; ++y)
            for (int x = left; x < left + side; ++x) {
                const Rgb p = PixelAt(image.get(), x, y);
                grey += p.r > 24 && p.r < 231;
                black += p.r <= 24;
                const bool dark = ((x - left) / cell + (y - top) / cell) % 2 == 1;
                if (dark != (p.r <= 24) && (p.r <= 24 || p.r >= 231))
                    FAIL() << width << "x" << height << ": pixel " << x - left << "," << y - top << " off its cell";
            }
        EXPECT_EQ(grey, 0) << width << "x" << height << ": edges blurred by a scaled copy";
        EXPECT_EQ(black, side * side / 2) << width << "x" << height;
    }
}

// A frame whose first picture covers the screen with opaque pixels draws no clear under it;
// every other frame must still show none of the frame before it.
void ExpectNothingOfTheFrameBefore(Engine* engine, const test::TempFolder& dir) {
    World& w = engine->world();
    w.camera().position = {0, 0, -10};
    w.camera().orthographicSize = 5;
    const Vec2 screen = engine->ScreenSize();
    GameObject* cover = Sprite(w, "Cover", "square", {0, 0});
    // 100 picture pixels are one unit: twelve units cover the ten-unit-high screen.
    cover->localScale = {12, 12, 1};
    auto* coverSprite = cover->GetComponent<SpriteRenderer>();
    GameObject* small = Sprite(w, "Small", "square", {0, 0});
    auto* smallSprite = small->GetComponent<SpriteRenderer>();
    smallSprite->order = 1;
    smallSprite->color = {0, 0, 1, 1};
    struct Case {
        const char* what;
        bool cover;
        Color coverColour;
        float turn;  // degrees
        Rgb centre, corner;
    };
    const Rgb background{18, 16, 30};
    const Case cases[] = {
        {"an opaque cover", true, {0, 1, 0, 1}, 0, {0, 0, 255}, {0, 255, 0}},
        {"no cover", false, {}, 0, {0, 0, 255}, background},
        {"a see-through cover", true, {0, 1, 0, 0.5f}, 0, {0, 0, 255}, {9, 136, 15}},
        {"a turned cover", true, {0, 1, 0, 1}, 90, {0, 0, 255}, {0, 255, 0}},
        {"a faint white cover", true, {1, 1, 1, 0.25f}, 0, {0, 0, 255}, {77, 76, 86}},
    };
    for (const Case& c : cases) {
        // Each case follows a frame of the bright red cover, so a missing clear shows red.
        coverSprite->visible = true;
        coverSprite->color = {1, 0, 0, 1};
        cover->localRotation = 0;
        engine->RunFrame(1.0 / 60);
        coverSprite->visible = c.cover;
        coverSprite->color = c.coverColour;
        cover->localRotation = c.turn;
        engine->RunFrame(1.0 / 60);
        const std::filesystem::path shot = dir.path() / "frame.png";
        ASSERT_TRUE(engine->screen().SaveScreenshot(shot.string()));
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
        ASSERT_TRUE(image) << IMG_GetError();
        EXPECT_TRUE(Near(PixelAt(image.get(), int(screen.x / 2), int(screen.y / 2)), c.centre, c.what));
        EXPECT_TRUE(Near(PixelAt(image.get(), 3, 3), c.corner, c.what));
        EXPECT_TRUE(Near(PixelAt(image.get(), int(screen.x) - 4, int(screen.y) - 4), c.corner, c.what));
    }
}

TEST_F(SoftwareWindowTest, AFrameShowsNothingOfTheOneBefore) { ExpectNothingOfTheFrameBefore(engine.get(), dir); }

TEST_F(GlWindowTest, AFrameShowsNothingOfTheOneBefore) { ExpectNothingOfTheFrameBefore(engine.get(), dir); }

TEST_F(SoftwareWindowTest, ALargePictureComesOutWholeFromItsBands) {
    World& w = engine->world();
    w.camera().position = {0, 0, -10};
    w.camera().orthographicSize = 5;
    const Vec2 screen = engine->ScreenSize();
    // One picture pixel to one screen pixel.
    const float scale = 100 / (screen.y / 10);
    Sprite(w, "Stripes", "stripes", {0, 0})->localScale = {scale, scale, 1};
    engine->RunFrame(1.0 / 60);
    const std::filesystem::path shot = dir.path() / "stripes.png";
    ASSERT_TRUE(engine->screen().SaveScreenshot(shot.string()));
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
    ASSERT_TRUE(image) << IMG_GetError();
    const int left = int(std::lround(screen.x / 2 - 256)), top = int(std::lround(screen.y / 2 - 320));
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    for (int y = 0; y < 640; ++y)
        for (int x : {0, 255, 511}) {
            const Rgb p = PixelAt(image.get(), left + x, top + y);
            const bool dark = y % 14 < 7;
            if (dark ? p.r > 24 : p.r < 231) FAIL() << "row " << y << " column " << x << " reads " << p.r;
        }
}

// A picture cut by the screen's edge that scrolls (the map's background) must neither be
// rasterised again for every place it is cut at nor be copied scaled from a nearby size.
void ExpectAScrollingPictureSharpWithoutARasterAFrame(Engine* engine, SdlRenderDevice& device, const test::TempFolder& dir) {
    World& w = engine->world();
    w.camera().position = {0, 0, -10};
    w.camera().orthographicSize = 5;
    const Vec2 screen = engine->ScreenSize();
    const float pixelsPerUnit = screen.y / 10;
    struct Case {
        const char* what;
        float scale;       // screen pixels a picture pixel
        float startY;      // the picture's centre, screen pixels below the screen's
        float step;        // screen pixels up a frame
        int frames;
        uint64_t mostRasters;
    };
    const Case cases[] = {
        // 600 x 840 pixels over the side and bottom edges: rasterised whole once it moves.
        {"a picture that fits", 1.2f, 300, 5.3f, 20, 2},
        // 1500 x 2100 pixels over every edge: too large to keep whole, so parts with a margin.
        {"a picture of several screens", 3, 0, 9.1f, 40, 6},
    };
    GameObject* bands = Sprite(w, "Bands", "bands", {0, 0});
    for (const Case& c : cases) {
        const float scale = c.scale * 100 / pixelsPerUnit;
        bands->localScale = {scale, scale, 1};
        float below = c.startY;
        bands->localPosition = {0, -below / pixelsPerUnit, 0};
        engine->RunFrame(1.0 / 60);
        const uint64_t before = device.Rasterisations();
        for (int i = 0; i < c.frames; ++i) {
            below -= c.step;
            bands->localPosition = {0, -below / pixelsPerUnit, 0};
            engine->RunFrame(1.0 / 60);
        }
        EXPECT_LE(device.Rasterisations() - before, c.mostRasters) << c.what;
        const std::filesystem::path shot = dir.path() / "scrolled.png";
        ASSERT_TRUE(engine->screen().SaveScreenshot(shot.string()));
        std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> image(IMG_Load(shot.string().c_str()), SDL_FreeSurface);
        ASSERT_TRUE(image) << IMG_GetError();
        // Copied pixel for pixel, every stripe is exactly its height (12 or 30 rows) and begins
        // where the picture's place says; a copy scaled from another size has stripes a row
        // taller or shorter here and there, or grey edges.
        const float top = screen.y / 2 + below - 350 * c.scale, stripe = 10 * c.scale;
        int grey = 0, wrongHeight = 0, misplaced = 0, edges = 0, runStart = -1;
        bool dark = false;
        for (int y = std::max(0, int(top) + 2); y < std::min(int(screen.y), int(top + 700 * c.scale) - 2); ++y) {
            const Rgb p = PixelAt(image.get(), int(screen.x / 2), y);
            grey += p.r > 24 && p.r < 231;
            if (y == std::max(0, int(top) + 2)) dark = p.r <= 24;
            if ((p.r <= 24) == dark) continue;
            dark = !dark;
            const float phase = std::fmod(float(y) - top, stripe);
            misplaced += std::min(phase, stripe - phase) > 1;
            if (runStart >= 0) wrongHeight += std::lround(stripe) != y - runStart;
            runStart = y;
            ++edges;
        }
        EXPECT_GT(edges, 20) << c.what;
        EXPECT_EQ(grey, 0) << c.what << ": edges blurred by a scaled copy";
        EXPECT_EQ(wrongHeight, 0) << c.what << ": stripes of the wrong height, from a scaled copy";
        EXPECT_EQ(misplaced, 0) << c.what << ": stripes out of place";
    }
}

TEST_F(SoftwareWindowTest, AScrollingPictureCutByTheScreenStaysSharpWithoutARasterAFrame) {
    ExpectAScrollingPictureSharpWithoutARasterAFrame(engine.get(), device(), dir);
}

TEST_F(GlWindowTest, AScrollingPictureCutByTheScreenStaysSharpWithoutARasterAFrame) {
    ExpectAScrollingPictureSharpWithoutARasterAFrame(engine.get(), device(), dir);
}

TEST_F(SoftwareWindowTest, WithoutVsyncTheDeviceHoldsTheFrameRateItself) {
    EXPECT_FALSE(device().Vsync());
    World& w = engine->world();
    Sprite(w, "Square", "square", {0, 0});
    engine->RunFrame(1.0 / 60);
    // Twelve frames at sixty a second cannot present in less than eleven sixtieths.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 12; ++i) engine->RunFrame(1.0 / 60);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(11 * 1000 / 60));
}

TEST(OpenWindowTest, ChoosesTheRendererAskedForAndRefusesAnUnknownName) {
    if (!HasDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    std::string why;
    EXPECT_FALSE(OpenWindow("Puzzlewick test", why, "fancy"));
    EXPECT_NE(why.find("unknown renderer \"fancy\" (choose auto, software"), std::string::npos) << why;

    auto software = OpenWindow("Puzzlewick test", why, "software");
    ASSERT_TRUE(software) << why;
    EXPECT_EQ(dynamic_cast<SdlRenderDevice&>(*software).RendererName(), "software");
    software.reset();
    // Without a GPU device GL could only draw on the CPU, so "auto" draws in software.
    if (!HasGpuDevice()) {
        auto automatic = OpenWindow("Puzzlewick test", why, "auto");
        ASSERT_TRUE(automatic) << why;
        EXPECT_EQ(dynamic_cast<SdlRenderDevice&>(*automatic).RendererName(), "software");
    }
}

}  // namespace
}  // namespace pw
