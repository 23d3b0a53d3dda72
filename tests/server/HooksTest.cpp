// The test hooks, the bounds on what a request may carry, and many clients at once.

#include "ServerFixture.h"

#include <atomic>
#include <chrono>

namespace pwtest {
namespace {

using Hooks = ServerFixture;

TEST_F(Hooks, AFaultAnswersInPlaceOfTheEndpointForItsCountAndChangesNothing) {
    // Three hearts are stocked so that the later counts can tell an intercepted request from one
    // that ran.
    Player p = NewPlayer("ann@example.org", {{"hearts", 3}});
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/api/puzzlewick/use_heart"},
                                         {"status", 500},
                                         {"body", R"({"data":{"available":-7}})"},
                                         {"times", 2}})
                  .status,
              200);
    // The loop uses up the fault's two answers. The body's -7 is a stock the tests see nowhere
    // else, so it can only have come from the fault.
    for (int i = 0; i < 2; ++i) {
        Answer faulty = Get("/api/puzzlewick/use_heart" + p.Query());
        EXPECT_EQ(faulty.status, 500);
        EXPECT_EQ(faulty.body, R"({"data":{"available":-7}})");
    }
    // Read before the next real call: still 3, so neither faulted request spent a heart. The third
    // request then reaches the endpoint and leaves 3 - 1 = 2.
    EXPECT_EQ(Get("/__test/counts?user_id=" + p.id).Json()["hearts"], 3);
    EXPECT_EQ(Available(Get("/api/puzzlewick/use_heart" + p.Query())), 2);
}

TEST_F(Hooks, AFaultCanDelayAndOverrideOnlyTheBody) {
    // With no status given, the endpoint's own 200 must come through, while an empty body still
    // counts as an override. With no times given, the fault serves one request, which is why the
    // last line gets the real version again.
    PostJson("/__test/fault", {{"path", "/api/puzzlewick/get_version"}, {"delay_ms", 300}, {"body", ""}});
    // The steady clock cannot be set back, so an adjustment of the system time cannot distort the
    // measured wait.
    auto start = std::chrono::steady_clock::now();
    Answer slow = Get("/api/puzzlewick/get_version");
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(slow.status, 200);
    EXPECT_EQ(slow.body, "");
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(Get("/api/puzzlewick/get_version").Json()["data"]["version"], "1.3.0");
}

TEST_F(Hooks, AFaultedFormPostKeepsTheConnectionUsableAndCanCarryAnOversizedReply) {
    NewPlayer("ann@example.org");
    // Spaces before a value are legal JSON, so the reply is 2 MiB long and still parses as an
    // object holding 1.
    const std::string huge(2 * 1024 * 1024, ' ');
    PostJson("/__test/fault", {{"path", "/api/puzzlewick/signin"}, {"body", "{\"data\":" + huge + "1}"}});
    auto client = Client();
    client->set_keep_alive(true);
    httplib::Params form{{"username", "ann@example.org"}, {"password", kPassword}};
    auto faulted = client->Post("/api/puzzlewick/signin", form);
    ASSERT_TRUE(faulted);
    // The ten extra bytes are the eight of {"data": and the two of 1} around the padding, 2097162
    // in all.
    EXPECT_EQ(faulted->body.size(), huge.size() + 10);
    // If the server answered the faulted post without reading its form, those bytes would be taken
    // for the start of this request.
    auto after = client->Post("/api/puzzlewick/signin", form);  // the same connection
    ASSERT_TRUE(after);
    EXPECT_TRUE(json::parse(after->body)["data"].is_object());
    // NewPlayer signs in as well, so the log holds an earlier signin. Counting from the end picks
    // the two posts made here.
    json log = Get("/__test/requests").Json();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2]["body"], log[log.size() - 1]["body"]);  // the faulted body was read too
}

TEST_F(Hooks, AFaultCanAnswerWithPictureBytes) {
    // "\x89PNG\r\n\x1a\n" and a zero byte, which no JSON text carries as they are.
    ASSERT_EQ(PostJson("/__test/fault", {{"path", "/static/background.png"},
                                         {"body_base64", "iVBORw0KGgoA"},
                                         {"content_type", "image/png"}})
                  .status,
              200);
    // Get() keeps only the status and body, so the client is used directly to see the Content-Type
    // header.
    auto picture = Client()->Get("/static/background.png");
    ASSERT_TRUE(picture);
    // The length is given because the string would otherwise end at the zero byte and hold 8
    // bytes, not 9.
    EXPECT_EQ(picture->body, std::string("\x89PNG\r\n\x1a\n\0", 9));
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(PostJson("/__test/fault", {{"path", "/x"}, {"body_base64", "not base64!"}}).status, 400);
    // A line break inside a header value would end that header and turn the rest into another one,
    // so the hook refuses it when the fault is set.
    EXPECT_EQ(PostJson("/__test/fault", {{"path", "/x"}, {"content_type", "a\r\nSet-Cookie: x"}}).status, 400);
}

TEST_F(Hooks, AResetCutsAPendingDelayShortAndClearsEverything) {
    Player p = NewPlayer("ann@example.org");
    // The minute's delay is longer than the client's 30 second read timeout, so without the reset
    // the waiting thread would end too late for the 10 second bound below.
    PostJson("/__test/fault", {{"path", "/api/puzzlewick/images"}, {"delay_ms", 60000}, {"status", 503}});
    PostJson("/__test/clock", {{"advance", 3600}});
    std::thread waiting([&] { Get("/api/puzzlewick/images"); });
    // Gives the request time to arrive and begin its delay. A reset that came first would remove
    // the fault and leave no pending delay to cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PostJson("/__test/reset", json::object()).status, 200);
    // The join belongs to the measured time: the reset must free the waiting request, not merely
    // answer quickly itself.
    waiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // The account went with the reset, so a token handed out before it is no longer accepted.
    EXPECT_EQ(Get("/api/puzzlewick/check_heart" + p.Query()).status, 401);
    EXPECT_EQ(Get("/api/puzzlewick/images").status, 200);
    // The log may hold the requests made since the reset, so it need not be empty. The only signin
    // so far was NewPlayer's, before the reset, which makes that path the telltale.
    for (const json& entry : Get("/__test/requests").Json())  // nothing from before the reset
        EXPECT_NE(entry["path"], "/api/puzzlewick/signin");
    EXPECT_EQ(NewPlayer("ann@example.org").id, "1");
}

TEST_F(Hooks, TheRequestLogKeepsArrivalOrderWithQueryHeadersAndBody) {
    PostJson("/__test/account", {{"username", "ann@example.org"}, {"password", kPassword}});
    // The reset empties the log, so the indexes below are exact. It also drops the account, which
    // is why the account is made again.
    PostJson("/__test/reset", json::object());
    PostJson("/__test/account", {{"username", "ann@example.org"}, {"password", kPassword}});
    // Written out already encoded, so the log can be compared with the very bytes sent: %40 must
    // not come back as @.
    const std::string form = "username=ann%40example.org&password=correct%20horse%201";
    json profile = json::parse(Client()->Post("/api/puzzlewick/signin", form, "application/x-www-form-urlencoded")->body);
    Player p{profile["data"]["user_id"], profile["data"]["user_token"]};
    Get("/api/puzzlewick/check_heart" + p.Query());
    Get("/api/puzzlewick/get_user_ranking");
    json log = Get("/__test/requests").Json();
    // One signin, one heart check and one ranking make three. Calls to the hooks themselves leave
    // no entry.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["path"], "/api/puzzlewick/signin");
    EXPECT_EQ(log[0]["method"], "POST");
    EXPECT_EQ(log[0]["body"], form);
    // Query() begins with the question mark, which the log leaves out.
    EXPECT_EQ(log[1]["query"], p.Query().substr(1));
    EXPECT_EQ(log[1]["status"], 200);
    EXPECT_TRUE(log[1]["headers"].contains("Host"));
    EXPECT_EQ(log[2]["path"], "/api/puzzlewick/get_user_ranking");
}

TEST_F(Hooks, HooksRefuseMalformedInput) {
    struct Case {
        const char* path;
        std::string body;
        int status;
    };
    // The bodies are raw text because the first is not JSON and could not come from PostJson. The
    // 404 is for a well-formed request that names an unknown user.
    const Case cases[] = {
        {"/__test/account", "not json", 400},
        {"/__test/account", R"({"username":"x@example.org"})", 400},
        {"/__test/account", R"({"username":"x@example.org","password":"p","hearts":-1})", 400},
        {"/__test/account", R"({"username":"x@example.org","password":"p","hearts":1.5})", 400},
        {"/__test/counts", R"({"user_id":"99","hearts":1})", 404},
        {"/__test/clock", R"({"advance":-5})", 400},
        {"/__test/fault", R"({"path":"no-slash"})", 400},
        {"/__test/fault", R"({"path":"/x","status":99})", 400},
        {"/__test/next", R"({"ad":"picture"})", 400},
    };
    for (const Case& c : cases) {
        // A post that gets no reply becomes a default Answer, so the loop does not dereference an
        // empty result.
        Answer answer = [&] {
            auto result = Client()->Post(c.path, c.body, "application/json");
            return result ? Answer{result->status, result->body} : Answer{};
        }();
        EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body;
    }
    EXPECT_EQ(Get("/__test/otp?username=nobody@example.org").status, 404);
}

TEST_F(Hooks, ABodyOverTheBoundIsRefusedAndTheServerGoesOn) {
    // One byte over the bound even before the nine bytes of the field name, so the whole body is
    // kMaxBody + 10 bytes.
    std::string big(pwserver::ServerApp::kMaxBody + 1, 'a');
    auto result = Client()->Post("/api/puzzlewick/signin", "username=" + big, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
    auto longQuery = Client()->Get(("/api/puzzlewick/check_heart?user_id=1&user_token=" + std::string(9000, 'A')).c_str());
    // A dropped connection, 414 and 400 all count as a refusal of the 9000 character token.
    EXPECT_TRUE(!longQuery || longQuery->status == 414 || longQuery->status == 400);
    EXPECT_EQ(Get("/api/puzzlewick/get_version").status, 200);
}

TEST_F(Hooks, ManyClientsAtOnceLoseNoRequestAndApplyNoneTwice) {
    // 24 clients sending 20 requests each make 480, half of them spending hearts and half saving
    // scores.
    constexpr int kClients = 24, kEach = 20;
    std::vector<Player> players;
    // Six clients share each player and spend 10 hearts each, 60 in all. A stock of 1000 therefore
    // cannot run out, and no 409 is expected.
    for (int i = 0; i < 4; ++i)
        players.push_back(NewPlayer("p" + std::to_string(i) + "@example.org", {{"hearts", 1000}, {"boxes", 0}}));
    // Atomic because all the client threads count into them.
    std::atomic<int> ok{0}, failed{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            auto client = Client();  // one keep-alive connection per client
            client->set_keep_alive(true);
            const Player& p = players[c % players.size()];
            for (int i = 0; i < kEach; ++i) {
                // Odd turns spend a heart and even ones save a score. With i below 20, c * 100 + i
                // differs for every save: client 3 on turn 4 sends 304.
                std::string path = i % 2 ? "/api/puzzlewick/use_heart" + p.Query()
                                         : "/api/puzzlewick/save_user_score" + p.Query() + "&score=" +
                                               std::to_string(c * 100 + i);
                auto result = client->Get(path.c_str());
                (result && result->status == 200 ? ok : failed)++;
            }
        });
    // The threads refer to this test's locals, so they must end before the totals are read and
    // before the locals go.
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(ok, kClients * kEach);
    EXPECT_EQ(failed, 0);
    int64_t hearts = 0;
    for (const Player& p : players) hearts += Get("/__test/counts?user_id=" + p.id).Json()["hearts"].get<int64_t>();
    // 4000 - 240 = 3760. A lost spend would leave more, one applied twice less.
    EXPECT_EQ(hearts, 4 * 1000 - kClients * kEach / 2);
    // Player 1 saved only 60 of these scores, so the expected 240 shows that this figure covers
    // all the players.
    EXPECT_EQ(Get("/__test/counts?user_id=1").Json()["scores"], kClients * kEach / 2);
    // 1 for the version request that found the server ready in StartServer, 4 for the signins in
    // NewPlayer and 480 from the clients: 485.
    EXPECT_EQ(Get("/__test/requests").Json().size(), size_t(1 + 4 + kClients * kEach));
}

}  // namespace
}  // namespace pwtest
