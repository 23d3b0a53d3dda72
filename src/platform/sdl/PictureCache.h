#pragma once
// Textures of the game's SVG pictures, rasterised at the size they are drawn on this screen,
// so a picture is copied pixel for pixel and stays as sharp as its drawing. A picture larger
// than the screen (the background) is rasterised only where it shows while it stands still;
// once it moves at the same size (the map scrolling) it is rasterised whole and copied from in
// part, or, when too large for that, in a part with a margin around the screen that the next
// steps of the scroll still fall inside. A size drawn two frames
// running gets a raster of its own; a size that changes every frame (a tween) borrows the
// nearest larger size step instead, so a growing piece costs a few rasterisations, not one
// per frame. Pictures decoded from bytes (the service's, named by Picture::Name) are turned
// into a texture of their own size once a frame of theirs is drawn, and let go once nobody
// holds the picture. Owned by the render device; lives as long as its SDL_Renderer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/Picture.h"
#include "platform/sdl/SdlHandles.h"

namespace pw {

// How a picture is laid on the screen: a whole number of quarter turns counter-clockwise
// after mirroring, which a raster can hold in its pixels instead of being turned each frame.
// (Outside the cache so it can be a default argument of the cache's own members.)
struct PictureTurn {
    int quarters = 0;  // 0 to 3
    bool flipX = false, flipY = false;
    bool operator==(const PictureTurn&) const = default;
};

class PictureCache {
public:
    // `locate` turns "NAME" into its file, or an empty path when there is none.
    PictureCache(SDL_Renderer* renderer, std::function<std::filesystem::path(const std::string&)> locate);

    // The picture's own size in picture pixels (its SVG width and height), or nullptr when
    // the picture is missing or unreadable (logged once).
    const Vec2* NaturalSize(const std::string& name);

    struct Drawn {
        SDL_Texture* texture = nullptr;  // nullptr: nothing to draw
        SDL_FRect dst{};                 // where to copy the texture, or its part `src`
        bool exact = false;              // rasterised at this size, pixel for pixel
        bool turned = false;             // the quarter turns and flips are in the pixels
        bool opaque = false;             // every pixel opaque: a plain copy needs no blending
        SDL_Rect src{};                  // the texture's part to copy; empty: all of it
    };
    using Turn = PictureTurn;
    // The texture that draws the picture into `dst` (pixels, before turning), laid as `turn`
    // says. With `clip` (the screen) an unturned picture is rasterised only where it shows.
    Drawn Get(const std::string& name, const SDL_FRect& dst, const SDL_FRect* clip = nullptr, Turn turn = {});
    // Frees sizes that have not been drawn for a while.
    void EndFrame();
    // Lets go of every raster: the screen changed size, so every drawn size did.
    void DropRasters();
    // How many rasters were made since the cache was, for benchmarks and tests.
    uint64_t Rasterisations() const { return rasterisations; }


    // The parsed width and height of an SVG document, from width/height or else viewBox.
    static bool ParseSvgSize(const std::string& svg, Vec2& size);

private:
    // A raster is known by its pixel size and, when cut to the screen, by the whole
    // picture's drawn size and where the cut starts; a size step has only its step number.
    struct RasterKey {
        int w = 0, h = 0;
        int fullW = 0, fullH = 0, cutX = 0, cutY = 0;
        int step = 0;
        bool stepped = false;
        bool part = false;  // a moving picture's part around the screen
        Turn turn;
        bool operator==(const RasterKey&) const = default;
    };
    struct Raster {
        RasterKey key;
        TexturePtr texture;
        bool opaque = false;
        uint64_t lastUsed = 0;
    };
    struct Made {
        TexturePtr texture;
        bool opaque = false;
    };
    struct Sighting {
        RasterKey key;
        uint64_t frame = 0;
    };
    struct Picture {
        std::string svg;  // empty when missing or unreadable
        Vec2 size;
        float view[4] = {0, 0, 0, 0};       // the viewBox (x, y, w, h) that `size` shows
        size_t rootStart = 0, rootEnd = 0;  // the <svg ...> tag, its '>' excluded
        std::vector<Raster> rasters;
        std::vector<Sighting> sightings;  // sizes asked for without a raster, last frame or this
        std::vector<RasterKey> failed;
    };
    Picture* PictureFor(const std::string& name);
    // A decoded picture's frame: its size, and its texture once drawn.
    struct DecodedFrame {
        std::weak_ptr<const ::pw::Picture> picture;
        Vec2 size;
        TexturePtr texture;
        uint64_t lastUsed = 0;
    };
    DecodedFrame* DecodedFor(const std::string& name);
    Drawn GetDecoded(DecodedFrame& decoded, const std::string& name, const SDL_FRect& dst);
    static std::string SizedSvg(const Picture& picture, const float view[4], int w, int h);
    // The part `view` of the picture at w x h pixels, as the rasteriser gives it; a large
    // one is rasterised a band of rows on each of several threads.
    static SurfacePtr RasteriseInBands(const Picture& picture, const float view[4], int w, int h);
    // Rasterises the part `view` of the picture at exactly w x h pixels.
    Made Rasterise(const std::string& name, const Picture& picture, const float view[4], int w, int h, Turn turn = {});
    const Raster* Find(Picture& picture, const RasterKey& key);
    const Raster* Keep(Picture& picture, const RasterKey& key, Made made);
    SDL_Texture* StepRaster(const std::string& name, Picture& picture, Vec2 pixels);
    // The raster of a moving picture cut by the screen, made when missing: the whole picture
    // when it fits, else a part around the screen. Null when neither can be had.
    const Raster* MovingRaster(const std::string& name, Picture& picture, RasterKey key, const SDL_FRect& cut,
                               const SDL_FRect& clip);
    const Raster* Exact(const std::string& name, Picture& picture, const RasterKey& key);

    SDL_Renderer* renderer;
    std::function<std::filesystem::path(const std::string&)> locate;
    std::unordered_map<std::string, Picture> pictures;
    std::unordered_map<std::string, DecodedFrame> decodedFrames;
    uint64_t frame = 0;
    uint64_t rasterisations = 0;
    int maxTextureSide = 4096;
};

}  // namespace pw
