#pragma once
// Picture downloads: a GET of an absolute http(s) address whose reply is decoded into a
// Picture. At most six transfers run at once (a ranking list asks for a dozen avatars at
// the same moment); the rest wait in the order they were asked for and start as earlier ones
// end. Replies are decoded on the main thread in the frame they complete.
//
// The caller owns its download: destroying the PictureDownload (its step sequence ended, its
// component went with a scene change) stops the transfer, or takes it out of the queue, and
// nothing of it arrives later.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Http.h"
#include "platform/Picture.h"

namespace pw {

class PictureDownloads;

class PictureDownload {
public:
    ~PictureDownload();
    PictureDownload(const PictureDownload&) = delete;
    PictureDownload& operator=(const PictureDownload&) = delete;

    bool Done() const;
    bool Waiting() const;           // queued behind the six running downloads
    const PicturePtr& picture() const;  // set once Done() when it worked
    const std::string& error() const;   // why it failed, for the log; empty on success
    const std::string& url() const;

    struct State;

private:
    friend class PictureDownloads;
    explicit PictureDownload(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

class PictureDownloads {
public:
    static constexpr size_t defaultAtOnce = 6;
    explicit PictureDownloads(Http& http, size_t atOnce = defaultAtOnce, PictureLimits limits = {});
    ~PictureDownloads();
    PictureDownloads(const PictureDownloads&) = delete;
    PictureDownloads& operator=(const PictureDownloads&) = delete;

    // Asks for the picture at `url` with these request headers. An address that is not an
    // absolute http(s) address comes back already failed, without a transfer.
    std::unique_ptr<PictureDownload> Start(std::string url, std::vector<std::pair<std::string, std::string>> headers = {});

    // Decodes what completed and starts what waits; the engine calls it once a frame, right
    // after the transfers moved.
    void Poll();

    size_t InFlight() const;
    size_t Waiting() const;
    const PictureLimits& limits() const { return bounds; }

private:
    void StartWaiting();
    Http& http;
    size_t atOnce;
    PictureLimits bounds;
    std::vector<std::shared_ptr<PictureDownload::State>> running, queue;
};

}  // namespace pw
