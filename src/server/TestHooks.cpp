/*
 * Serves the /__test/ endpoints and keeps what they share with ordinary traffic: a map of armed
 * faults and a bounded log of requests. A handler that takes a JSON body parses it, refuses bad
 * fields with a 4xx answer, and acts on the store, the clock or the service. An ordinary request
 * passes through ApplyFault before its endpoint and Record after it, so one mutex guards the map
 * and the log. A delayed request sleeps on a condition variable that Reset and Interrupt signal.
 */
#include "TestHooks.h"

#include "Log.h"
#include "Secrets.h"
#include "Text.h"

#include <sodium.h>

#include <chrono>
#include <limits>

namespace pwserver {

using nlohmann::json;

namespace {

// Logged bodies can be raw bytes or be cut in the middle of a UTF-8 character, and dump throws on
// invalid UTF-8 by default. The replace handler writes a substitute character instead, so the log
// can still be sent.
void SendJson(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& why) {
    SendJson(res, status, {{"error", why}});
}

// An empty body counts as {}, so a call without required fields can be sent without one. On
// nullopt the 400 is already in res and the caller only has to return.
std::optional<json> ParseBody(const httplib::Request& req, httplib::Response& res) {
    json body = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        Refuse(res, 400, "the body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

// An optional whole number in [min, max] under key; false (and a 400) when present but not one.
bool ReadInt(const json& body, const char* key, int64_t min, int64_t max, std::optional<int64_t>& out,
             httplib::Response& res) {
    // An absent key leaves out empty, which lets callers tell "not given" from 0. A key that is
    // present but null, true or 5.0 matches neither branch and gets the 400.
    auto found = body.find(key);
    if (found == body.end()) return true;
    if (found->is_number_integer()) {
        int64_t v = found->get<int64_t>();
        if (v >= min && v <= max) {
            out = v;
            return true;
        }
    } else if (found->is_string()) {
        if (auto v = ParseStrictInt(found->get<std::string>(), min, max)) {
            out = v;
            return true;
        }
    }
    Refuse(res, 400, std::string(key) + " must be an integer from " + std::to_string(min) + " to " +
                         std::to_string(max));
    return false;
}

constexpr int64_t kMaxCount = 1000000;

std::optional<std::string> DecodeBase64(const std::string& text) {
    // Room for three bytes per full group of four characters, plus three spare for a partial
    // group: 8 characters get 9 bytes and decode to at most 6. The real length is set afterwards.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_base642bin can stop at a character it cannot use and still
    // report success, so end is compared with the end of the text. Without that, trailing garbage
    // would be dropped silently.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace

void TestHooks::Register(httplib::Server& server) {
    server.Post("/__test/reset", [this](const httplib::Request&, httplib::Response& res) {
        Reset();
        SendJson(res, 200, {{"ok", true}});
    });

    server.Post("/__test/account", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = ParseBody(req, res);
        if (!body) return;
        if (!body->contains("username") || !(*body)["username"].is_string() || !body->contains("password") ||
            !(*body)["password"].is_string())
            return Refuse(res, 400, "username and password are required texts");
        auto name = NormaliseName((*body)["username"].get<std::string>());
        if (!name) return Refuse(res, 400, "username must be an e-mail address or a phone number");
        std::optional<int64_t> hearts, boxes, x2, x3, type;
        // The chain stops at the first bad field, whose 400 is then the answer. Nothing is stored
        // until all of them have passed.
        if (!ReadInt(*body, "hearts", 0, kMaxCount, hearts, res) || !ReadInt(*body, "boxes", 0, kMaxCount, boxes, res) ||
            !ReadInt(*body, "ScoreX2", 0, kMaxCount, x2, res) || !ReadInt(*body, "ScoreX3", 0, kMaxCount, x3, res) ||
            !ReadInt(*body, "type", 1, 100, type, res))
            return;
        Account account;
        account.username = name->key;
        account.displayName = PublicName(*name);
        account.passwordHash = Secrets::HashPassword((*body)["password"].get<std::string>());
        account.type = static_cast<int>(type.value_or(1));
        account.hearts = hearts.value_or(Service::kHeartCap);
        account.heartStamp = service.Clock().Now();
        account.boxes = boxes.value_or(1);
        account.scoreX2 = x2.value_or(0);
        account.scoreX3 = x3.value_or(0);
        auto id = service.Storage().CreateAccount(account);
        if (!id) return Refuse(res, 409, "already registered");
        // The id goes out as text, which ReadInt accepts, so a caller can pass it back to
        // /__test/counts unchanged.
        SendJson(res, 200, {{"user_id", std::to_string(*id)}});
    });

    server.Post("/__test/counts", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = ParseBody(req, res);
        if (!body) return;
        std::optional<int64_t> id, hearts, boxes, x2, x3;
        if (!ReadInt(*body, "user_id", 1, std::numeric_limits<int64_t>::max(), id, res) ||
            !ReadInt(*body, "hearts", 0, kMaxCount, hearts, res) || !ReadInt(*body, "boxes", 0, kMaxCount, boxes, res) ||
            !ReadInt(*body, "ScoreX2", 0, kMaxCount, x2, res) || !ReadInt(*body, "ScoreX3", 0, kMaxCount, x3, res))
            return;
        if (!id) return Refuse(res, 400, "user_id is required");
        int64_t now = service.Clock().Now();
        // Returning true makes the store write the edit back in the same transaction as the read.
        // Counts left out of the body keep their stored values.
        auto account = service.Storage().UpdateAccount(*id, [&](Account& a) {
            if (hearts) {
                a.hearts = *hearts;
                // Setting hearts restarts the count towards the next one; with the old stamp, time
                // that passed before this call would count as well.
                a.heartStamp = now;
            }
            if (boxes) a.boxes = *boxes;
            if (x2) a.scoreX2 = *x2;
            if (x3) a.scoreX3 = *x3;
            return true;
        });
        if (!account) return Refuse(res, 404, "no such account");
        SendJson(res, 200, {{"ok", true}});
    });

    // Reads the counts back, so a test or benchmark can check that no request was lost or
    // applied twice.
    server.Get("/__test/counts", [this](const httplib::Request& req, httplib::Response& res) {
        auto id = ParseStrictInt(req.get_param_value("user_id"), 1, std::numeric_limits<int64_t>::max());
        if (!id) return Refuse(res, 400, "user_id is required");
        int64_t now = service.Clock().Now();
        // Refill brings the hearts up to the current time, and returning false keeps the store
        // from writing that back, so reading does not alter the stored account.
        auto account = service.Storage().UpdateAccount(*id, [&](Account& a) {
            Service::Refill(a, now);
            return false;
        });
        if (!account) return Refuse(res, 404, "no such account");
        SendJson(res, 200, {{"hearts", account->hearts}, {"boxes", account->boxes}, {"ScoreX2", account->scoreX2},
                            {"ScoreX3", account->scoreX3}, {"scores", service.Storage().ScoreCount()}});
    });

    server.Post("/__test/clock", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = ParseBody(req, res);
        if (!body) return;
        std::optional<int64_t> advance;
        // The limit is 100 years of 365 days, 3,153,600,000 seconds. That does not fit a 32-bit
        // int, hence the int64_t factor at the front. The minimum of 0 means the clock cannot be
        // moved back this way.
        if (!ReadInt(*body, "advance", 0, int64_t{100} * 365 * 24 * 3600, advance, res)) return;
        if (!advance) return Refuse(res, 400, "advance is required");
        service.Clock().Advance(*advance);
        SendJson(res, 200, {{"now", service.Clock().Now()}});
    });

    server.Get("/__test/otp", [this](const httplib::Request& req, httplib::Response& res) {
        auto code = service.LastCode(req.get_param_value("username"));
        if (!code) return Refuse(res, 404, "no code was sent to that address");
        SendJson(res, 200, {{"otp", *code}});
    });

    server.Post("/__test/next", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = ParseBody(req, res);
        if (!body) return;
        if (body->contains("box_code")) {
            if (!(*body)["box_code"].is_string()) return Refuse(res, 400, "box_code must be a text");
            service.ForceNextBox((*body)["box_code"].get<std::string>());
        }
        if (body->contains("ad")) {
            const json& ad = (*body)["ad"];
            // Defaulting to a json value lets a field of the wrong type come back as it is and be
            // tested; the typed value calls below would throw on it. A missing image or link
            // passes as an empty text.
            if (!ad.is_object() || !ad.value("image", json("")).is_string() || !ad.value("link", json("")).is_string())
                return Refuse(res, 400, "ad must be an object with texts image and link");
            service.ForceNextAdvert({ad.value("image", ""), ad.value("link", "")});
        }
        SendJson(res, 200, {{"ok", true}});
    });

    server.Post("/__test/fault", [this](const httplib::Request& req, httplib::Response& res) {
        auto body = ParseBody(req, res);
        if (!body) return;
        if (!body->contains("path") || !(*body)["path"].is_string() || !(*body)["path"].get<std::string>().starts_with("/"))
            return Refuse(res, 400, "path must be a text starting with /");
        std::optional<int64_t> status, delay, times;
        if (!ReadInt(*body, "status", 100, 599, status, res) || !ReadInt(*body, "delay_ms", 0, kMaxDelayMs, delay, res) ||
            !ReadInt(*body, "times", 1, 1000000, times, res))
            return;
        Fault fault;
        // An omitted status stays unset, because ApplyFault treats a fault with neither status nor
        // body as a pure delay.
        if (status) fault.status = static_cast<int>(*status);
        fault.delayMs = static_cast<int>(delay.value_or(0));
        fault.remaining = static_cast<int>(times.value_or(1));
        if (body->contains("body")) {
            if (!(*body)["body"].is_string()) return Refuse(res, 400, "body must be a text");
            fault.body = (*body)["body"].get<std::string>();
        }
        // Pictures are bytes a JSON text cannot carry: "body_base64" holds them instead.
        if (body->contains("body_base64")) {
            const json& encoded = (*body)["body_base64"];
            std::optional<std::string> bytes =
                encoded.is_string() ? DecodeBase64(encoded.get<std::string>()) : std::nullopt;
            if (!bytes) return Refuse(res, 400, "body_base64 must be standard base64");
            // When both forms are given, body_base64 replaces body.
            fault.body = std::move(*bytes);
        }
        if (body->contains("content_type")) {
            const json& type = (*body)["content_type"];
            // The type becomes a header line, and a line break in it would end that line early.
            if (!type.is_string() || type.get<std::string>().find_first_of("\r\n") != std::string::npos)
                return Refuse(res, 400, "content_type must be a one-line text");
            fault.contentType = type.get<std::string>();
        }
        {
            std::lock_guard lock(mutex);
            // One fault per path: arming again replaces the earlier one along with its remaining
            // count. All checks come before this, so a refused call arms nothing.
            faults[(*body)["path"].get<std::string>()] = fault;
        }
        SendJson(res, 200, {{"ok", true}});
    });

    server.Get("/__test/requests", [this](const httplib::Request&, httplib::Response& res) {
        json list = json::array();
        {
            std::lock_guard lock(mutex);
            // Entries are copied under the lock but turned into text after it is released, so
            // writing out a long log does not hold up Record.
            for (const json& entry : requests) list.push_back(entry);
        }
        SendJson(res, 200, list);
    });
}

void TestHooks::Reset() {
    service.Storage().Reset();
    service.Clock().BackToReal();
    service.ClearForced();
    {
        std::lock_guard lock(mutex);
        faults.clear();
        requests.clear();
    }
    // Requests still waiting out an old delay give up waiting.
    ++generation;
    wake.notify_all();
    Log("test hooks: reset");
}

// The path must match exactly. Taking and counting down happen under one lock, so two requests
// arriving together cannot both use the last one. With times 2, the first call leaves remaining at
// 1 and the second brings it to 0 and erases the fault.
std::optional<Fault> TestHooks::TakeFault(const std::string& path) {
    std::lock_guard lock(mutex);
    auto found = faults.find(path);
    if (found == faults.end()) return std::nullopt;
    Fault fault = found->second;
    if (--found->second.remaining <= 0) faults.erase(found);
    return fault;
}

bool TestHooks::ApplyFault(const httplib::Request& req, httplib::Response& res) {
    // Hook calls are exempt, so an armed fault cannot block the hooks themselves.
    if (req.path.starts_with("/__test/")) return false;
    auto fault = TakeFault(req.path);
    if (!fault) return false;
    if (fault->delayMs > 0) {
        uint64_t seen = generation;
        std::unique_lock lock(mutex);
        // The wait releases the mutex, so other requests and hooks go on meanwhile. A delay cut
        // short still gives the fault's answer below.
        wake.wait_for(lock, std::chrono::milliseconds(fault->delayMs),
                      [&] { return stopping.load() || generation != seen; });
    }
    // A fault with only a delay returns false, and the real endpoint answers late. A status alone
    // sends an empty body; a body alone sends 200.
    if (!fault->status && !fault->body) return false;
    res.status = fault->status.value_or(200);
    res.set_content(fault->body.value_or(""), fault->contentType.c_str());
    return true;
}

void TestHooks::Record(const httplib::Request& req, const httplib::Response& res) {
    if (req.path.starts_with("/__test/")) return;
    json headers = json::object();
    for (const auto& [key, value] : req.headers) headers[key] = value;
    // The query is cut from the raw target, so it is logged as sent, without decoding.
    size_t q = req.target.find('?');
    json entry = {{"method", req.method},
                  {"path", req.path},
                  {"query", q == std::string::npos ? "" : req.target.substr(q + 1)},
                  {"headers", std::move(headers)},
                  // An oversized body (refused anyway) is kept only as far as the bound.
                  {"body", req.body.substr(0, kLoggedBodyLimit)},
                  {"status", res.status}};
    std::lock_guard lock(mutex);
    requests.push_back(std::move(entry));
    // At the limit, each new entry pushes out the oldest one.
    if (requests.size() > kLogLimit) requests.pop_front();
}

void TestHooks::Interrupt() {
    // Nothing sets stopping back to false, and the wait checks it before sleeping, so later delays
    // end at once too.
    stopping = true;
    wake.notify_all();
}

}  // namespace pwserver
