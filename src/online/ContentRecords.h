#pragma once
// The replies of the service's content that needs no account: the newest version, the
// background's address and the solid-block pictures' addresses. Decoded by the rules of
// WebJson.h. Also how two versions compare.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pw {
class Engine;
}

namespace online {

// Whether the service's content is asked for in this run: always in a window; headless
// (scripts, bots, reports, benchmarks) only when a service was named, so runs that never
// meant to go online stay off the network and out of the log.
bool ContentOnline(pw::Engine& engine);

struct VersionValue {
    int32_t id = 0;
    std::optional<std::string> version;
    static VersionValue Decode(const nlohmann::json& value);
};

struct VersionData {
    bool Status = false;
    std::optional<std::string> message;
    std::optional<VersionValue> data;
    static VersionData Decode(const nlohmann::json& value);
};

struct GetImageBG {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<std::string> data;  // the background picture's address
    static GetImageBG Decode(const nlohmann::json& value);
};

struct ImageProduct {
    std::optional<std::string> image1;  // the product icon
    std::optional<std::string> image2;  // the solid-block piece
    std::optional<std::string> image3;  // the product a collected solid block turns into
    static ImageProduct Decode(const nlohmann::json& value);
};

struct ImageData {
    bool status = false;
    std::optional<std::string> message;
    std::optional<ImageProduct> data;
    static ImageData Decode(const nlohmann::json& value);
};

// A version of three dot-separated whole numbers ("1.2.10"), compared part by part, so 1.3.0
// is newer than 1.2.10. Anything else (two parts, a letter, a sign, a part past 32 bits)
// does not parse.
using Version = std::array<int32_t, 3>;
std::optional<Version> ParseVersion(std::string_view text);
std::string VersionText(const Version& version);

}  // namespace online
