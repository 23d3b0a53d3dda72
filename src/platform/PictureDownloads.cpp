/*
 * Runs picture transfers through Http with a fixed number of slots and turns finished replies into
 * decoded pictures. Each download has one shared state, held by the caller's handle and by either
 * the queue or the running list. Start queues it, StartWaiting moves it into a free slot, and Poll
 * decodes the reply, marks it done and refills the slots. Destroying the handle only flags the
 * state, and the lists drop it later.
 */
#include "platform/PictureDownloads.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/SystemServices.h"

namespace pw {

struct PictureDownload::State {
    HttpRequest request;
    std::unique_ptr<HttpCall> call;
    bool done = false;
    bool cancelled = false;
    PicturePtr picture;
    std::string error;
};

PictureDownload::~PictureDownload() {
    // The transfer stops now; the queue drops the state at its next poll.
    state->cancelled = true;
    state->call.reset();
}

bool PictureDownload::Done() const { return state->done; }
// An address refused in Start has no call either, but it is already done and so does not count as
// waiting.
bool PictureDownload::Waiting() const { return !state->done && !state->call; }
const PicturePtr& PictureDownload::picture() const { return state->picture; }
const std::string& PictureDownload::error() const { return state->error; }
const std::string& PictureDownload::url() const { return state->request.url; }

// At least one slot is kept, since with zero nothing would ever leave the queue.
PictureDownloads::PictureDownloads(Http& h, size_t n, PictureLimits limits) : http(h), atOnce(std::max<size_t>(1, n)), bounds(limits) {}

PictureDownloads::~PictureDownloads() {
    // Downloads still held by their callers keep their state and never complete.
    for (auto& s : running) s->call.reset();
}

std::unique_ptr<PictureDownload> PictureDownloads::Start(std::string url, std::vector<std::pair<std::string, std::string>> headers) {
    auto state = std::make_shared<PictureDownload::State>();
    state->request.url = std::move(url);
    state->request.headers = std::move(headers);
    state->request.kind = HttpRequest::Kind::Picture;
    if (!SystemServices::IsWebAddress(state->request.url)) {
        state->done = true;
        state->error = "not an absolute http(s) address: " + Log::Redact(state->request.url);
    } else {
        queue.push_back(state);
        StartWaiting();
    }
    return std::unique_ptr<PictureDownload>(new PictureDownload(std::move(state)));
}

void PictureDownloads::StartWaiting() {
    std::erase_if(queue, [](const auto& s) { return s->cancelled; });
    // A cancelled transfer keeps its slot until Poll removes it, because running.size() still
    // counts it.
    while (running.size() < atOnce && !queue.empty()) {
        std::shared_ptr<PictureDownload::State> next = std::move(queue.front());
        queue.erase(queue.begin());
        next->call = http.Start(next->request);
        running.push_back(std::move(next));
    }
}

void PictureDownloads::Poll() {
    std::erase_if(running, [&](const std::shared_ptr<PictureDownload::State>& s) {
        // Must come before the call check: cancelling resets the call, and a null call alone would
        // keep the entry in its slot for good.
        if (s->cancelled) return true;
        if (!s->call || !s->call->Done()) return false;
        const HttpReply& reply = s->call->reply();
        if (!reply.ok) {
            s->error = reply.error.empty() ? "the download failed" : reply.error;
        } else {
            DecodedPicture decoded = DecodePicture(reply.body, bounds);
            s->picture = std::move(decoded.picture);
            s->error = std::move(decoded.error);
        }
        // Released only after the reply has been used, as the reference may point into the call.
        s->call.reset();
        s->done = true;
        return true;
    });
    StartWaiting();
}

// Can be lower than the slots taken: with six running and two just cancelled it gives 4 until the
// next Poll.
size_t PictureDownloads::InFlight() const {
    return static_cast<size_t>(std::count_if(running.begin(), running.end(), [](const auto& s) { return !s->cancelled; }));
}

size_t PictureDownloads::Waiting() const {
    return static_cast<size_t>(std::count_if(queue.begin(), queue.end(), [](const auto& s) { return !s->cancelled; }));
}

}  // namespace pw
