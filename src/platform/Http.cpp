/*
 * Runs HTTP transfers side by side on libcurl's multi interface. Start hands the requester a call
 * object it owns, Poll moves the transfers along and collects those that ended, and Finish turns
 * each outcome into a reply. While a transfer is in flight the client lists its call and the call
 * points back to the client; both links are cut when it ends, so either side may be destroyed
 * first. `running` counts the handles currently in the multi handle.
 */
#include "platform/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/Log.h"

namespace pw {

namespace {

// libcurl's global setup has to precede its other calls and is shared by the process, so several
// clients share this one flag.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only the address is lowered, so `scheme` must be given in lower case. An address that is nothing
// but the scheme is refused.
bool HasSchemeNoCase(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

// The write callback reaches the call through this friend.
struct HttpBodySink {
    static size_t Take(char* data, size_t size, size_t count, void* user);
};

Http::Http(std::string caFile, HttpLimits lim) : ca(std::move(caFile)), limits(lim) {
    GlobalInit();
    multi = curl_multi_init();
}

Http::~Http() {
    // Calls that outlive the client are told so; their destructors then touch nothing here.
    auto* m = static_cast<CURLM*>(multi);
    // Handles leave the multi handle before it is cleaned up, but the easy handles stay with their
    // calls, which free them later.
    for (HttpCall* call : live) {
        if (m && call->easy) curl_multi_remove_handle(m, static_cast<CURL*>(call->easy));
        call->owner = nullptr;
        call->done = true;
        call->result.error = "the client closed";
    }
    if (m) curl_multi_cleanup(m);
}

// The order matters: the easy handle leaves the multi handle before it is freed, and the header
// list goes last because libcurl uses it without copying.
HttpCall::~HttpCall() {
    if (owner) owner->Release(*this);
    if (easy) curl_easy_cleanup(static_cast<CURL*>(easy));
    if (headerList) curl_slist_free_all(static_cast<curl_slist*>(headerList));
}

// Drops a call its holder gave up on. `running` falls only for an unfinished transfer, since Poll
// has already counted off a finished one.
void Http::Release(HttpCall& call) {
    if (call.easy && !call.done) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(call.easy));
        --running;
    }
    std::erase(live, &call);
    call.owner = nullptr;
}

std::unique_ptr<HttpCall> Http::Start(HttpRequest request) {
    std::unique_ptr<HttpCall> call(new HttpCall());
    call->request = std::move(request);
    const HttpRequest& r = call->request;
    const bool picture = r.kind == HttpRequest::Kind::Picture;
    call->bodyLimit = picture ? limits.pictureBytes : limits.textBytes;

    // A failed start still returns a call, already done and carrying its error, so callers check
    // one place for every outcome. With no owner set, its destructor leaves the client alone.
    auto fail = [&](std::string why) {
        call->done = true;
        call->result.error = std::move(why);
        return std::move(call);
    };
    const bool secure = HasSchemeNoCase(r.url, "https://");
    if (!secure && !HasSchemeNoCase(r.url, "http://")) return fail("not an http(s) address");

    CURL* easy = curl_easy_init();
    if (!easy || !multi) return fail("could not start a transfer");
    call->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, call.get());
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on https, a redirect may not fall back to a clear-text connection.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, picture ? limits.pictureSeconds : limits.textSeconds);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // With no file given, libcurl keeps its default set of authorities.
    if (!ca.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    // This refuses a reply whose announced length is over the bound; Take covers those that
    // announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call->bodyLimit));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpBodySink::Take);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, call.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Puzzlewick");
    if (r.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.formBody.size()));
        // libcurl reads the form in place, so it must outlast the transfer; it lives in the call's
        // own request for that reason. The explicit size above lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.formBody.c_str());
    }
    curl_slist* headers = nullptr;
    if (r.post) headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    for (const auto& [name, value] : r.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" round trip for small forms.
    headers = curl_slist_append(headers, "Expect:");
    call->headerList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi), easy) != CURLM_OK) return fail("could not start a transfer");
    // The client lists the call only after the handle was accepted, so `live` and `running` need
    // no undoing on the failure paths above.
    call->owner = this;
    live.push_back(call.get());
    ++running;
    return call;
}

// Returning fewer bytes than were offered makes libcurl abort the transfer. With a bound of 100
// and 90 bytes held, a piece of 20 is refused whole, while a piece of 10 still fits.
size_t HttpBodySink::Take(char* data, size_t size, size_t count, void* user) {
    auto* call = static_cast<HttpCall*>(user);
    const size_t bytes = size * count;
    // A reply without a length header is cut off as soon as it passes its bound.
    if (call->result.body.size() + bytes > call->bodyLimit) {
        call->overLimit = true;
        return 0;
    }
    call->result.body.append(data, bytes);
    return bytes;
}

void Http::Poll(double waitSeconds) {
    auto* m = static_cast<CURLM*>(multi);
    if (!m || running == 0) return;
    int stillRunning = 0;
    curl_multi_perform(m, &stillRunning);
    // The wait is an upper limit that ends early on network activity. It is cut to whole
    // milliseconds, so 0.004 gives 4 and anything under 0.001 gives no wait.
    if (waitSeconds > 0 && stillRunning > 0) {
        curl_multi_poll(m, nullptr, 0, static_cast<int>(waitSeconds * 1000), nullptr);
        curl_multi_perform(m, &stillRunning);
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpCall* call = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &call);
        // The result is copied first because removing the handle invalidates `msg`.
        const int code = msg->data.result;
        curl_multi_remove_handle(m, msg->easy_handle);
        --running;
        if (call) Finish(*call, code);
    }
}

void Http::Finish(HttpCall& call, int curlCode) {
    auto* easy = static_cast<CURL*>(call.easy);
    HttpReply& out = call.result;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.status);
    call.done = true;
    std::erase(live, &call);
    call.owner = nullptr;
    // The size test comes first because a body cut off by Take reaches here as a plain write
    // error, which would hide the cause.
    if (call.overLimit || curlCode == CURLE_FILESIZE_EXCEEDED) {
        out.error = "reply larger than " + std::to_string(call.bodyLimit) + " bytes";
        out.body.clear();
    } else if (curlCode != CURLE_OK) {
        out.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
    } else if (out.status < 200 || out.status > 299) {
        // The body is kept, so a caller can still read what the server sent with an error status.
        out.error = "HTTP status " + std::to_string(out.status);
    } else {
        out.ok = true;
    }
}

}  // namespace pw
