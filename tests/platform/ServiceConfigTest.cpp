// Where the game finds its web service: the command line, else the stored settings, else the
// local service with the authority it wrote.
#include "platform/ServiceConfig.h"

#include "platform/StoredSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(ServiceConfigTest, OnlyAnAbsoluteWebAddressOfAHostIsUsable) {
    struct Case {
        const char* text;
        const char* clean;
    } cases[] = {
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://games.example.com/", "https://games.example.com"},
        {"http://localhost:8080//", "http://localhost:8080"},
        {"https://example.com/base", "https://example.com/base"},
        {"ftp://example.com", ""},
        {"https://", ""},
        {"example.com", ""},
        {"https://example.com/?a=1", ""},
        {"https://example.com/#x", ""},
        {"https://exa mple.com", ""},
        {"https://example.com\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pw::ServiceConfig::CleanAddress(c.text), c.clean) << c.text;
}

TEST(ServiceConfigTest, TheCommandLineWinsThenTheStoredSettingsThenTheLocalService) {
    // The process id in the name keeps test processes that run side by side from sharing this
    // folder, which the last line deletes.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-service-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "tls");
    std::ofstream(dir / "tls" / "ca.pem") << "-----BEGIN CERTIFICATE-----\n";
    // The environment belongs to the whole process, so the variable is unset again at the end for
    // the tests that follow.
    setenv("PUZZLEWICK_SERVER_DIR", dir.c_str(), 1);
    pw::StoredSettings settings;

    pw::ServiceConfig local = pw::ServiceConfig::Resolve({}, {}, settings);
    EXPECT_EQ(local.address, pw::ServiceConfig::kDefaultAddress);
    EXPECT_EQ(local.caFile, (dir / "tls" / "ca.pem").string());

    settings.SetString("ServerAddress", "https://stored.example.com");
    settings.SetString("ServerCaFile", "/etc/stored-ca.pem");
    pw::ServiceConfig stored = pw::ServiceConfig::Resolve({}, {}, settings);
    EXPECT_EQ(stored.address, "https://stored.example.com");
    EXPECT_EQ(stored.caFile, "/etc/stored-ca.pem");

    // Both stored keys are still set here, so only the options' precedence can give these results.
    pw::ServiceConfig chosen = pw::ServiceConfig::Resolve("https://option.example.com/", "/tmp/option.pem", settings);
    EXPECT_EQ(chosen.address, "https://option.example.com");
    EXPECT_EQ(chosen.caFile, "/tmp/option.pem");

    // Another service never gets the local service's authority by default.
    settings.DeleteKey("ServerCaFile");
    // The stored address is still in force and only its authority was deleted, so tls/ca.pem must
    // not step in.
    EXPECT_EQ(pw::ServiceConfig::Resolve({}, {}, settings).caFile, "");
    // An unusable stored address falls back to the local service.
    settings.SetString("ServerAddress", "javascript:alert(1)");
    EXPECT_EQ(pw::ServiceConfig::Resolve({}, {}, settings).address, pw::ServiceConfig::kDefaultAddress);

    unsetenv("PUZZLEWICK_SERVER_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace
