#pragma once
// The records several parts of the online game share: the signed-in account (userdata), the
// sign-in and profile reply that holds it (UserProfile, stored whole as "datauser"), and the
// advertisement pop-up descriptor (PopupAdd), and the heart count (HeartData). Decoded by the rules of WebJson.h.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace online {

struct PopupAdd {
    bool status = false;
    std::optional<std::string> image;
    std::optional<std::string> link;
    static PopupAdd Decode(const nlohmann::json& value);
};

struct userdata {
    std::optional<std::string> user_id;
    std::optional<std::string> user_token;
    std::optional<std::string> img_profile;
    std::optional<std::string> name;
    int32_t type = 0;
    int32_t total_heart = 0;
    int32_t personal_ranking = 0;
    int32_t personal_score = 0;
    int32_t team_ranking = 0;
    int32_t team_score = 0;
    std::optional<std::string> full_name;
    static userdata Decode(const nlohmann::json& value);
    // An account the service can be asked about: both an id and a token, neither empty.
    bool HasCredentials() const;
};

struct UserProfile {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<userdata> data;
    std::optional<std::string> signin_by;
    std::optional<PopupAdd> popup;
    static UserProfile Decode(const nlohmann::json& value);
};

// The reply of the heart count and the heart spend. Only `available` is read by the game.
struct HeartDetail {
    int32_t use = 0;
    int32_t total = 0;
    int32_t available = 0;
    static HeartDetail Decode(const nlohmann::json& value);
};

struct HeartData {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<HeartDetail> data;
    static HeartData Decode(const nlohmann::json& value);
};

}  // namespace online
