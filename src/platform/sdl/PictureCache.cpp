#include "platform/sdl/PictureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/Log.h"

namespace pw {

namespace {

// A size step is a quarter octave: a passing size is drawn at most 19% smaller than
// rasterised, which linear filtering hides while it moves.
constexpr float kStepsPerOctave = 4;
constexpr uint64_t kKeepFrames = 300;
// A picture of more pixels than this is rasterised in horizontal bands on several threads:
// the background at a phone's full size would otherwise hold up the first frame, and every
// change of window size, by tens of milliseconds.
constexpr int kBandedPixels = 200 * 1000;
constexpr unsigned kMostBands = 4;
// A picture moving at one size is rasterised whole when it has at most this many screens of
// pixels (a map's background tile); a larger one only in a part around the screen.
constexpr float kWholeScreens = 4;
// Such a part starts on a multiple of this many pixels and reaches at least this far past
// the screen on each side, so a scroll needs a new part only every so many pixels.
constexpr int kPartStep = 128;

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

bool ParseViewBox(const std::string& box, float v[4]) {
    const char* p = box.c_str();
    for (int i = 0; i < 4; ++i) {
        while (*p == ',' || std::isspace(static_cast<unsigned char>(*p))) ++p;
        char* end = nullptr;
        v[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = end;
    }
    return v[2] > 0 && v[3] > 0;
}

// The root tag's attributes without the ones that size it, which the rasteriser is given anew.
std::string WithoutSizeAttributes(const std::string& attributes) {
    std::string kept;
    size_t p = 0;
    while (p < attributes.size()) {
        const size_t start = p;
        while (p < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[p]))) ++p;
        const size_t nameStart = p;
        while (p < attributes.size() && attributes[p] != '=' && !std::isspace(static_cast<unsigned char>(attributes[p]))) ++p;
        const std::string name = attributes.substr(nameStart, p - nameStart);
        while (p < attributes.size() && attributes[p] != '"' && attributes[p] != '\'') ++p;
        if (p < attributes.size()) p = attributes.find(attributes[p], p + 1);
        p = p == std::string::npos ? attributes.size() : p + 1;
        if (name != "width" && name != "height" && name != "viewBox" && name != "preserveAspectRatio")
            kept.append(attributes, start, p - start);
    }
    return kept;
}

// Every pixel fully opaque, so the copy may skip blending.
bool Opaque(SDL_Surface* surface) {
    if (!surface->format->Amask) return true;
    if (surface->format->BytesPerPixel != 4 || SDL_LockSurface(surface) != 0) return false;
    bool opaque = true;
    const Uint32 mask = surface->format->Amask;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & mask) != mask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(surface);
    return opaque;
}

// The raster mirrored and then turned counter-clockwise by whole quarters, pixel for pixel.
SurfacePtr Turned(SDL_Surface* source, PictureCache::Turn turn) {
    const int w = source->w, h = source->h;
    const bool sideways = turn.quarters % 2 == 1;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, sideways ? h : w, sideways ? w : h, 32, source->format->format));
    if (!out || source->format->BytesPerPixel != 4 || SDL_LockSurface(source) != 0) return nullptr;
    const auto at = [&](int x, int y) {
        if (turn.flipX) x = w - 1 - x;
        if (turn.flipY) y = h - 1 - y;
        return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) + y * source->pitch + x * 4);
    };
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            switch (turn.quarters) {
                case 1: row[x] = at(w - 1 - y, x); break;
                case 2: row[x] = at(w - 1 - x, h - 1 - y); break;
                case 3: row[x] = at(y, h - 1 - x); break;
                default: row[x] = at(x, y); break;
            }
        }
    }
    SDL_UnlockSurface(source);
    return out;
}

SurfacePtr LoadSvg(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr surface(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    return surface;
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
    float v[4] = {0, 0, 0, 0};
    if (!ParseViewBox(SvgAttribute(svg, "viewBox"), v)) return false;
    size = {v[2], v[3]};
    return true;
}

PictureCache::Picture* PictureCache::PictureFor(const std::string& name) {
    if (auto found = pictures.find(name); found != pictures.end()) return found->second.svg.empty() ? nullptr : &found->second;
    Picture& picture = pictures[name];
    const std::filesystem::path file = locate(name);
    if (file.empty()) {
        Log::Warning("missing picture \"" + name + "\"");
        return nullptr;
    }
    std::ifstream in(file, std::ios::binary);
    std::string svg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t root = svg.find("<svg");
    const size_t rootEnd = root == std::string::npos ? root : svg.find('>', root);
    if (svg.empty() || rootEnd == std::string::npos || !ParseSvgSize(svg, picture.size)) {
        Log::Warning("picture \"" + name + "\" has no readable size: " + file.string());
        return nullptr;
    }
    picture.rootStart = root;
    picture.rootEnd = svg[rootEnd - 1] == '/' ? rootEnd - 1 : rootEnd;
    float box[4];
    if (ParseViewBox(SvgAttribute(svg, "viewBox"), box)) std::copy(box, box + 4, picture.view);
    else picture.view[2] = picture.size.x, picture.view[3] = picture.size.y;
    picture.svg = std::move(svg);
    return &picture;
}

PictureCache::DecodedFrame* PictureCache::DecodedFor(const std::string& name) {
    if (auto found = decodedFrames.find(name); found != decodedFrames.end()) {
        if (!found->second.picture.expired()) return &found->second;
        decodedFrames.erase(found);
    }
    size_t index = 0;
    const PicturePtr picture = PictureNames::Find(name, &index);
    if (!picture) return nullptr;
    DecodedFrame& made = decodedFrames[name];
    made.picture = picture;
    made.size = Vec2{static_cast<float>(picture->width), static_cast<float>(picture->height)};
    made.lastUsed = frame;
    return &made;
}

PictureCache::Drawn PictureCache::GetDecoded(DecodedFrame& decoded, const std::string& name, const SDL_FRect& dst) {
    decoded.lastUsed = frame;
    if (!decoded.texture) {
        size_t index = 0;
        const PicturePtr picture = PictureNames::Find(name, &index);
        if (!picture) return {};
        decoded.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture->width,
                                                picture->height));
        if (!decoded.texture) {
            Log::Warning("picture " + name + " has no texture: " + SDL_GetError());
            return {};
        }
        SDL_UpdateTexture(decoded.texture.get(), nullptr, picture->frames[index].rgba.data(), picture->width * 4);
        SDL_SetTextureBlendMode(decoded.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(decoded.texture.get(), SDL_ScaleModeLinear);
        ++rasterisations;
    }
    Drawn drawn;
    drawn.texture = decoded.texture.get();
    drawn.dst = dst;
    return drawn;
}

const Vec2* PictureCache::NaturalSize(const std::string& name) {
    if (PictureNames::IsDecoded(name)) {
        const DecodedFrame* d = DecodedFor(name);
        return d ? &d->size : nullptr;
    }
    const Picture* p = PictureFor(name);
    return p ? &p->size : nullptr;
}

std::string PictureCache::SizedSvg(const Picture& picture, const float view[4], int w, int h) {
    // The same drawing with its root sized w x h and showing `view`, stretched to fill: the
    // rasteriser then draws exactly the pixels asked for, whatever part or shape.
    std::string svg;
    svg.reserve(picture.svg.size() + 160);
    svg.append(picture.svg, 0, picture.rootStart);
    svg += "<svg";
    svg += WithoutSizeAttributes(picture.svg.substr(picture.rootStart + 4, picture.rootEnd - picture.rootStart - 4));
    char size[192];
    std::snprintf(size, sizeof size, " width=\"%d\" height=\"%d\" viewBox=\"%.4f %.4f %.4f %.4f\" preserveAspectRatio=\"none\"",
                  w, h, static_cast<double>(view[0]), static_cast<double>(view[1]), static_cast<double>(view[2]),
                  static_cast<double>(view[3]));
    svg += size;
    svg.append(picture.svg, picture.rootEnd, std::string::npos);
    return svg;
}

SurfacePtr PictureCache::RasteriseInBands(const Picture& picture, const float view[4], int w, int h) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = static_cast<int>(std::min(kMostBands, cores));
    if (static_cast<long>(w) * h < kBandedPixels || bands < 2 || h < 2 * bands) return LoadSvg(SizedSvg(picture, view, w, h), w, h);
    // Each band is the same drawing showing its own rows of `view`: the rows of pixels fall
    // exactly where a single pass puts them, so the bands meet without a seam.
    std::vector<SurfacePtr> parts(static_cast<size_t>(bands));
    std::vector<std::thread> workers;
    for (int b = 0; b < bands; ++b) {
        const int y0 = h * b / bands, y1 = h * (b + 1) / bands;
        const float part[4] = {view[0], view[1] + view[3] * static_cast<float>(y0) / static_cast<float>(h), view[2],
                               view[3] * static_cast<float>(y1 - y0) / static_cast<float>(h)};
        auto job = [&parts, b, svg = SizedSvg(picture, part, w, y1 - y0), w, rows = y1 - y0] {
            parts[static_cast<size_t>(b)] = LoadSvg(svg, w, rows);
        };
        // The last band is this thread's own; a thread that cannot start leaves its band here.
        if (b + 1 == bands) {
            job();
            continue;
        }
        try {
            workers.emplace_back(job);
        } catch (const std::system_error&) {
            job();
        }
    }
    for (std::thread& t : workers) t.join();
    if (!parts[0]) return nullptr;
    SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, parts[0]->format->format));
    for (int b = 0; b < bands && whole; ++b) {
        SDL_Surface* part = parts[static_cast<size_t>(b)].get();
        SDL_Rect at{0, h * b / bands, w, 0};
        if (!part || SDL_SetSurfaceBlendMode(part, SDL_BLENDMODE_NONE) != 0 || SDL_BlitSurface(part, nullptr, whole.get(), &at) != 0)
            whole.reset();
    }
    return whole;
}

PictureCache::Made PictureCache::Rasterise(const std::string& name, const Picture& picture, const float view[4], int w,
                                           int h, Turn turn) {
    ++rasterisations;
    SurfacePtr surface = RasteriseInBands(picture, view, w, h);
    if (surface && !(turn == Turn{})) surface = Turned(surface.get(), turn);
    // The rasteriser gives R, G, B, A bytes, while a window's pixels are usually 0xXXRRGGBB
    // words. In the window's channel order a software copy mixes pixels on SDL's quicker
    // blending path instead of swapping red and blue in every one.
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888)
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    Made made;
    made.opaque = surface && Opaque(surface.get());
    // An opaque picture is kept without its alpha bytes, in exactly the window's pixel
    // format, so its software copy is a plain copy of rows.
    if (made.opaque) surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB888, 0));
    made.texture.reset(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
    if (!made.texture) {
        Log::Warning("picture \"" + name + "\" could not be rasterised: " + SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(made.texture.get(), SDL_BLENDMODE_BLEND);
    return made;
}

const PictureCache::Raster* PictureCache::Find(Picture& picture, const RasterKey& key) {
    for (Raster& r : picture.rasters)
        if (r.key == key) {
            r.lastUsed = frame;
            return &r;
        }
    return nullptr;
}

const PictureCache::Raster* PictureCache::Keep(Picture& picture, const RasterKey& key, Made made) {
    if (!made.texture) {
        picture.failed.push_back(key);
        return nullptr;
    }
    picture.rasters.push_back({key, std::move(made.texture), made.opaque, frame});
    return &picture.rasters.back();
}

SDL_Texture* PictureCache::StepRaster(const std::string& name, Picture& picture, Vec2 pixels) {
    const float need = std::max({pixels.x / picture.size.x, pixels.y / picture.size.y, 1e-3f});
    RasterKey key;
    key.stepped = true;
    key.step = static_cast<int>(std::ceil(std::log2(need) * kStepsPerOctave - 1e-4f));
    if (const Raster* found = Find(picture, key)) return found->texture.get();
    if (std::find(picture.failed.begin(), picture.failed.end(), key) != picture.failed.end()) return nullptr;
    float scale = std::exp2(static_cast<float>(key.step) / kStepsPerOctave);
    scale = std::min(scale, static_cast<float>(maxTextureSide) / std::max(picture.size.x, picture.size.y));
    const int w = std::max(1, static_cast<int>(std::lround(picture.size.x * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(picture.size.y * scale)));
    const Raster* made = Keep(picture, key, Rasterise(name, picture, picture.view, w, h));
    return made ? made->texture.get() : nullptr;
}

const PictureCache::Raster* PictureCache::Exact(const std::string& name, Picture& picture, const RasterKey& key) {
    if (std::find(picture.failed.begin(), picture.failed.end(), key) != picture.failed.end()) return nullptr;
    const float ux = picture.view[2] / static_cast<float>(key.fullW), uy = picture.view[3] / static_cast<float>(key.fullH);
    const float view[4] = {picture.view[0] + static_cast<float>(key.cutX) * ux, picture.view[1] + static_cast<float>(key.cutY) * uy,
                           static_cast<float>(key.w) * ux, static_cast<float>(key.h) * uy};
    return Keep(picture, key, Rasterise(name, picture, view, key.w, key.h, key.turn));
}

const PictureCache::Raster* PictureCache::MovingRaster(const std::string& name, Picture& picture, RasterKey key,
                                                       const SDL_FRect& cut, const SDL_FRect& clip) {
    RasterKey whole = key;
    whole.cutX = whole.cutY = 0;
    whole.w = key.fullW, whole.h = key.fullH;
    const float screenPixels = std::max(1.0f, clip.w * clip.h);
    if (whole.w <= maxTextureSide && whole.h <= maxTextureSide &&
        static_cast<float>(whole.w) * static_cast<float>(whole.h) <= kWholeScreens * screenPixels) {
        if (const Raster* found = Find(picture, whole)) return found;
        return Exact(name, picture, whole);
    }
    // From the step before the one the cut starts in, over the screen and a step past it:
    // the visible part stays inside until the cut crosses into another step.
    const auto span = [](int from, float screen, int full, int& start, int& size) {
        const int first = from / kPartStep * kPartStep - kPartStep;
        const int steps = (static_cast<int>(std::ceil(screen)) + kPartStep - 1) / kPartStep;
        start = std::max(0, first);
        size = std::min(full, first + (steps + 2) * kPartStep) - start;
    };
    RasterKey part = key;
    part.part = true;
    span(key.cutX, clip.w, key.fullW, part.cutX, part.w);
    span(key.cutY, clip.h, key.fullH, part.cutY, part.h);
    if (part.w > maxTextureSide || part.h > maxTextureSide || part.cutX > key.cutX || part.cutY > key.cutY ||
        part.cutX + part.w < key.cutX + static_cast<int>(cut.w) || part.cutY + part.h < key.cutY + static_cast<int>(cut.h))
        return nullptr;
    if (const Raster* found = Find(picture, part)) return found;
    // Only the newest part is worth keeping: a fast scroll would otherwise pile one up a step.
    std::erase_if(picture.rasters, [](const Raster& r) { return r.key.part; });
    return Exact(name, picture, part);
}

PictureCache::Drawn PictureCache::Get(const std::string& name, const SDL_FRect& dst, const SDL_FRect* clip, Turn turn) {
    if (PictureNames::IsDecoded(name)) {
        DecodedFrame* decoded = DecodedFor(name);
        return decoded && dst.w > 0 && dst.h > 0 ? GetDecoded(*decoded, name, dst) : Drawn{};
    }
    Picture* picture = PictureFor(name);
    if (!picture || dst.w <= 0 || dst.h <= 0) return {};
    // Whole screen pixels: the raster covers exactly the pixels it is copied to.
    const float fullW = std::max(1.0f, std::round(dst.w)), fullH = std::max(1.0f, std::round(dst.h));
    const bool sideways = turn.quarters % 2 == 1;
    const float shownW = sideways ? fullH : fullW, shownH = sideways ? fullW : fullH;
    const float x0 = std::round(dst.x + dst.w / 2 - shownW / 2), y0 = std::round(dst.y + dst.h / 2 - shownH / 2);
    SDL_FRect cut{x0, y0, shownW, shownH};
    RasterKey key;
    key.fullW = static_cast<int>(fullW), key.fullH = static_cast<int>(fullH);
    key.turn = turn;
    const bool plain = turn == Turn{};
    const bool clipped =
        plain && clip && (x0 < clip->x || y0 < clip->y || x0 + fullW > clip->x + clip->w || y0 + fullH > clip->y + clip->h);
    if (clipped) {
        const float cx0 = std::max(x0, std::floor(clip->x)), cy0 = std::max(y0, std::floor(clip->y));
        const float cx1 = std::min(x0 + fullW, std::ceil(clip->x + clip->w));
        const float cy1 = std::min(y0 + fullH, std::ceil(clip->y + clip->h));
        if (cx1 <= cx0 || cy1 <= cy0) return {};
        cut = {cx0, cy0, cx1 - cx0, cy1 - cy0};
        key.cutX = static_cast<int>(cx0 - x0), key.cutY = static_cast<int>(cy0 - y0);
    }
    // The raster's size before its turn.
    key.w = static_cast<int>(sideways ? cut.h : cut.w), key.h = static_cast<int>(sideways ? cut.w : cut.h);
    if (key.w <= maxTextureSide && key.h <= maxTextureSide) {
        if (const Raster* found = Find(*picture, key)) return {found->texture.get(), cut, true, true, found->opaque};
        // A picture rasterised at this size, or drawn at it last frame, that the screen's edge
        // now cuts elsewhere is moving: a raster for each place it is cut at would be one a
        // frame.
        const auto sameSize = [&key](const RasterKey& k) {
            return !k.stepped && k.fullW == key.fullW && k.fullH == key.fullH && k.turn == key.turn;
        };
        const bool moved = clipped && (std::ranges::any_of(picture->rasters, [&](const Raster& r) { return sameSize(r.key); }) ||
                                       std::ranges::any_of(picture->sightings, [&](const Sighting& g) {
                                           return g.frame + 1 == frame && sameSize(g.key);
                                       }));
        if (moved)
            if (const Raster* r = MovingRaster(name, *picture, key, cut, *clip))
                return {r->texture.get(), cut, true, true, r->opaque,
                        SDL_Rect{key.cutX - r->key.cutX, key.cutY - r->key.cutY, key.w, key.h}};
        // A picture's first size, or one asked for again in the next frame, is worth its own
        // raster; a size seen only once may be a tween passing through.
        auto seen = std::find_if(picture->sightings.begin(), picture->sightings.end(),
                                 [&key](const Sighting& s) { return s.key == key; });
        const bool steady = seen != picture->sightings.end() && seen->frame + 1 == frame;
        const bool failed = std::find(picture->failed.begin(), picture->failed.end(), key) != picture->failed.end();
        if ((steady || picture->rasters.empty()) && !failed)
            if (const Raster* made = Exact(name, *picture, key)) return {made->texture.get(), cut, true, true, made->opaque};
        if (seen == picture->sightings.end()) picture->sightings.push_back({key, frame});
        else if (seen->frame + 1 < frame) seen->frame = frame;
    }
    return {StepRaster(name, *picture, {dst.w, dst.h}), dst, false, false, false};
}

void PictureCache::EndFrame() {
    ++frame;
    // An animation's frames come round again within a second or two; a picture nobody holds
    // any more goes at once.
    std::erase_if(decodedFrames, [this](const auto& entry) {
        return entry.second.picture.expired() || frame - entry.second.lastUsed > kKeepFrames;
    });
    for (auto& [name, picture] : pictures) {
        std::erase_if(picture.rasters, [this](const Raster& r) { return frame - r.lastUsed > kKeepFrames; });
        std::erase_if(picture.sightings, [this](const Sighting& s) { return frame - s.frame > 1; });
    }
}

void PictureCache::DropRasters() {
    for (auto& [name, picture] : pictures) {
        picture.rasters.clear();
        picture.sightings.clear();
        picture.failed.clear();
    }
}

}  // namespace pw
