/*
 * Renders text into textures once and hands the same texture back while it keeps being asked for.
 * Get looks up the finished label, and on a miss takes a font from Font, renders a surface and
 * uploads it. EndFrame is meant to run once per frame: it advances the counter that Get stamps on
 * entries and drops stale ones. The cache owns the textures, so a returned pointer lasts only as
 * long as its entry.
 */
#include "platform/sdl/TextCache.h"

#include <algorithm>

#include "platform/Log.h"

namespace pw {

namespace {
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Long enough that a blinking or briefly hidden label is not re-rendered, short enough that
// a counting score does not pile up textures.
constexpr uint64_t kKeepFrames = 30;

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

TextCache::TextCache(SDL_Renderer* r) : renderer(r) {}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto found = fonts.find(key); found != fonts.end()) return found->second.get();
    FontPtr font(TTF_OpenFont(bold ? kBoldFont : kRegularFont, pixelSize));
    if (!font && !fontWarned) {
        fontWarned = true;
        Log::Warning(std::string("no UI font: ") + TTF_GetError());
    }
    TTF_Font* raw = font.get();
    // A failed open is stored as null as well, so the same size and weight is not tried again on
    // later calls.
    fonts.emplace(key, std::move(font));
    return raw;
}

TextCache::Rendered TextCache::Get(const std::string& text, int pixelSize, bool bold, Color color, int wrappedAlign) {
    if (text.empty() || pixelSize <= 0) return {};
    const SDL_Color c{Byte(color.r), Byte(color.g), Byte(color.b), 255};
    // Colours enter the key as rounded bytes, so shades that render alike share a texture. Bold
    // 24-pixel white "Play" with alignment 0 gives 24b0#255,255,255|Play.
    std::string key = std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrappedAlign) + '#' +
                      std::to_string(c.r) + ',' + std::to_string(c.g) + ',' + std::to_string(c.b) + '|' + text;
    if (auto found = texts.find(key); found != texts.end()) {
        found->second.lastUsed = frame;
        return {found->second.texture.get(), found->second.size};
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return {};
    SurfacePtr surface;
    if (text.find('\n') != std::string::npos) {
        // Wrap only where the text breaks its lines itself.
        TTF_SetFontWrappedAlign(font, wrappedAlign);
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), c, 0));
    } else {
        surface.reset(TTF_RenderUTF8_Blended(font, text.c_str(), c));
    }
    TexturePtr texture(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Entry entry{std::move(texture), Vec2(static_cast<float>(surface->w), static_cast<float>(surface->h)), frame};
    Rendered out{entry.texture.get(), entry.size};
    texts.emplace(std::move(key), std::move(entry));
    return out;
}

void TextCache::EndFrame() {
    ++frame;
    // An entry last used in frame 100 survives while the counter is at most 130 and goes at 131.
    std::erase_if(texts, [this](const auto& e) { return frame - e.second.lastUsed > kKeepFrames; });
}

}  // namespace pw
