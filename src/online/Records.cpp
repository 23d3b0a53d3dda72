/*
 * Turns the service's account, profile and heart replies into plain records. A Decode starts from
 * a default-built record and has the Read functions of WebJson.h overwrite its fields one by one,
 * so an absent key leaves the default, while a text, number or flag of the wrong kind throws
 * DecodeError and no half-filled record is returned. UserProfile nests userdata and PopupAdd;
 * HeartData nests HeartDetail.
 */
#include "online/Records.h"

#include "online/WebJson.h"

namespace online {

PopupAdd PopupAdd::Decode(const nlohmann::json& v) {
    PopupAdd p;
    ReadFlag(v, "status", p.status);
    ReadText(v, "image", p.image);
    ReadText(v, "link", p.link);
    return p;
}

userdata userdata::Decode(const nlohmann::json& v) {
    userdata d;
    ReadText(v, "user_id", d.user_id);
    ReadText(v, "user_token", d.user_token);
    ReadText(v, "img_profile", d.img_profile);
    ReadText(v, "name", d.name);
    ReadInt(v, "type", d.type);
    ReadInt(v, "total_heart", d.total_heart);
    ReadInt(v, "personal_ranking", d.personal_ranking);
    ReadInt(v, "personal_score", d.personal_score);
    ReadInt(v, "team_ranking", d.team_ranking);
    ReadInt(v, "team_score", d.team_score);
    ReadText(v, "full_name", d.full_name);
    return d;
}

// ReadText keeps an empty text as a set value, so presence alone is not enough: a user_token of ""
// would pass that test and still identify nobody.
bool userdata::HasCredentials() const { return user_id && !user_id->empty() && user_token && !user_token->empty(); }

UserProfile UserProfile::Decode(const nlohmann::json& v) {
    UserProfile u;
    ReadText(v, "status", u.status);
    ReadText(v, "message", u.message);
    ReadRecord(v, "data", u.data);
    ReadText(v, "signin_by", u.signin_by);
    ReadRecord(v, "popup", u.popup);
    return u;
}

HeartDetail HeartDetail::Decode(const nlohmann::json& v) {
    HeartDetail d;
    ReadInt(v, "use", d.use);
    ReadInt(v, "total", d.total);
    ReadInt(v, "available", d.available);
    return d;
}

HeartData HeartData::Decode(const nlohmann::json& v) {
    HeartData h;
    ReadText(v, "status", h.status);
    ReadText(v, "message", h.message);
    ReadRecord(v, "data", h.data);
    return h;
}

}  // namespace online
