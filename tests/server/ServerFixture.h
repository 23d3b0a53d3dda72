#pragma once
// A real puzzlewick-server in the test's own process: a fresh data folder, a free port on
// loopback, test hooks on, and HTTPS clients that trust only the CA the server wrote.

#include "server/Log.h"
#include "server/ServerApp.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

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
