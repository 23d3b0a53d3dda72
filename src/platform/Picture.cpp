#include "platform/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace pw {

struct PictureAccess {
    static void SetId(Picture& p, uint64_t id) { p.id = id; }
};

namespace {

constexpr std::string_view namePrefix = "@picture/";

unsigned Byte(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
uint32_t BigEndian32(std::string_view b, size_t i) {
    return Byte(b, i) << 24 | Byte(b, i + 1) << 16 | Byte(b, i + 2) << 8 | Byte(b, i + 3);
}
unsigned BigEndian16(std::string_view b, size_t i) { return Byte(b, i) << 8 | Byte(b, i + 1); }
unsigned LittleEndian16(std::string_view b, size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }

// What the header says, before any pixel is decoded.
struct Header {
    uint64_t width = 0, height = 0;
    uint64_t frames = 1;
    uint64_t largestFrameArea = 0;  // a GIF frame may claim more than its screen
    std::string error;
};

Header PngHeader(std::string_view b) {
    Header h;
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") {
        h.error = "the PNG has no header chunk";
        return h;
    }
    h.width = BigEndian32(b, 16);
    h.height = BigEndian32(b, 20);
    return h;
}

Header JpegHeader(std::string_view b) {
    Header h;
    size_t pos = 2;
    while (pos + 4 <= b.size()) {
        if (Byte(b, pos) != 0xFF) break;
        while (pos < b.size() && Byte(b, pos) == 0xFF) ++pos;  // fill bytes
        if (pos >= b.size()) break;
        const unsigned marker = Byte(b, pos++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) break;  // image data before any frame header
        if (pos + 2 > b.size()) break;
        const unsigned length = BigEndian16(b, pos);
        if (length < 2) break;
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (pos + 7 > b.size()) break;
            h.height = BigEndian16(b, pos + 3);
            h.width = BigEndian16(b, pos + 5);
            return h;
        }
        pos += length;
    }
    h.error = "the JPEG has no frame header";
    return h;
}

// Walks the GIF's blocks to count its frames without decoding them.
Header GifHeader(std::string_view b) {
    Header h;
    if (b.size() < 13) {
        h.error = "the GIF is cut short";
        return h;
    }
    h.width = LittleEndian16(b, 6);
    h.height = LittleEndian16(b, 8);
    h.frames = 0;
    size_t pos = 13;
    if (Byte(b, 10) & 0x80) pos += 3u << ((Byte(b, 10) & 7) + 1);
    auto skipSubBlocks = [&]() {
        while (pos < b.size()) {
            const size_t n = Byte(b, pos++);
            if (n == 0) return true;
            pos += n;
        }
        return false;
    };
    while (pos < b.size()) {
        const unsigned block = Byte(b, pos++);
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {
            if (pos >= b.size()) break;
            ++pos;  // the extension's label
            if (!skipSubBlocks()) break;
        } else if (block == 0x2C) {
            if (pos + 9 > b.size()) break;
            const uint64_t w = LittleEndian16(b, pos + 4), fh = LittleEndian16(b, pos + 6);
            h.largestFrameArea = std::max(h.largestFrameArea, w * fh);
            h.width = std::max(h.width, w);
            h.height = std::max(h.height, fh);
            const unsigned flags = Byte(b, pos + 8);
            pos += 9;
            if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
            ++pos;  // LZW code size
            if (pos > b.size() || !skipSubBlocks()) {
                // A frame cut short still counts: the decoder decides whether it can use it.
                ++h.frames;
                break;
            }
            ++h.frames;
        } else {
            h.error = "the GIF has an unknown block";
            return h;
        }
    }
    if (h.frames == 0) h.error = "the GIF has no frame";
    return h;
}

std::string CheckBounds(const Header& h, PictureFormat format, const PictureLimits& limits) {
    const auto side = static_cast<uint64_t>(limits.maxSide);
    if (h.width == 0 || h.height == 0) return "the picture claims no pixels";
    if (h.width > side || h.height > side)
        return "the picture is " + std::to_string(h.width) + " x " + std::to_string(h.height) + ", over " +
               std::to_string(side) + " x " + std::to_string(side);
    if (format == PictureFormat::Gif) {
        if (h.frames > static_cast<uint64_t>(limits.maxFrames))
            return "the animation has " + std::to_string(h.frames) + " frames, over " + std::to_string(limits.maxFrames);
        const uint64_t area = std::max(h.width * h.height, h.largestFrameArea);
        if (h.frames * area > limits.maxAnimationPixels)
            return "the animation has " + std::to_string(h.frames) + " frames of " + std::to_string(area) +
                   " pixels, over " + std::to_string(limits.maxAnimationPixels) + " in all";
    }
    return {};
}

// Copies a surface into tight RGBA rows; false when SDL cannot convert it.
bool CopyRgba(SDL_Surface* surface, std::vector<uint8_t>& out) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return false;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    out.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.data() + row * static_cast<size_t>(y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

// SDL_image's GIF reader resynchronises on any "," byte left over after an image's data, so a
// crafted file can make it believe in frames the block walk above never saw, tens of thousands
// of pixels wide. What it allocates while one of our decodes runs on this thread is therefore
// held to a budget: past it, SDL's allocations fail and the decode fails with them. Other
// threads and other SDL work pass straight through.
struct DecodeBudget {
    bool active = false;
    size_t left = 0;
};
thread_local DecodeBudget budget;
SDL_malloc_func originalMalloc;
SDL_calloc_func originalCalloc;
SDL_realloc_func originalRealloc;
SDL_free_func originalFree;

// Every byte asked for counts, freed or not: a budget of a few times the picture is ample
// for the decoder's own copies and needs no account of what each free gives back.
bool Take(size_t bytes) {
    if (!budget.active) return true;
    if (bytes > budget.left) return false;
    budget.left -= bytes;
    return true;
}
void* BudgetMalloc(size_t size) { return Take(size) ? originalMalloc(size) : nullptr; }
void* BudgetCalloc(size_t n, size_t size) {
    if (size != 0 && n > SIZE_MAX / size) return nullptr;
    return Take(n * size) ? originalCalloc(n, size) : nullptr;
}
void* BudgetRealloc(void* p, size_t size) { return Take(size) ? originalRealloc(p, size) : nullptr; }
void BudgetFree(void* p) { originalFree(p); }

// Both sets end in the C library's allocator, so memory SDL took before the switch is freed
// correctly after it.
void InstallBudget() {
    SDL_GetOriginalMemoryFunctions(&originalMalloc, &originalCalloc, &originalRealloc, &originalFree);
    SDL_SetMemoryFunctions(BudgetMalloc, BudgetCalloc, BudgetRealloc, BudgetFree);
}

struct BudgetScope {
    explicit BudgetScope(size_t bytes) { budget = {true, bytes}; }
    ~BudgetScope() { budget = {}; }
};

std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "no reason given";
}

// The registry behind the names. Left alive at exit: a picture released during static
// destruction still finds it.
struct Registry {
    std::mutex lock;
    uint64_t next = 1;
    std::unordered_map<uint64_t, std::weak_ptr<const Picture>> live;
};
Registry& Names() {
    static auto* registry = new Registry;
    return *registry;
}

PicturePtr Register(std::unique_ptr<Picture> picture) {
    Registry& r = Names();
    std::lock_guard<std::mutex> hold(r.lock);
    const uint64_t id = r.next++;
    PictureAccess::SetId(*picture, id);
    PicturePtr shared(picture.release(), [](const Picture* p) {
        Registry& names = Names();
        {
            std::lock_guard<std::mutex> held(names.lock);
            names.live.erase(p->Id());
        }
        delete p;
    });
    r.live[id] = shared;
    return shared;
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Png: return "PNG";
        case PictureFormat::Jpeg: return "JPEG";
        case PictureFormat::Gif: return "GIF";
        case PictureFormat::Unknown: break;
    }
    return "unknown";
}

PictureFormat SniffPicture(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return PictureFormat::Png;
    if (b.size() >= 3 && Byte(b, 0) == 0xFF && Byte(b, 1) == 0xD8 && Byte(b, 2) == 0xFF) return PictureFormat::Jpeg;
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return PictureFormat::Gif;
    return PictureFormat::Unknown;
}

std::string Picture::Name(size_t frame) const {
    std::string name = std::string(namePrefix) + std::to_string(id);
    if (frame > 0) name += "#" + std::to_string(frame);
    return name;
}

DecodedPicture DecodePicture(std::string_view bytes, const PictureLimits& limits) {
    DecodedPicture out;
    if (bytes.size() > limits.maxBytes) {
        out.error = "the picture has " + std::to_string(bytes.size()) + " bytes, over " + std::to_string(limits.maxBytes);
        return out;
    }
    const PictureFormat format = SniffPicture(bytes);
    Header header;
    switch (format) {
        case PictureFormat::Png: header = PngHeader(bytes); break;
        case PictureFormat::Jpeg: header = JpegHeader(bytes); break;
        case PictureFormat::Gif: header = GifHeader(bytes); break;
        case PictureFormat::Unknown: out.error = "the bytes are no PNG, JPEG or GIF picture"; return out;
    }
    if (header.error.empty()) header.error = CheckBounds(header, format, limits);
    if (!header.error.empty()) {
        out.error = header.error;
        return out;
    }

    static std::once_flag installed;
    std::call_once(installed, InstallBudget);
    // Room for every frame the header walk counted, a few copies over, and the decoder's own
    // working memory.
    const uint64_t pixels = std::max<uint64_t>(header.width * header.height, header.largestFrameArea) * header.frames;
    const BudgetScope scope(static_cast<size_t>(pixels * 4 * 8 + (uint64_t{64} << 20)));
    auto picture = std::make_unique<Picture>();
    picture->format = format;
    SDL_RWops* in = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!in) {
        out.error = "the picture cannot be read: " + SdlError();
        return out;
    }
    if (format == PictureFormat::Gif) {
        IMG_Animation* animation = IMG_LoadAnimationTyped_RW(in, 1, "GIF");
        if (!animation || animation->count <= 0) {
            if (animation) IMG_FreeAnimation(animation);
            out.error = "the GIF does not decode: " + SdlError();
            return out;
        }
        picture->width = animation->w;
        picture->height = animation->h;
        for (int i = 0; i < animation->count; ++i) {
            Picture::Frame frame;
            // Browsers show frames asking for 10 ms or less for 100 ms; so do we, so a GIF
            // made for them plays at the pace its maker saw.
            const int delay = animation->delays ? animation->delays[i] : 0;
            frame.seconds = delay > 10 ? static_cast<float>(delay) / 1000.0f : 0.1f;
            if (!CopyRgba(animation->frames[i], frame.rgba)) {
                IMG_FreeAnimation(animation);
                out.error = "a GIF frame does not convert: " + SdlError();
                return out;
            }
            picture->frames.push_back(std::move(frame));
        }
        IMG_FreeAnimation(animation);
    } else {
        SDL_Surface* surface = IMG_LoadTyped_RW(in, 1, format == PictureFormat::Png ? "PNG" : "JPG");
        if (!surface) {
            out.error = std::string("the ") + PictureFormatName(format) + " does not decode: " + SdlError();
            return out;
        }
        picture->width = surface->w;
        picture->height = surface->h;
        Picture::Frame frame;
        const bool copied = CopyRgba(surface, frame.rgba);
        SDL_FreeSurface(surface);
        if (!copied) {
            out.error = "the picture does not convert: " + SdlError();
            return out;
        }
        picture->frames.push_back(std::move(frame));
    }
    // The decoder's own idea of the size must stay inside the bounds the header passed.
    Header decoded;
    decoded.width = static_cast<uint64_t>(picture->width);
    decoded.height = static_cast<uint64_t>(picture->height);
    decoded.frames = picture->frames.size();
    if (std::string why = CheckBounds(decoded, format, limits); !why.empty()) {
        out.error = why;
        return out;
    }
    out.picture = Register(std::move(picture));
    return out;
}

namespace PictureNames {

bool IsDecoded(std::string_view name) { return name.starts_with(namePrefix); }

PicturePtr Find(std::string_view name, size_t* frame) {
    if (!IsDecoded(name)) return nullptr;
    name.remove_prefix(namePrefix.size());
    uint64_t id = 0;
    size_t index = 0;
    const char* end = name.data() + name.size();
    auto [p, ec] = std::from_chars(name.data(), end, id);
    if (ec != std::errc{}) return nullptr;
    if (p != end) {
        if (*p != '#') return nullptr;
        auto [q, ec2] = std::from_chars(p + 1, end, index);
        if (ec2 != std::errc{} || q != end) return nullptr;
    }
    Registry& r = Names();
    PicturePtr picture;
    {
        std::lock_guard<std::mutex> hold(r.lock);
        auto it = r.live.find(id);
        if (it == r.live.end()) return nullptr;
        picture = it->second.lock();
    }
    if (!picture || index >= picture->frames.size()) return nullptr;
    if (frame) *frame = index;
    return picture;
}

}  // namespace PictureNames

}  // namespace pw
