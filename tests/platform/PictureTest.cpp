// Pictures from bytes: decoding judged by the first bytes, the bounds checked before any
// pixel is decoded, animated GIFs played on game time, and downloads six at a time from the
// real service over HTTPS.
#include "platform/AnimatedImage.h"
#include "platform/Engine.h"
#include "platform/Picture.h"
#include "platform/PictureDownloads.h"
#include "platform/Widgets.h"

#include "../server/ServerFixture.h"
#include "server/Pictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

using pwtest::json;
using pwtest::Base64;

// width x height RGBA pixels, every pixel `rgba`.
std::string Pixels(int w, int h, uint32_t rgba) {
    std::string out;
    for (int i = 0; i < w * h; ++i)
        for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>(rgba >> shift & 0xff));
    return out;
}

std::string Png(int w, int h, uint32_t rgba = 0x3366ccff) { return pwserver::EncodePng(w, h, Pixels(w, h, rgba)); }

// Frames of solid palette colours 0, 1, 2, ... (the palette: red, green, blue, then black).
std::string Gif(int w, int h, int frames, int delayHundredths = 5) {
    std::string palette(256 * 3, '\0');
    palette[0] = '\xff';
    palette[4] = '\xff';
    palette[8] = '\xff';
    std::vector<std::string> list;
    for (int f = 0; f < frames; ++f) list.emplace_back(static_cast<size_t>(w * h), static_cast<char>(f % 3));
    return pwserver::EncodeGif(w, h, palette, list, delayHundredths);
}

std::string Jpeg(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, 255));
    std::string bytes(size_t{1} << 16, '\0');
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(IMG_SaveJPG_RW(s, out, 0, 90), 0) << SDL_GetError();
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(s);
    return bytes;
}

// The same PNG with its header's width and height replaced: the check must refuse it from
// the header alone, as a real bomb would never get to its pixels.
std::string PngClaiming(uint32_t w, uint32_t h) {
    std::string bytes = Png(2, 2);
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>(w >> (24 - 8 * i) & 0xff);
        bytes[20 + i] = static_cast<char>(h >> (24 - 8 * i) & 0xff);
    }
    return bytes;
}

TEST(PictureDecode, DecodesEachFormatByItsFirstBytesWithoutARenderer) {
    struct Case {
        const char* what;
        std::string bytes;
        pw::PictureFormat format;
        int w, h;
        size_t frames;
    } cases[] = {
        {"png", Png(3, 2), pw::PictureFormat::Png, 3, 2, 1},
        {"jpeg", Jpeg(16, 8), pw::PictureFormat::Jpeg, 16, 8, 1},
        {"still gif", Gif(5, 4, 1), pw::PictureFormat::Gif, 5, 4, 1},
        {"animated gif", Gif(4, 4, 3), pw::PictureFormat::Gif, 4, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pw::DecodedPicture d = pw::DecodePicture(c.bytes);
        ASSERT_TRUE(d.picture) << d.error;
        EXPECT_EQ(d.picture->format, c.format);
        EXPECT_EQ(d.picture->width, c.w);
        EXPECT_EQ(d.picture->height, c.h);
        ASSERT_EQ(d.picture->frames.size(), c.frames);
        for (const auto& f : d.picture->frames) EXPECT_EQ(f.rgba.size(), static_cast<size_t>(c.w * c.h * 4));
    }
}

TEST(PictureDecode, KeepsThePixelsAndTheFramesTimes) {
    pw::DecodedPicture png = pw::DecodePicture(Png(2, 1, 0x3366ccff));
    ASSERT_TRUE(png.picture);
    EXPECT_EQ(png.picture->frames[0].rgba, (std::vector<uint8_t>{0x33, 0x66, 0xcc, 0xff, 0x33, 0x66, 0xcc, 0xff}));

    pw::DecodedPicture gif = pw::DecodePicture(Gif(2, 2, 3, 5));
    ASSERT_TRUE(gif.picture);
    // Frame 1 is palette colour 1, green.
    const auto& second = gif.picture->frames[1].rgba;
    EXPECT_EQ((std::vector<uint8_t>(second.begin(), second.begin() + 4)), (std::vector<uint8_t>{0, 0xff, 0, 0xff}));
    EXPECT_FLOAT_EQ(gif.picture->frames[0].seconds, 0.05f);
    // A GIF asking for no delay plays at the pace browsers give it.
    pw::DecodedPicture fast = pw::DecodePicture(Gif(2, 2, 2, 0));
    ASSERT_TRUE(fast.picture);
    EXPECT_FLOAT_EQ(fast.picture->frames[0].seconds, 0.1f);
}

TEST(PictureDecode, RefusesWhatIsNoPictureOrIsOverABound) {
    std::string overBytes = Png(2, 2);
    overBytes.resize((size_t{8} << 20) + 1, '\0');
    std::string cut = Png(8, 8);
    cut.resize(cut.size() / 2);
    std::string jpegHead = Jpeg(8, 8).substr(0, 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"html", "<!doctype html><html></html>", "no PNG, JPEG or GIF"},
        {"svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>", "no PNG, JPEG or GIF"},
        {"bmp", "BM" + std::string(60, '\0'), "no PNG, JPEG or GIF"},
        {"empty", "", "no PNG, JPEG or GIF"},
        {"over 8 MiB", overBytes, "bytes, over"},
        {"wider than 4096", PngClaiming(4097, 16), "over 4096 x 4096"},
        {"taller than 4096", PngClaiming(16, 60000), "over 4096 x 4096"},
        {"no pixels", PngClaiming(0, 16), "no pixels"},
        {"cut in half", cut, "does not decode"},
        {"jpeg without frame", jpegHead, "no frame header"},
        {"gif cut short", Gif(4, 4, 1).substr(0, 10), "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pw::DecodedPicture d = pw::DecodePicture(c.bytes);
        EXPECT_FALSE(d.picture);
        EXPECT_NE(d.error.find(c.says), std::string::npos) << d.error;
    }
}

TEST(PictureDecode, BoundsAnAnimationsFramesTimesArea) {
    pw::PictureLimits limits;
    limits.maxAnimationPixels = 3 * 16 * 16;
    EXPECT_TRUE(pw::DecodePicture(Gif(16, 16, 3), limits).picture);
    pw::DecodedPicture over = pw::DecodePicture(Gif(16, 16, 4), limits);
    EXPECT_FALSE(over.picture);
    EXPECT_NE(over.error.find("4 frames of 256 pixels"), std::string::npos) << over.error;
    // With the real bound, 4096 x 4096 pixels in all: 2 frames of 2048 x 4096 would pass,
    // 2 frames of 4096 x 4096 claimed by the header do not, before any decoding.
    std::string claimed = Gif(4, 4, 2);
    for (size_t at : {size_t{6}, size_t{8}}) claimed[at] = '\0', claimed[at + 1] = '\x10';
    EXPECT_FALSE(pw::DecodePicture(claimed).picture);
}

// A fuzzer's find: SDL_image's GIF reader picks up a "," left in an image's data as a new frame
// 65535 pixels wide that the block walk never saw; the decode budget fails that frame's two
// gigabytes instead of handing them out.
TEST(PictureDecode, AGifWhoseReaderFindsAGiantFrameInItsDataIsRefused) {
    std::ifstream in(std::string(PW_PICTURE_CORPUS) + "/gif-frame-found-after-its-data.gif", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), 1020u);
    // Refused, or the frames that fit its 4 x 3 screen (the picture fuzz target, with its
    // allocation limit, is what sees the giant asked for and refused).
    pw::DecodedPicture d = pw::DecodePicture(bytes);
    if (d.picture) {
        EXPECT_EQ(d.picture->width, 4);
        EXPECT_EQ(d.picture->height, 3);
    } else {
        EXPECT_NE(d.error.find("does not decode"), std::string::npos) << d.error;
    }
    // The budget ends with the decode: a good picture after it decodes as ever.
    EXPECT_TRUE(pw::DecodePicture(Gif(64, 64, 4)).picture);
}

TEST(PictureDecode, NamesFindTheirPictureAndFrameUntilItIsLetGo) {
    pw::PicturePtr gif = pw::DecodePicture(Gif(2, 2, 3)).picture;
    ASSERT_TRUE(gif);
    size_t frame = 9;
    EXPECT_EQ(pw::PictureNames::Find(gif->Name(2), &frame), gif);
    EXPECT_EQ(frame, 2u);
    EXPECT_EQ(pw::PictureNames::Find(gif->Name(), &frame), gif);
    EXPECT_EQ(frame, 0u);
    EXPECT_FALSE(pw::PictureNames::Find(gif->Name(3)));  // no such frame
    EXPECT_FALSE(pw::PictureNames::Find("item_red"));
    EXPECT_FALSE(pw::PictureNames::Find("@picture/x"));
    const std::string name = gif->Name(1);
    gif.reset();
    EXPECT_TRUE(pw::PictureNames::IsDecoded(name));
    EXPECT_FALSE(pw::PictureNames::Find(name));
}

TEST(AnimatedImageTest, PlaysAGifOnGameTimeAndLoops) {
    pw::Engine engine(pw::EngineOptions{});
    pw::GameObject* o = engine.world().CreateObject("Ad");
    auto* image = o->AddComponent<pw::Image>();
    auto* player = o->AddComponent<pw::AnimatedImage>();
    pw::PicturePtr gif = pw::DecodePicture(Gif(2, 2, 3, 10)).picture;  // 0.1 s a frame
    ASSERT_TRUE(gif);
    player->Show(gif);
    EXPECT_EQ(image->picture, gif->Name(0));
    engine.Advance(0.12);
    EXPECT_EQ(player->frame(), 1u);
    EXPECT_EQ(image->picture, gif->Name(1));
    engine.Advance(0.2);
    EXPECT_EQ(player->frame(), 0u);  // round again after the third frame
    engine.clock().timeScale = 0;    // paused: the advertisement stands still with the game
    engine.Advance(0.5);
    EXPECT_EQ(player->frame(), 0u);
}

class PictureDownloadsTest : public pwtest::ServerFixture {
protected:
    std::string Static(const std::string& name) const { return "https://127.0.0.1:" + std::to_string(port) + "/static/" + name; }
    void Fault(const json& fault) { ASSERT_EQ(PostJson("/__test/fault", fault).status, 200); }
    static bool PollUntil(pw::Http& http, pw::PictureDownloads& downloads, const std::function<bool()>& done, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            http.Poll(0.01);
            downloads.Poll();
        }
        return done();
    }
};

TEST_F(PictureDownloadsTest, SevenAskedSixInFlightTheSeventhWaitsItsTurn) {
    pw::Http http(app->Tls().caCert);
    pw::PictureDownloads downloads(http);
    Fault({{"path", "/static/avatar.png"}, {"delay_ms", 800}, {"times", 7}});
    std::vector<std::unique_ptr<pw::PictureDownload>> asked;
    for (int i = 0; i < 7; ++i) asked.push_back(downloads.Start(Static("avatar.png")));
    EXPECT_EQ(downloads.InFlight(), 6u);
    EXPECT_EQ(downloads.Waiting(), 1u);
    EXPECT_TRUE(asked[6]->Waiting());
    // The service is holding all six: the seventh still waits after a while of polling.
    PollUntil(http, downloads, [] { return false; }, 0.3);
    EXPECT_TRUE(asked[6]->Waiting());
    ASSERT_TRUE(PollUntil(http, downloads, [&] {
        return std::all_of(asked.begin(), asked.end(), [](const auto& d) { return d->Done(); });
    }));
    for (const auto& d : asked) {
        ASSERT_TRUE(d->picture()) << d->error();
        EXPECT_GT(d->picture()->width, 0);
    }
    EXPECT_EQ(downloads.InFlight(), 0u);
}

TEST_F(PictureDownloadsTest, AReleasedDownloadLeavesTheQueueAndItsPlaceGoesToTheNext) {
    pw::Http http(app->Tls().caCert);
    pw::PictureDownloads downloads(http, 1);
    Fault({{"path", "/static/ad.png"}, {"delay_ms", 300}, {"times", 3}});
    auto first = downloads.Start(Static("ad.png"));
    auto second = downloads.Start(Static("ad.png"));
    auto third = downloads.Start(Static("ad.png"));
    second.reset();
    EXPECT_EQ(downloads.Waiting(), 1u);
    first.reset();  // stops its transfer: the third starts at the next poll
    downloads.Poll();
    EXPECT_EQ(downloads.InFlight(), 1u);
    EXPECT_FALSE(third->Waiting());
    ASSERT_TRUE(PollUntil(http, downloads, [&] { return third->Done(); }));
    EXPECT_TRUE(third->picture()) << third->error();
}

TEST_F(PictureDownloadsTest, JudgesTheBytesNotTheAddressOrTheReplysType) {
    pw::Http http(app->Tls().caCert);
    pw::PictureDownloads downloads(http);
    // PNG bytes at a ".gif" address sent as text/html are a PNG; HTML sent as image/png is
    // no picture; a broken GIF is refused with its reason.
    const std::string png = Png(6, 3);
    Fault({{"path", "/static/ad.gif"}, {"status", 200}, {"body_base64", Base64(png)}, {"content_type", "text/html"}});
    Fault({{"path", "/static/ad.png"}, {"status", 200}, {"body", "<html>hello</html>"}, {"content_type", "image/png"}});
    Fault({{"path", "/static/avatar.png"}, {"status", 200}, {"body_base64", Base64(Gif(4, 4, 2).substr(0, 40))},
           {"content_type", "image/gif"}});
    auto asGif = downloads.Start(Static("ad.gif"));
    auto html = downloads.Start(Static("ad.png"));
    auto broken = downloads.Start(Static("avatar.png"));
    auto notWeb = downloads.Start("file:///etc/passwd");
    EXPECT_TRUE(notWeb->Done());
    EXPECT_NE(notWeb->error().find("not an absolute http(s) address"), std::string::npos);
    ASSERT_TRUE(PollUntil(http, downloads, [&] { return asGif->Done() && html->Done() && broken->Done(); }));
    ASSERT_TRUE(asGif->picture()) << asGif->error();
    EXPECT_EQ(asGif->picture()->format, pw::PictureFormat::Png);
    EXPECT_EQ(asGif->picture()->width, 6);
    EXPECT_FALSE(html->picture());
    EXPECT_NE(html->error().find("no PNG, JPEG or GIF"), std::string::npos) << html->error();
    EXPECT_FALSE(broken->picture());
    EXPECT_FALSE(broken->error().empty());
}

}  // namespace
