#pragma once
// Rendered UI texts. A text is rendered once per content, size, weight and colour and drawn
// from its texture while it stays on screen; a changing score makes a new one each change,
// and the old ones go after a short while unused. Owned by the render device.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/Math.h"
#include "platform/sdl/SdlHandles.h"

namespace pw {

class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);

    struct Rendered {
        SDL_Texture* texture = nullptr;
        Vec2 size;  // pixels
    };
    // The text in white-on-clear tinted by `color` (alpha is left to the caller), at
    // `pixelSize` pixels; an empty texture when the text is empty or the font is missing.
    Rendered Get(const std::string& text, int pixelSize, bool bold, Color color, int wrappedAlign);
    void EndFrame();

private:
    TTF_Font* Font(int pixelSize, bool bold);
    struct Entry {
        TexturePtr texture;
        Vec2 size;
        uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer;
    std::map<std::pair<int, bool>, FontPtr> fonts;
    std::unordered_map<std::string, Entry> texts;
    bool fontWarned = false;
    uint64_t frame = 0;
};

}  // namespace pw
