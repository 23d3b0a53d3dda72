#pragma once
// The records of the score upload and the ranking list, decoded by the rules of WebJson.h.
// The upload's reply (AdData) carries a flag in `status`, unlike the other replies, so a
// reply whose `status` is a word does not decode as one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace online {

// The advertisement an upload may bring; `status` is not consulted, a picture is enough.
struct PopupData {
    bool status = false;
    std::optional<std::string> image;
    std::optional<std::string> link;
    static PopupData Decode(const nlohmann::json& value);
};

struct AdData {
    bool status = false;
    std::optional<std::string> message;
    bool data = false;
    std::optional<PopupData> popup;
    static AdData Decode(const nlohmann::json& value);
};

// One row of the ranking. `score` and `type` come as texts and are read when the row is shown.
struct UserRanking {
    std::optional<std::string> id;
    std::optional<std::string> user_id;
    std::optional<std::string> score;
    std::optional<std::string> date_save;
    std::optional<std::string> name;
    std::optional<std::string> full_name;
    std::optional<std::string> img_profile;
    std::optional<std::string> type;
    int32_t rank_no = 0;
    static UserRanking Decode(const nlohmann::json& value);
};

struct Ranking {
    std::optional<std::string> status;
    std::optional<std::string> message;
    std::optional<std::vector<UserRanking>> data;
    static Ranking Decode(const nlohmann::json& value);
};

}  // namespace online
