#pragma once
// Where the game's web service is and which authority vouches for it. The command line wins
// (--server, --ca-file), then the stored settings ("ServerAddress", "ServerCaFile"), then the
// local service scripts/run.sh starts, trusted through the CA file that service wrote.

#include <string>

namespace pw {

class StoredSettings;

struct ServiceConfig {
    std::string address;  // scheme and host, no trailing slash
    std::string caFile;   // empty: the system's authorities

    static constexpr const char* kDefaultAddress = "https://127.0.0.1:8443";
    static ServiceConfig Resolve(const std::string& addressOption, const std::string& caFileOption,
                                 const StoredSettings& settings);
    // An absolute http(s) address of a host, without a trailing slash; empty when unusable.
    static std::string CleanAddress(const std::string& text);
    // $PUZZLEWICK_SERVER_DIR, else $XDG_DATA_HOME (or ~/.local/share) /puzzlewick-server, + /tls/ca.pem.
    static std::string LocalServiceCaFile();
};

}  // namespace pw
