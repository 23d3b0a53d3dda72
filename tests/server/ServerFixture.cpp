/*
 * Runs a real HTTPS server inside the test process, with a new data folder for each test, and
 * talks to it as a client would. SetUp catches the log and starts the server on a thread of its
 * own, and TearDown undoes this in reverse. The request helpers open a new verified connection for
 * each call and reduce the reply to a status and a body, which NewPlayer builds on to make an
 * account and sign it in.
 */
#include "ServerFixture.h"

#include <unistd.h>

namespace pwtest {

void ServerFixture::SetUp() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = (std::filesystem::temp_directory_path() /
               ("pwserver-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name()))
                  .string();
    // Clears what an aborted run with the same process id may have left.
    std::filesystem::remove_all(dataDir);
    pwserver::SetLogSink([this](std::string_view line) {
        // Lines can arrive on the server's threads while a test reads them through LogText, which
        // takes the same lock.
        std::lock_guard lock(logMutex);
        logLines.emplace_back(line);
    });
    StartServer();
}

void ServerFixture::StartServer() {
    pwserver::ServerOptions options;
    // Port 0 asks the system for a free one, and Bind() returns the one it got.
    options.port = 0;
    options.dataDir = dataDir;
    options.testHooks = true;
    options.seed = 7;
    options.latestVersion = "1.3.0";
    options.threads = 48;
    app = std::make_unique<pwserver::ServerApp>(options);
    port = app->Bind();
    // On failure this leaves before the thread exists, which is why TearDown checks whether there
    // is one to join.
    ASSERT_GT(port, 0);
    serving = std::thread([this] { app->Run(); });
    // The listener is bound already; the first request may still race the accept loop's start.
    for (int i = 0; i < 200 && Get("/api/puzzlewick/get_version").status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The data folder stays, so stored accounts can be looked for afterwards. The port may change, so
// addresses built from the old one no longer hold.
void ServerFixture::Restart() {
    app->Stop();
    serving.join();
    app.reset();
    StartServer();
}

void ServerFixture::TearDown() {
    if (app) app->Stop();
    // Run() must have returned before the app it uses is destroyed, hence stop, join, reset.
    if (serving.joinable()) serving.join();
    app.reset();
    // The sink refers to this fixture, so it is removed only after the server has ended but before
    // the fixture goes.
    pwserver::SetLogSink(nullptr);
    std::filesystem::remove_all(dataDir);
}

std::unique_ptr<httplib::SSLClient> ServerFixture::Client() const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
    // The path comes from the running app, so a client can only be made while the server exists.
    client->set_ca_cert_path(app->Tls().caCert.c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(10, 0);
    client->set_read_timeout(30, 0);
    return client;
}

static Answer ToAnswer(const httplib::Result& result) {
    if (!result) return {};
    return {result->status, result->body};
}

Answer ServerFixture::Get(const std::string& pathAndQuery) const { return ToAnswer(Client()->Get(pathAndQuery.c_str())); }

Answer ServerFixture::PostForm(const std::string& path, const httplib::Params& form) const {
    return ToAnswer(Client()->Post(path.c_str(), form));
}

Answer ServerFixture::PostJson(const std::string& path, const json& body) const {
    return ToAnswer(Client()->Post(path.c_str(), body.dump(), "application/json"));
}

ServerFixture::Player ServerFixture::NewPlayer(const std::string& username, const json& counts) {
    json account = counts;
    account["username"] = username;
    account["password"] = kPassword;
    Answer made = PostJson("/__test/account", account);
    EXPECT_EQ(made.status, 200) << made.body;
    // The account comes from a hook, but the token from the ordinary signin, so each new player
    // adds one signin to the request log.
    Answer signin = PostForm("/api/puzzlewick/signin", {{"username", username}, {"password", kPassword}});
    EXPECT_EQ(signin.status, 200);
    json body = signin.Json();
    return {body["data"]["user_id"].get<std::string>(), body["data"]["user_token"].get<std::string>()};
}

std::string ServerFixture::LogText() {
    std::lock_guard lock(logMutex);
    std::string text;
    for (const std::string& line : logLines) text += line;
    return text;
}

}  // namespace pwtest
