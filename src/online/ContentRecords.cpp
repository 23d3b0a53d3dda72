/*
 * Turns the service's JSON replies into records and handles version numbers. Each Decode starts
 * from a default record and passes its fields to the shared readers, with nested records filled
 * through ReadRecord.
 */
#include "online/ContentRecords.h"

#include <charconv>

#include "online/WebJson.h"
#include "platform/Engine.h"

namespace online {

VersionValue VersionValue::Decode(const nlohmann::json& v) {
    VersionValue r;
    ReadInt(v, "id", r.id);
    ReadText(v, "version", r.version);
    return r;
}

VersionData VersionData::Decode(const nlohmann::json& v) {
    VersionData r;
    ReadFlag(v, "Status", r.Status);
    ReadText(v, "message", r.message);
    ReadRecord(v, "data", r.data);
    return r;
}

GetImageBG GetImageBG::Decode(const nlohmann::json& v) {
    GetImageBG r;
    ReadText(v, "status", r.status);
    ReadText(v, "message", r.message);
    ReadText(v, "data", r.data);
    return r;
}

ImageProduct ImageProduct::Decode(const nlohmann::json& v) {
    ImageProduct r;
    ReadText(v, "image1", r.image1);
    ReadText(v, "image2", r.image2);
    ReadText(v, "image3", r.image3);
    return r;
}

ImageData ImageData::Decode(const nlohmann::json& v) {
    ImageData r;
    ReadFlag(v, "status", r.status);
    ReadText(v, "message", r.message);
    ReadRecord(v, "data", r.data);
    return r;
}

// Only a headless run without a named service stays offline.
bool ContentOnline(pw::Engine& engine) { return !engine.headless() || engine.serviceNamed(); }

std::optional<Version> ParseVersion(std::string_view text) {
    Version out{};
    for (size_t part = 0; part < 3; ++part) {
        const size_t dot = text.find('.');
        const std::string_view digits = part < 2 ? text.substr(0, dot) : text;
        if (part < 2 && dot == std::string_view::npos) return std::nullopt;
        // Needed before from_chars, which would accept a leading minus. It also rejects empty
        // parts, as in 1..2.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out[part]);
        // Catches parts too large for 32 bits, such as 2147483648.
        if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
        if (part < 2) text.remove_prefix(dot + 1);
    }
    return out;
}

std::string VersionText(const Version& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

}  // namespace online
