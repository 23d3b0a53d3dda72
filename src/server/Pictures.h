#pragma once
// The pictures the service hands out when its data folder has none of its own: a
// background, the solid-block piece and its product, a profile picture and the two
// advertisements (a still PNG and an animated GIF). They are drawn here from a few shapes
// and encoded once, so a fresh install serves real, decodable pictures.

#include <map>
#include <string>
#include <vector>

namespace pwserver {

struct StaticFile {
    std::string contentType;
    std::string bytes;
};

// Name ("background.png", "ad.gif", "privacy.html", ...) to content.
std::map<std::string, StaticFile> DefaultStaticFiles();

// The encoders, open for tests: RGBA pixels, row by row, top row first.
std::string EncodePng(int width, int height, const std::string& rgba);
// Frames share one 256-colour palette (RGB triples); each frame is one palette index per
// pixel; delay in hundredths of a second; the animation loops forever.
std::string EncodeGif(int width, int height, const std::string& palette, const std::vector<std::string>& frames,
                      int delay);

}  // namespace pwserver
