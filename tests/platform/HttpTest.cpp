// The game's HTTP client against the real service over HTTPS on loopback.
#include "platform/Http.h"

#include "../server/ServerFixture.h"

#include <chrono>
#include <thread>

namespace {

using pwtest::json;

// Runs pw::Http over HTTPS against a service that the fixture starts on a loopback port. A call
// moves forward while the client is polled: Fetch starts it, Finish polls until it is done or time
// runs out, and the test looks at the reply. Fault tells the service to answer a path with a given
// status, body or delay; one fault serves one request, so tests set it again for each faulty reply
// they need.
pw::HttpRequest At(std::string url, pw::HttpRequest::Kind kind = pw::HttpRequest::Kind::Text) {
    pw::HttpRequest request;
    request.url = std::move(url);
    request.kind = kind;
    return request;
}

class HttpTest : public pwtest::ServerFixture {
protected:
    std::string Base() const { return "https://127.0.0.1:" + std::to_string(port); }
    // Reads through app, so it cannot be used once a test has reset app.
    std::string Ca() const { return app->Tls().caCert; }

    // Drives the client as frames would, up to `seconds` of real time.
    static void Finish(pw::Http& http, const pw::HttpCall& call, double seconds = 20) {
        // The steady clock keeps the limit right even if the system time is changed during the
        // test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!call.Done() && std::chrono::steady_clock::now() < end) http.Poll(0.01);
    }
    pw::HttpReply Fetch(pw::Http& http, pw::HttpRequest request, double seconds = 20) {
        // The handle is kept until the reply has been returned by value, because letting go of a
        // call stops its transfer.
        auto call = http.Start(std::move(request));
        Finish(http, *call, seconds);
        // Finish gives up at its time limit without a word, so a call that never ended is reported
        // here.
        EXPECT_TRUE(call->Done());
        return call->reply();
    }
    // A failed ASSERT_EQ leaves only this helper; the test that called it goes on.
    void Fault(const json& fault) { ASSERT_EQ(PostJson("/__test/fault", fault).status, 200); }
};

TEST_F(HttpTest, GetsAReplyFromTheServiceItTrusts) {
    pw::Http http(Ca());
    pw::HttpReply reply = Fetch(http, At(Base() + "/api/puzzlewick/get_version"));
    EXPECT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(json::parse(reply.body)["data"]["version"], "1.3.0");
    EXPECT_EQ(http.Running(), 0u);
}

TEST_F(HttpTest, PostsAFormAndSendsItsHeaders) {
    // The account has to exist before the sign-in below, or the reply would carry no user_token.
    NewPlayer("form@example.com");
    pw::Http http(Ca());
    pw::HttpRequest request = At(Base() + "/api/puzzlewick/signin");
    request.post = true;
    // The form text is given already percent-encoded: %40 stands for the @ and %20 for a space.
    request.formBody = "username=form%40example.com&password=correct%20horse%201";
    request.headers = {{"Access-Control-Allow-Origin", "*"}};
    pw::HttpReply reply = Fetch(http, request);
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_TRUE(json::parse(reply.body)["data"].contains("user_token"));
    json log = json::parse(Get("/__test/requests").body);
    ASSERT_FALSE(log.empty());
    // The sign-in has to be the last request logged, so no other request may be made between it
    // and reading the log.
    const json& sent = log.back();
    EXPECT_EQ(sent["method"], "POST");
    EXPECT_EQ(sent["headers"]["Access-Control-Allow-Origin"], "*");
}

TEST_F(HttpTest, RefusesAServerItCannotVerify) {
    pw::Http http;  // the system's authorities do not know the service's local CA
    pw::HttpReply reply = Fetch(http, At(Base() + "/api/puzzlewick/get_version"));
    EXPECT_FALSE(reply.ok);
    // Status 0 means that no HTTP answer was received: the connection failed at the certificate
    // check.
    EXPECT_EQ(reply.status, 0);
    EXPECT_FALSE(reply.error.empty());
}

TEST_F(HttpTest, OnlyA2xxStatusIsASuccess) {
    struct Case {
        // The 500 carries a body that looks like a good reply, which shows that the status alone
        // decides. The 302 counts as a failure too.
        int status;
        std::string body;
    } cases[] = {{500, R"({"status":"ok","data":{"version":"9.9.9"}})"}, {404, "{}"}, {401, ""}, {302, "{}"}};
    pw::Http http(Ca());
    for (const Case& c : cases) {
        Fault({{"path", "/api/puzzlewick/get_version"}, {"status", c.status}, {"body", c.body}});
        pw::HttpReply reply = Fetch(http, At(Base() + "/api/puzzlewick/get_version"));
        EXPECT_FALSE(reply.ok) << c.status;
        EXPECT_EQ(reply.error.empty(), false) << c.status;
    }
    // The faults are used up, so the same client gets a normal reply again.
    EXPECT_TRUE(Fetch(http, At(Base() + "/api/puzzlewick/get_version")).ok);
}

TEST_F(HttpTest, AReplyPastTheTimeLimitFails) {
    // The service waits 2.5 s and the client allows 1 s. Ending in under 2 s proves that the
    // client gave up by itself and did not wait for the late reply.
    Fault({{"path", "/api/puzzlewick/get_version"}, {"delay_ms", 2500}});
    pw::HttpLimits limits;
    limits.textSeconds = 1;
    pw::Http http(Ca(), limits);
    const auto start = std::chrono::steady_clock::now();
    pw::HttpReply reply = Fetch(http, At(Base() + "/api/puzzlewick/get_version"));
    EXPECT_FALSE(reply.ok);
    // Leaving out the first letter lets the search match both "Timeout" and "timeout".
    EXPECT_NE(reply.error.find("imeout"), std::string::npos) << reply.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(HttpTest, AReplyOverItsBoundFailsWithoutItsBody) {
    // 5000 bytes lies between the two bounds set below, 4096 for text and 8192 for a picture, so
    // the same body must fail as one kind and pass as the other.
    const std::string big(5000, 'x');
    pw::HttpLimits limits;
    limits.textBytes = 4096;
    limits.pictureBytes = 8192;
    pw::Http http(Ca(), limits);
    Fault({{"path", "/api/puzzlewick/get_version"}, {"status", 200}, {"body", big}});
    pw::HttpReply text = Fetch(http, At(Base() + "/api/puzzlewick/get_version"));
    EXPECT_FALSE(text.ok);
    EXPECT_TRUE(text.body.empty());
    EXPECT_NE(text.error.find("larger than 4096"), std::string::npos) << text.error;
    // A picture has the larger bound.
    Fault({{"path", "/api/puzzlewick/get_version"}, {"status", 200}, {"body", big}});
    pw::HttpReply picture =
        Fetch(http, At(Base() + "/api/puzzlewick/get_version", pw::HttpRequest::Kind::Picture));
    EXPECT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.body.size(), big.size());
}

TEST_F(HttpTest, ARefusedConnectionAndAnUnusableAddressFail) {
    // The client is made first because Ca() needs app, which is reset a few lines down.
    pw::Http http(Ca());
    const std::string closed = "https://127.0.0.1:" + std::to_string(port);
    app->Stop();
    // The serving thread is joined before app is reset, so the service is not destroyed while that
    // thread still runs it.
    serving.join();
    app.reset();
    pw::HttpReply refused = Fetch(http, At(closed + "/api/puzzlewick/get_version"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.status, 0);
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "", "javascript:alert(1)"}) {
        // No Finish here: an address that cannot be used has to be refused inside Start, so the
        // call is done before any poll.
        auto call = http.Start(At(url));
        EXPECT_TRUE(call->Done()) << url;
        EXPECT_FALSE(call->reply().ok) << url;
    }
}

TEST_F(HttpTest, ACallReleasedWhileWaitingStopsItsTransfer) {
    Fault({{"path", "/api/puzzlewick/get_version"}, {"delay_ms", 800}});
    pw::Http http(Ca());
    auto call = http.Start(At(Base() + "/api/puzzlewick/get_version"));
    // Five short polls get the request under way long before the 800 ms reply is due, so the call
    // is still running when it is released.
    for (int i = 0; i < 5; ++i) http.Poll(0.01);
    EXPECT_EQ(http.Running(), 1u);
    call.reset();
    // Checked without another poll: releasing the handle must stop the transfer at once.
    EXPECT_EQ(http.Running(), 0u);
    // Sleeps past the delay of 800 ms, so that the poll below runs at a time when the reply would
    // have come.
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    http.Poll(0.01);
    // The client goes on serving new calls.
    EXPECT_TRUE(Fetch(http, At(Base() + "/api/puzzlewick/get_version")).ok);
}

TEST_F(HttpTest, ACallMayOutliveItsClient) {
    Fault({{"path", "/api/puzzlewick/get_version"}, {"delay_ms", 500}});
    // Held by pointer so that the client can be destroyed while the call is still waiting.
    auto http = std::make_unique<pw::Http>(Ca());
    auto call = http->Start(At(Base() + "/api/puzzlewick/get_version"));
    http->Poll(0.01);
    http.reset();
    // Destroying the client has to finish its open calls as failed, or a caller waiting on Done()
    // would wait for ever.
    EXPECT_TRUE(call->Done());
    EXPECT_FALSE(call->reply().ok);
}

}  // namespace
