#pragma once
// A real puzzlewick-server in the test's own process: a fresh data folder, a free port on
// loopback, test hooks on, and HTTPS clients that trust only the CA the server wrote.

#include "server/Log.h"
#include "server/ServerApp.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pwtest {

using nlohmann::json;

struct Answer {
    int status = 0;  // 0: no answer at all
    std::string body;
    json Json() const { return json::parse(body, nullptr, false); }
};

inline int Available(const Answer& answer) { return answer.Json()["data"]["available"].get<int>(); }

// Standard base64, as the fault hook's "body_base64" takes bytes that are not text.
inline std::string Base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<httplib::SSLClient> Client() const;
    Answer Get(const std::string& pathAndQuery) const;
    Answer PostForm(const std::string& path, const httplib::Params& form) const;
    Answer PostJson(const std::string& path, const json& body) const;

    // Creates an account through the hooks and signs it in; returns id and token.
    struct Player {
        std::string id, token;
        std::string Query() const { return "?user_id=" + id + "&user_token=" + token; }
    };
    Player NewPlayer(const std::string& username, const json& counts = json::object());
    std::string LogText();
    // Stops the server and starts a new one on the same data folder.
    void Restart();
    void StartServer();

    std::string dataDir;
    int port = 0;
    std::unique_ptr<pwserver::ServerApp> app;
    std::thread serving;
    std::mutex logMutex;
    std::vector<std::string> logLines;
    static constexpr const char* kPassword = "correct horse 1";
};

}  // namespace pwtest
