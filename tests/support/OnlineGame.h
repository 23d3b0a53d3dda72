#pragma once
// A game run through the script runner against a real puzzlewick-server in the test's own
// process (HTTPS on loopback, trusted through the CA it wrote), with the real SQLite settings
// in a data folder of the test's own and the keyring support/with-keyring.sh starts.

#include "app/ScriptRunner.h"

#include "../server/ServerFixture.h"
#include "online/WebApi.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pwtest {

class OnlineGame : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        gameDir = dataDir + "-game";
        std::filesystem::remove_all(gameDir);
        OpenGame();
    }
    void TearDown() override {
        runner.reset();
        std::filesystem::remove_all(gameDir);
        if (app) ServerFixture::TearDown();
    }
    // A new run of the game on the same data folder.
    void OpenGame() {
        runner.reset();
        GameOptions options;
        options.engine.dataDir = gameDir;
        options.serverAddress = "https://127.0.0.1:" + std::to_string(port);
        options.caFile = app->Tls().caCert;
        runner = std::make_unique<ScriptRunner>(out, err, options);
    }
    // Runs the script, then frames until the network has been quiet for a few frames: the
    // service hashes passwords in real time, and a reply can start the next request a frame
    // later (the heart count after the sign-in).
    void Run(const std::string& script) {
        std::istringstream in(script);
        ASSERT_EQ(runner->Run(in, "test"), 0) << err.str();
        Quiet();
    }
    void Quiet() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pw::Engine& e = engine();
        for (int quiet = 0; quiet < 10 && std::chrono::steady_clock::now() < end;) {
            quiet = e.http().Running() > 0 ? 0 : quiet + 1;
            e.RunFrame();
        }
    }
    // Opens the start screen's account panel and signs in from its form.
    void SignIn(const std::string& name = "ann@example.com", const std::string& pass = kPassword) {
        Run("scene main\npress Canvas/Login\nwait 0.6\ntype Canvas/AllGroup/LoginGroup/Username " + name +
            "\ntype Canvas/AllGroup/LoginGroup/Password " + pass + "\npress Canvas/AllGroup/LoginGroup/Send\n");
        Run("wait 1.2\n");  // Play grows in after the panel leaves
    }
    pw::Engine& engine() { return runner->app()->engine(); }
    json Dump() { return runner->Dump(); }
    json Online() { return runner->Dump()["online"]; }
    // Requests the service received on `path`, oldest first.
    std::vector<json> Requests(const std::string& path) {
        std::vector<json> found;
        for (const json& r : json::parse(Get("/__test/requests").body))
            if (r["path"] == path) found.push_back(r);
        return found;
    }
    // Every file of the game's data folder (the settings, their journal, the log), flushed.
    std::string DataBytes() {
        engine().settings().Save();
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(gameDir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    void Fault(const json& fault) { ASSERT_EQ(PostJson("/__test/fault", fault).status, 200) << fault; }

    std::string gameDir;
    std::ostringstream out, err;
    std::unique_ptr<ScriptRunner> runner;
};

}  // namespace pwtest
