// The chart's picture file: what is drawn is what a PNG reader reads back.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "app/report/Canvas.h"

namespace {

// Rows are stepped by pitch because a surface may pad them. The pixel is copied byte by byte since
// it may be three bytes long and unaligned, and the zeroed start keeps the unused byte clear.
Rgb Read(SDL_Surface* s, int x, int y) {
    Uint32 pixel = 0;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(&pixel, p, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return {r, g, b};
}

TEST(CanvasTest, APngReaderSeesTheBoxesLinesAndTextDrawn) {
    // Wider than one stored block of the file holds, so several follow each other.
    Canvas c(700, 200, {255, 255, 255});
    c.Fill(10, 10, 30, 20, {200, 0, 0});
    c.Line(0, 150, 699, 150, {0, 0, 200}, 3);
    c.Text(100, 50, "1 star 1500", {0, 120, 0}, 2);
    // The process id keeps test runs going on at the same time from writing over each other's
    // file.
    const auto file = std::filesystem::temp_directory_path() / ("pw-canvas-" + std::to_string(::getpid()) + ".png");
    std::string why;
    ASSERT_TRUE(c.WritePng(file, why)) << why;

    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 700);
    EXPECT_EQ(s->h, 200);
    // Counting the differences gives one failure with a total instead of up to 140,000 separate
    // ones.
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 700; ++x)
            if (!(Read(s, x, y) == c.At(x, y))) ++differ;
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(c.At(20, 20), (Rgb{200, 0, 0}));
    // One row below the line's own y of 150, so it is blue only if the thickness of 3 was drawn.
    EXPECT_EQ(c.At(350, 151), (Rgb{0, 0, 200}));
    int ink = 0;
    for (int y = 50; y < 50 + Canvas::TextHeight(); ++y)
        for (int x = 100; x < 100 + Canvas::TextWidth("1 star 1500"); ++x)
            if (c.At(x, y) == (Rgb{0, 120, 0})) ++ink;
    EXPECT_GT(ink, 100);
    SDL_FreeSurface(s);
    std::filesystem::remove(file);
}

}  // namespace
