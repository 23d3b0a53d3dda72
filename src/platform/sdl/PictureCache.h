#pragma once
// Textures of the game's SVG pictures, rasterised at the size they are shown on this screen.
// Each picture is read once; each size step of it is rasterised once and kept while it is
// drawn, so a tween that grows a piece costs a few rasterisations, not one per frame.
// Owned by the render device; lives as long as its SDL_Renderer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/Math.h"
#include "platform/sdl/SdlHandles.h"

namespace pw {

class PictureCache {
public:
    // `locate` turns "NAME" into its file, or an empty path when there is none.
    PictureCache(SDL_Renderer* renderer, std::function<std::filesystem::path(const std::string&)> locate);

    // The picture's own size in picture pixels (its SVG width and height), or nullptr when
    // the picture is missing or unreadable (logged once).
    const Vec2* NaturalSize(const std::string& name);
    // A texture at least `pixels` big for the picture, or nullptr.
    SDL_Texture* Get(const std::string& name, Vec2 pixels);
    // Frees sizes that have not been drawn for a while.
    void EndFrame();

    // The parsed width and height of an SVG document, from width/height or else viewBox.
    static bool ParseSvgSize(const std::string& svg, Vec2& size);

private:
    struct Source {
        std::string svg;  // empty when missing
        Vec2 size;
    };
    struct Raster {
        TexturePtr texture;
        uint64_t lastUsed = 0;
    };
    const Source* SourceFor(const std::string& name);

    SDL_Renderer* renderer;
    std::function<std::filesystem::path(const std::string&)> locate;
    std::unordered_map<std::string, Source> sources;
    std::unordered_map<std::string, Raster> rasters;  // by name and size step
    std::unordered_set<std::string> failedRasters;
    uint64_t frame = 0;
    int maxTextureSide = 4096;
};

}  // namespace pw
