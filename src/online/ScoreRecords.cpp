/*
 * Decodes the reply to a score upload and the ranking list, with the same Read functions as the
 * account records. Ranking decodes its rows in the order sent, and one bad row throws DecodeError,
 * which drops the whole list.
 */
#include "online/ScoreRecords.h"

#include "online/WebJson.h"

namespace online {

PopupData PopupData::Decode(const nlohmann::json& v) {
    PopupData p;
    ReadFlag(v, "status", p.status);
    ReadText(v, "image", p.image);
    ReadText(v, "link", p.link);
    return p;
}

AdData AdData::Decode(const nlohmann::json& v) {
    AdData a;
    ReadFlag(v, "status", a.status);
    ReadText(v, "message", a.message);
    ReadFlag(v, "data", a.data);
    ReadRecord(v, "popup", a.popup);
    return a;
}

UserRanking UserRanking::Decode(const nlohmann::json& v) {
    UserRanking r;
    ReadText(v, "id", r.id);
    ReadText(v, "user_id", r.user_id);
    ReadText(v, "score", r.score);
    ReadText(v, "date_save", r.date_save);
    ReadText(v, "name", r.name);
    ReadText(v, "full_name", r.full_name);
    ReadText(v, "img_profile", r.img_profile);
    ReadText(v, "type", r.type);
    ReadInt(v, "rank_no", r.rank_no);
    return r;
}

Ranking Ranking::Decode(const nlohmann::json& v) {
    Ranking r;
    ReadText(v, "status", r.status);
    ReadText(v, "message", r.message);
    // An empty list gives a set but empty vector, whereas null, "" or a missing key leaves data
    // unset; a value of another kind throws inside ListValue.
    if (const nlohmann::json* rows = ListValue(v, "data")) {
        r.data.emplace();
        r.data->reserve(rows->size());
        for (const nlohmann::json& row : *rows) {
            // Without this check a row such as 5 would decode to a blank UserRanking, because
            // FindKey finds nothing in a value that is not an object.
            if (!row.is_object()) throw DecodeError("a ranking row should be a record");
            r.data->push_back(UserRanking::Decode(row));
        }
    } else if (FindKey(v, "data")) {
        r.data.reset();
    }
    return r;
}

}  // namespace online
