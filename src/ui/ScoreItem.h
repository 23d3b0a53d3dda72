#pragma once
// One row of the ranking: the place (a medal for the first three), the player's name, score
// and profile picture, in the frame of the player's account type. The service's texts are
// read with care: a score that is not a whole number shows nothing, an account type with no
// frame keeps the row's own frame, and a long name is cut to what the row has room for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/ScoreRecords.h"
#include "platform/GameObject.h"
#include "platform/Picture.h"

class ScoreItem : public pw::Component {
public:
    pw::ObjectRef numberwin, numberlose;  // place texts of the medal group and the plain group
    pw::ObjectRef grouWin, grouLose;
    std::vector<std::string> spr;           // medals for places 1, 2, 3
    std::vector<std::string> boderRank;     // row frames by account type (type 1 first)
    std::vector<std::string> boderProfile;  // profile picture frames by account type
    pw::ObjectRef boder, imag, profile, imageProfile;
    pw::ObjectRef score, nameUser;
    size_t nameLength = 14;         // characters the name's box holds
    std::string groupSeparator = ",";  // between groups of three digits

    online::UserRanking ranking;
    int rank = 0;

    void Configure(const nlohmann::json& fields, pw::LoadContext& ctx) override;

    // Fills the row; `_index` is its 1-based position in the list, which the row does not show.
    void SetupRank(const online::UserRanking& _rank, int _index);

    // Whether the profile picture has arrived and shows.
    bool HasProfilePicture() const { return picture != nullptr; }

    // "1,234,567" for "1234567"; empty for 0 and for a text that is not a 64-bit whole number.
    static std::string FormatScore(std::string_view text, std::string_view separator = ",");
    // The frame for an account type given as text ("1" is the first); nullopt when the text is
    // not a number or no frame exists for it.
    static std::optional<size_t> FrameIndex(const std::optional<std::string>& type, size_t frames);
    // At most `length` characters (not bytes) of `name`, with an ellipsis when it was cut.
    static std::string CutName(std::string_view name, size_t length);

private:
    // The profile picture; a row whose picture does not come keeps the one it was made with,
    // without a word in the log.
    pw::Task GetTexture();
    pw::PicturePtr picture;  // held while the row shows it
};
