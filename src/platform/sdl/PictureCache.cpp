#include "platform/sdl/PictureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/Log.h"

namespace pw {

namespace {

// A size step is a quarter octave: drawn at most 19% smaller than rasterised, which
// linear filtering hides.
constexpr float kStepsPerOctave = 4;
constexpr uint64_t kKeepFrames = 300;

// The value of attribute `name` in the first <svg ...> tag, or empty.
std::string SvgAttribute(const std::string& svg, const std::string& name) {
    const size_t tag = svg.find("<svg");
    if (tag == std::string::npos) return {};
    const size_t end = svg.find('>', tag);
    const std::string head = svg.substr(tag, end == std::string::npos ? std::string::npos : end - tag);
    for (size_t at = head.find(name); at != std::string::npos; at = head.find(name, at + 1)) {
        // A whole attribute name: preceded by white space, followed by '='.
        if (at == 0 || !std::isspace(static_cast<unsigned char>(head[at - 1]))) continue;
        size_t p = at + name.size();
        while (p < head.size() && std::isspace(static_cast<unsigned char>(head[p]))) ++p;
        if (p >= head.size() || head[p] != '=') continue;
        ++p;
        while (p < head.size() && std::isspace(static_cast<unsigned char>(head[p]))) ++p;
        if (p >= head.size() || (head[p] != '"' && head[p] != '\'')) continue;
        const char quote = head[p];
        const size_t close = head.find(quote, p + 1);
        if (close == std::string::npos) return {};
        return head.substr(p + 1, close - p - 1);
    }
    return {};
}

// A length in pixels ("120", "120px"); false for percentages and other units.
bool ParseLength(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    const std::string unit(end);
    return end != text.c_str() && (unit.empty() || unit == "px") && value > 0;
}

}  // namespace

PictureCache::PictureCache(SDL_Renderer* r, std::function<std::filesystem::path(const std::string&)> locateFile)
    : renderer(r), locate(std::move(locateFile)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
}

bool PictureCache::ParseSvgSize(const std::string& svg, Vec2& size) {
    float w = 0, h = 0;
    if (ParseLength(SvgAttribute(svg, "width"), w) && ParseLength(SvgAttribute(svg, "height"), h)) {
        size = {w, h};
        return true;
    }
    const std::string box = SvgAttribute(svg, "viewBox");
    float v[4] = {0, 0, 0, 0};
    const char* p = box.c_str();
    for (float& x : v) {
        while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
        char* end = nullptr;
        x = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    if (v[2] <= 0 || v[3] <= 0) return false;
    size = {v[2], v[3]};
    return true;
}

const PictureCache::Source* PictureCache::SourceFor(const std::string& name) {
    if (auto found = sources.find(name); found != sources.end()) return found->second.svg.empty() ? nullptr : &found->second;
    Source& source = sources[name];
    const std::filesystem::path file = locate(name);
    if (file.empty()) {
        Log::Warning("missing picture \"" + name + "\"");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (svg.empty() || !ParseSvgSize(svg, source.size)) {
        Log::Warning("picture \"" + name + "\" has no readable size: " + file.string());
        return nullptr;
    }
    source.svg = std::move(svg);
    return &source;
}

const Vec2* PictureCache::NaturalSize(const std::string& name) {
    const Source* s = SourceFor(name);
    return s ? &s->size : nullptr;
}

SDL_Texture* PictureCache::Get(const std::string& name, Vec2 pixels) {
    const Source* source = SourceFor(name);
    if (!source) return nullptr;
    const float need = std::max({pixels.x / source->size.x, pixels.y / source->size.y, 1e-3f});
    const int step = static_cast<int>(std::ceil(std::log2(need) * kStepsPerOctave - 1e-4f));
    float scale = std::exp2(static_cast<float>(step) / kStepsPerOctave);
    scale = std::min(scale, static_cast<float>(maxTextureSide) / std::max(source->size.x, source->size.y));
    const std::string key = name + '@' + std::to_string(step);
    if (auto found = rasters.find(key); found != rasters.end()) {
        found->second.lastUsed = frame;
        return found->second.texture.get();
    }
    if (failedRasters.count(key)) return nullptr;

    const int w = std::max(1, static_cast<int>(std::lround(source->size.x * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(source->size.y * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(source->svg.data(), static_cast<int>(source->svg.size()));
    SurfacePtr surface(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    TexturePtr texture(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
    if (!texture) {
        Log::Warning("picture \"" + name + "\" could not be rasterised: " + SDL_GetError());
        failedRasters.insert(key);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_Texture* raw = texture.get();
    rasters.emplace(key, Raster{std::move(texture), frame});
    return raw;
}

void PictureCache::EndFrame() {
    ++frame;
    std::erase_if(rasters, [this](const auto& entry) { return frame - entry.second.lastUsed > kKeepFrames; });
}

}  // namespace pw
