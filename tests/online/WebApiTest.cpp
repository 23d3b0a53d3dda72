// How requests are written and logged, and where the account keys live.
#include "online/WebApi.h"

#include "platform/Engine.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Checks how request text is percent-encoded, how bodies are masked before they are logged, and
// that an account's token and password stay out of the files a run leaves behind. The first two
// tests hand literal text to free functions. The other two put an AccountStore on an engine, write
// an account through the store and read it back through the store, the settings and the files in
// the folder.
TEST(WebApiTest, QueryAndFormValuesArePercentEncoded) {
    EXPECT_EQ(online::PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(online::PercentEncode("a b&c=d?e/f+g%"), "a%20b%26c%3Dd%3Fe%2Ff%2Bg%25");
    // Encoding goes byte by byte: the two UTF-8 bytes of the accented letter become %C3%A9 and the
    // newline becomes %0A.
    EXPECT_EQ(online::PercentEncode("\xc3\xa9\n"), "%C3%A9%0A");
    online::userdata account;
    account.user_id = "12";
    account.user_token = "Ab-_9xYz";  // URL-safe, as the service makes them
    EXPECT_EQ(online::AccountQuery(account), "?user_id=12&user_token=Ab-_9xYz");
    // The & and = inside the id come out as %26 and %3D, so a value cannot add a parameter of its
    // own; the only score in the query is the 40 passed as an extra.
    account.user_id = "12&score=99999";
    EXPECT_EQ(online::AccountQuery(account, {{"score", "40"}}), "?user_id=12%26score%3D99999&user_token=Ab-_9xYz&score=40");
    EXPECT_EQ(online::FormBody({{"username", "me@example.com"}, {"password", "p&ss word"}}),
              "username=me%40example.com&password=p%26ss%20word");
}

TEST(WebApiTest, LoggedBodiesHaveTheirSecretsMasked) {
    // One text holds JSON and a form tail, so both styles are masked in a single pass. "Password"
    // with a capital shows that the key's case does not matter, while user_id and x have to stay
    // readable.
    const std::string masked = online::MaskSecrets(
        R"({"data":{"user_id":"3","user_token":"SECRET-token_1","name":"x"},"Password":"hunter2"} user_token=abc&x=1)");
    EXPECT_EQ(masked.find("SECRET"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("hunter2"), std::string::npos) << masked;
    EXPECT_EQ(masked.find("abc"), std::string::npos) << masked;
    EXPECT_NE(masked.find(R"("user_id":"3")"), std::string::npos) << masked;
    EXPECT_NE(masked.find("x=1"), std::string::npos) << masked;
}

TEST(WebApiTest, TheAccountKeysLiveAndGoTogetherAndNoSecretReachesTheSettingsFile) {
    // The process id keeps test runs at the same time apart, and the removal below clears what an
    // earlier process with the same id may have left.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-online-keys-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string token = "TOKEN-never-in-the-file", password = "PASSWORD-never-in-the-file";
    {
        // The engine lives in an inner block so that it is gone before its folder is deleted at
        // the end.
        pw::Engine engine(pw::EngineOptions{true, dir.string(), "", 1, false});
        online::AccountStore store(engine);
        EXPECT_FALSE(store.SignedIn());
        store.StoreCredentials("me@example.com", password);
        store.SetDatauser(R"({"data":{"user_id":"5","user_token":")" + token + R"("}})");
        engine.settings().SetInt(online::Keys::ScoreDubble, 2);
        EXPECT_TRUE(store.SignedIn());
        // Login reads "0" although SignedIn() is true, so that value must not be taken as a sign
        // of being signed out.
        EXPECT_EQ(engine.settings().GetString(online::Keys::Login), "0");
        EXPECT_EQ(store.Username(), "me@example.com");
        EXPECT_EQ(store.Password(), password);
        // An assertion rather than an expectation, because the next line dereferences the account.
        ASSERT_TRUE(store.Account());
        EXPECT_EQ(store.Account()->user_token, token);
        // Saving comes before the scan; otherwise the search could pass merely because the
        // settings had not been written yet.
        engine.settings().Save();
        EXPECT_TRUE(engine.credentials().usesKeyring());

        // The settings file, its journal and the log never hold a secret.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(bytes.find(token), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
        }

        store.RemoveAccountKeys();
        // ScoreDubble was set straight in the settings, not through the store, and still has to go
        // with the account.
        for (const char* key : {online::Keys::Login, online::Keys::Username, online::Keys::ScoreDubble,
                                online::Keys::Password, online::Keys::Datauser})
            EXPECT_FALSE(engine.settings().HasKey(key)) << key;
        EXPECT_FALSE(store.Password());
        EXPECT_FALSE(store.HasDatauser());
        EXPECT_FALSE(store.Account());
    }
    std::filesystem::remove_all(dir);
}

TEST(WebApiTest, AStoredAccountThatDoesNotDecodeIsNoAccount) {
    pw::Engine engine(pw::EngineOptions{});
    online::AccountStore store(engine);
    EXPECT_FALSE(store.Account());
    // This is valid JSON, but its data is text where a record belongs. Account() answers with an
    // empty result here, as it does for text that is not JSON.
    store.SetDatauser(R"({"data":"wrong password"})");
    EXPECT_FALSE(store.Account());
    store.SetDatauser("not json");
    EXPECT_FALSE(store.Account());
}

}  // namespace
