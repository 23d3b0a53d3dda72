/*
 * Turns the options and stored settings into one usable address and CA file. Resolve settles the
 * address first, through CleanAddress, because the fallback to the file named by
 * LocalServiceCaFile depends on the result. No state is kept between calls.
 */
#include "platform/ServiceConfig.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"
#include "platform/StoredSettings.h"

namespace pw {

std::string ServiceConfig::CleanAddress(const std::string& text) {
    std::string url = text;
    while (!url.empty() && url.back() == '/') url.pop_back();
    size_t hostStart = 0;
    if (url.rfind("https://", 0) == 0) hostStart = 8;
    else if (url.rfind("http://", 0) == 0) hostStart = 7;
    else return {};
    if (url.size() <= hostStart) return {};
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // No spaces, controls, queries or fragments: paths are appended to this as they are.
        if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '\\') return {};
    }
    return url;
}

std::string ServiceConfig::LocalServiceCaFile() {
    std::string dir;
    if (const char* env = std::getenv("PUZZLEWICK_SERVER_DIR"); env && *env) {
        // A relative XDG_DATA_HOME is passed over and HOME is tried next.
        dir = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        dir = std::string(xdg) + "/puzzlewick-server";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::string(home) + "/.local/share/puzzlewick-server";
    } else {
        return {};
    }
    return dir + "/tls/ca.pem";
}

ServiceConfig ServiceConfig::Resolve(const std::string& addressOption, const std::string& caFileOption,
                                     const StoredSettings& settings) {
    ServiceConfig config;
    std::string wanted = !addressOption.empty() ? addressOption : settings.GetString("ServerAddress");
    // A refused option does not fall back to the stored address: it comes back empty and ends at
    // the default below.
    config.address = CleanAddress(wanted);
    if (!wanted.empty() && config.address.empty())
        Log::Warning("the service address \"" + Log::Redact(wanted) + "\" is not an http(s) address; using " +
                     kDefaultAddress);
    if (config.address.empty()) config.address = kDefaultAddress;
    config.caFile = !caFileOption.empty() ? caFileOption : settings.GetString("ServerCaFile");
    // Compared after cleaning, so the default address typed with a trailing slash still gets the
    // local authority.
    if (config.caFile.empty() && config.address == kDefaultAddress) {
        // The local service writes its own authority the first time it starts; before that the
        // file is missing and the game trusts the system's authorities, which refuse it.
        std::error_code error;
        // With the error_code overload a failed lookup counts as a missing file instead of
        // throwing.
        if (std::string local = LocalServiceCaFile(); !local.empty() && std::filesystem::exists(local, error))
            config.caFile = local;
    }
    return config;
}

}  // namespace pw
