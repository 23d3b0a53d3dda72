// Picture bytes as the service (or anything between it and the player) may send them. The
// decoder must refuse them with a reason or give a picture within its bounds whose every
// frame holds exactly its pixels; nothing it is fed may crash it or make it allocate what a
// header merely claims. The bounds are smaller than the game's so each input runs fast.

#include <cstdint>

#include "FuzzSupport.h"
#include "platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pw::PictureLimits limits;
    limits.maxSide = 512;
    limits.maxAnimationPixels = 512 * 512;
    limits.maxFrames = 64;
    const pw::DecodedPicture decoded = pw::DecodePicture(fuzz::Text(data, size), limits);
    if (!decoded.picture) {
        fuzz::Require(!decoded.error.empty(), "a refused picture gives no reason");
        return 0;
    }
    const pw::Picture& p = *decoded.picture;
    fuzz::Require(p.width > 0 && p.height > 0 && p.width <= limits.maxSide && p.height <= limits.maxSide,
                  "an accepted picture is outside its bounds");
    fuzz::Require(!p.frames.empty() && p.frames.size() <= static_cast<size_t>(limits.maxFrames), "an accepted picture has no frame or too many");
    fuzz::Require(p.format != pw::PictureFormat::Unknown, "an accepted picture has no format");
    for (const pw::Picture::Frame& f : p.frames) {
        fuzz::Require(f.rgba.size() == static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4,
                      "a frame does not hold its picture's pixels");
        fuzz::Require(f.seconds > 0, "a frame shows for no time");
    }
    fuzz::Require(pw::PictureNames::Find(p.Name(p.frames.size() - 1)) == decoded.picture, "a frame's name does not find its picture");
    return 0;
}
