#pragma once
// Pictures that arrive as bytes (the service's background, pieces, advertisements, avatars),
// decoded into RGBA frames that any Image or SpriteRenderer can show by name.
//
// The bytes are trusted for nothing: the format is judged by their first bytes alone (PNG,
// JPEG or GIF; never by the address or the reply's type), and the size bounds are checked on
// the header before anything is decoded, so a small file that claims a huge picture costs
// nothing. An animated GIF's frames are counted from its blocks first too, and frames x area
// is bounded. Decoding needs no renderer: a headless run keeps the pixels and the size, and a
// window turns them into textures when they are first drawn.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

enum class PictureFormat { Unknown, Png, Jpeg, Gif };
const char* PictureFormatName(PictureFormat format);
// Judges the format from the first bytes only.
PictureFormat SniffPicture(std::string_view bytes);

struct PictureLimits {
    size_t maxBytes = size_t{8} << 20;  // the bound of a picture download
    int maxSide = 4096;
    // Frames x width x height of an animation: no animation holds more pixels than the
    // largest still picture does.
    uint64_t maxAnimationPixels = uint64_t{4096} * 4096;
    int maxFrames = 1000;
};

class Picture {
public:
    struct Frame {
        std::vector<uint8_t> rgba;  // width x height x 4 bytes, rows top to bottom
        float seconds = 0.1f;       // how long the frame shows in an animation
    };
    int width = 0, height = 0;
    PictureFormat format = PictureFormat::Unknown;
    std::vector<Frame> frames;  // one for a still picture

    bool Animated() const { return frames.size() > 1; }
    // What an Image's or a SpriteRenderer's `picture` is set to so it shows frame `frame`.
    // The name stays valid while someone holds the picture.
    std::string Name(size_t frame = 0) const;
    uint64_t Id() const { return id; }

private:
    friend struct PictureAccess;
    uint64_t id = 0;
};
using PicturePtr = std::shared_ptr<const Picture>;

struct DecodedPicture {
    PicturePtr picture;  // null on failure
    std::string error;   // why, for the log
};

// Decodes `bytes` within `limits`. A corrupt picture, one over a bound and one that is not
// PNG, JPEG or GIF all come back with an error and no picture.
DecodedPicture DecodePicture(std::string_view bytes, const PictureLimits& limits = {});

// Pictures by the names Picture::Name gives, for the renderer.
namespace PictureNames {
bool IsDecoded(std::string_view name);  // a decoded picture's name, whether or not it still exists
// The picture and the frame the name stands for; null when nobody holds it any more.
PicturePtr Find(std::string_view name, size_t* frame = nullptr);
}  // namespace PictureNames

}  // namespace pw
