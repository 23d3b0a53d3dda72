// The drawn defaults must decode with the same decoder the game uses (SDL2_image).

#include "server/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace pwserver {
namespace {

TEST(DefaultPictures, EveryPictureDecodesAtItsSize) {
    struct Case {
        const char* name;
        int width, height, frames;
    };
    const Case cases[] = {
        {"background.png", 360, 640, 1}, {"product_icon.png", 96, 96, 1}, {"solid_block.png", 96, 96, 1},
        {"product.png", 96, 96, 1},       {"avatar.png", 128, 128, 1},     {"ad.png", 480, 320, 1},
        {"ad.gif", 240, 160, 4},
    };
    auto files = DefaultStaticFiles();
    for (const Case& c : cases) {
        // Checked first because indexing the map with an unknown name would add an empty entry.
        ASSERT_TRUE(files.count(c.name)) << c.name;
        const std::string& bytes = files[c.name].bytes;
        // SDL reads the bytes in place without copying them, so they must outlive the load. The 1
        // passed below makes the loader close rw, even when it fails.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        // The animation loader also takes still pictures and gives them as one frame, so a single
        // path serves PNG and GIF.
        IMG_Animation* animation = IMG_LoadAnimation_RW(rw, 1);
        ASSERT_NE(animation, nullptr) << c.name << ": " << IMG_GetError();
        EXPECT_EQ(animation->w, c.width) << c.name;
        EXPECT_EQ(animation->h, c.height) << c.name;
        EXPECT_EQ(animation->count, c.frames) << c.name;
        IMG_FreeAnimation(animation);
    }
}

TEST(DefaultPictures, PngKeepsEveryPixel) {
    // A 3 x 2 picture with distinct, partly transparent pixels.
    std::string rgba;
    // Pixel 2, for example, is 80, 195, 14, 140. Alpha runs from 100 to 200, so no pixel is opaque
    // or fully clear, and a lost alpha channel would show.
    for (int i = 0; i < 6; ++i) rgba += std::string{char(i * 40), char(255 - i * 30), char(i * 7), char(100 + i * 20)};
    std::string png = EncodePng(3, 2, rgba);
    SDL_Surface* surface = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
    ASSERT_NE(surface, nullptr) << IMG_GetError();
    // The decoder may choose another layout. On a little-endian machine this format lies in memory
    // as R, G, B, A, the order of rgba.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    ASSERT_NE(converted, nullptr);
    // Rows are found through the pitch, since a surface may pad them. Only the 3 x 4 = 12 pixel
    // bytes are compared.
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::string(static_cast<const char*>(converted->pixels) + y * converted->pitch, 12),
                  rgba.substr(size_t(y) * 12, 12));
    SDL_FreeSurface(converted);
    SDL_FreeSurface(surface);
}

TEST(DefaultPictures, GifFramesKeepTheirPixelsPastManyClearCodes) {
    // 40 x 30 = 1200 pixels per frame: several runs of literals between clear codes.
    std::string palette(768, '\0');
    // Colour i has red i and nothing else, so the red byte of a decoded pixel gives back its
    // palette index.
    for (int i = 0; i < 256; ++i) palette[i * 3] = char(i);
    std::vector<std::string> frames(2, std::string(1200, '\0'));
    for (size_t i = 0; i < 1200; ++i) {
        frames[0][i] = char(i % 251);
        frames[1][i] = char((i * 7) % 256);
    }
    std::string gif = EncodeGif(40, 30, palette, frames, 10);
    IMG_Animation* animation = IMG_LoadAnimation_RW(SDL_RWFromConstMem(gif.data(), int(gif.size())), 1);
    ASSERT_NE(animation, nullptr) << IMG_GetError();
    ASSERT_EQ(animation->count, 2);
    for (int f = 0; f < 2; ++f) {
        SDL_Surface* frame = SDL_ConvertSurfaceFormat(animation->frames[f], SDL_PIXELFORMAT_ABGR8888, 0);
        ASSERT_NE(frame, nullptr);
        int wrong = 0;
        for (int i = 0; i < 1200; ++i) {
            // Pixel 85 is row 2, column 5. The offset is in bytes, four to a pixel.
            auto* p = static_cast<const unsigned char*>(frame->pixels) + (i / 40) * frame->pitch + (i % 40) * 4;
            wrong += p[0] != static_cast<unsigned char>(frames[f][i]);
        }
        EXPECT_EQ(wrong, 0) << "frame " << f;
        SDL_FreeSurface(frame);
    }
    IMG_FreeAnimation(animation);
}

}  // namespace
}  // namespace pwserver
