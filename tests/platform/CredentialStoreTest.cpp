// The credential store on a real keyring (a session bus and keyring of the test's own, see
// support/with-keyring.sh), and without one.
#include "platform/CredentialStore.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks where a secret ends up: in the keyring under the store's data folder, or in memory when
// no keyring answers or no folder is given. The first test writes with one store and reads with
// new ones for the same folder and for another, and is skipped without a session bus. The second
// test points the whole process at a dead bus address, so a keyring test that ran after it in the
// same process would find no keyring.
TEST(CredentialStoreKeyring, KeepsSecretsInTheKeyringPerDataFolder) {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "runs under support/with-keyring.sh";
    {
        pw::CredentialStore store("/tmp/pw-credentials-a");
        store.Set("password", "s3cret pass");
        store.Set("datauser", R"({"data":{"user_token":"tok"}})");
        // Stops the test if the store fell back to memory, because the stores built further down
        // could not find the values then.
        ASSERT_TRUE(store.usesKeyring());
        EXPECT_EQ(store.Get("password"), "s3cret pass");
    }
    // A later run finds them; another data folder does not.
    pw::CredentialStore again("/tmp/pw-credentials-a");
    EXPECT_EQ(again.Get("password"), "s3cret pass");
    EXPECT_EQ(again.Get("datauser"), R"({"data":{"user_token":"tok"}})");
    pw::CredentialStore other("/tmp/pw-credentials-b");
    EXPECT_FALSE(other.Has("password"));

    again.Set("password", "changed");
    // A new store does the reading, so the changed value must have reached the keyring and not
    // just the object that set it.
    EXPECT_EQ(pw::CredentialStore("/tmp/pw-credentials-a").Get("password"), "changed");
    again.Delete("password");
    again.Delete("datauser");
    // Deleting a key that was never set has to pass quietly.
    again.Delete("never-set");
    pw::CredentialStore after("/tmp/pw-credentials-a");
    EXPECT_FALSE(after.Has("password"));
    EXPECT_FALSE(after.Has("datauser"));
    // Shows that the two absent values were really deleted: a store that had fallen back to memory
    // would be empty as well.
    EXPECT_TRUE(after.usesKeyring());
}

TEST(CredentialStoreNoKeyring, KeepsSecretsInMemoryAndSaysSo) {
    // A bus address where nothing listens: the keyring cannot answer.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pw-no-bus", 1);
    unsetenv("DISPLAY");
    pw::CredentialStore store("/tmp/pw-credentials-none");
    store.Set("password", "only in memory");
    EXPECT_FALSE(store.usesKeyring());
    EXPECT_EQ(store.Get("password"), "only in memory");
    EXPECT_NE(pw::Log::Recent().find("kept in memory for this run only"), std::string::npos);
    // The secret must not show up in the warning. The warning's own words, "for this run only", do
    // not contain the secret's text, so the search cannot match them by mistake.
    EXPECT_EQ(pw::Log::Recent().find("only in memory"), std::string::npos);
    store.Delete("password");
    EXPECT_FALSE(store.Has("password"));
    EXPECT_FALSE(pw::CredentialStore("/tmp/pw-credentials-none").Has("password"));
}

TEST(CredentialStoreNoKeyring, WithoutAFolderNeverTalksToAKeyring) {
    const std::string before = pw::Log::Recent();
    pw::CredentialStore store;
    store.Set("password", "x");
    EXPECT_FALSE(store.usesKeyring());
    EXPECT_EQ(store.Get("password"), "x");
    // An unchanged log means that no warning was written: without a folder, memory is the expected
    // place and not a fallback.
    EXPECT_EQ(pw::Log::Recent(), before);
}

}  // namespace
