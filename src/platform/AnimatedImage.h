#pragma once
// Shows a decoded Picture on its object's Image, or its SpriteRenderer when it has no Image:
// a still picture as it is, an animated GIF frame by frame on game time, looping. It can also
// fetch the picture itself from an address (the advertisement's animated pictures) and play
// it once it arrives.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Picture.h"
#include "platform/PictureDownloads.h"

namespace pw {

class AnimatedImage : public Component {
public:
    void Show(PicturePtr picture);
    // Downloads the picture at `url` and shows it when it arrives. `onDone` hears whether it
    // did; a failure is logged and leaves what was shown before.
    void Load(const std::string& url, std::vector<std::pair<std::string, std::string>> headers = {},
              std::function<void(bool)> onDone = {});

    const PicturePtr& picture() const { return shown; }
    size_t frame() const { return current; }
    bool Loading() const { return download != nullptr; }

    void Update() override;

private:
    void Apply();
    PicturePtr shown;
    size_t current = 0;
    double intoFrame = 0;  // game seconds the current frame has shown
    std::unique_ptr<PictureDownload> download;
    std::function<void(bool)> loaded;
};

}  // namespace pw
