/*
 * SetupRank fills a row from one ranking record: frames by account type, the place in the medal or
 * plain group, then score and name, and last it starts GetTexture for the profile picture. The
 * static helpers turn the service's texts into display strings or a checked index and touch no row
 * state. Object references that are unset or lack the needed component are skipped, so a row
 * template may leave parts out.
 */
#include "ui/ScoreItem.h"

#include <charconv>
#include <limits>

#include "platform/Engine.h"
#include "platform/PictureDownloads.h"
#include "platform/Prefab.h"
#include "platform/Widgets.h"

namespace {

void Show(const pw::ObjectRef& ref, bool shown) {
    if (pw::GameObject* o = ref.get()) o->SetActive(shown);
}

void SetText(const pw::ObjectRef& ref, const std::string& text) {
    pw::GameObject* o = ref.get();
    if (auto* t = o ? o->GetComponent<pw::Text>() : nullptr) t->text = text;
}

void SetPicture(const pw::ObjectRef& ref, const std::string& picture) {
    pw::GameObject* o = ref.get();
    if (auto* image = o ? o->GetComponent<pw::Image>() : nullptr) image->picture = picture;
}

// A whole number in plain decimal: an optional minus, then digits only.
std::optional<int64_t> StrictInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // Catches both an empty text and a lone minus.
    if (digits.empty()) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    // from_chars reports a value outside the 64-bit range as an error, so a text of twenty nines
    // gives nullopt and not a wrapped number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A missing key or a value that is not a list keeps the names already held. A list replaces them,
// and its entries that are not strings are dropped, which moves the later names down one index.
void ReadList(const nlohmann::json& f, const char* key, std::vector<std::string>& into) {
    if (!f.contains(key) || !f[key].is_array()) return;
    into.clear();
    for (const auto& v : f[key])
        if (v.is_string()) into.push_back(v.get<std::string>());
}

}  // namespace

void ScoreItem::Configure(const nlohmann::json& f, pw::LoadContext& ctx) {
    auto ref = [&](const char* key, pw::ObjectRef& into) { ctx.ReferenceField(f, key, into); };
    ref("numberwin", numberwin);
    ref("numberlose", numberlose);
    ref("grouWin", grouWin);
    ref("grouLose", grouLose);
    ref("boder", boder);
    ref("imag", imag);
    ref("profile", profile);
    ref("imageProfile", imageProfile);
    ref("score", score);
    ref("nameUser", nameUser);
    ReadList(f, "spr", spr);
    ReadList(f, "boderRank", boderRank);
    ReadList(f, "boderProfile", boderProfile);
    // Raised to at least 1 before the cast, since a negative number would become a huge size_t and
    // no name would be cut.
    nameLength = static_cast<size_t>(std::max(1, pw::Fields::Int(f, "nameLength", static_cast<int>(nameLength))));
    groupSeparator = pw::Fields::String(f, "groupSeparator", groupSeparator);
}

std::string ScoreItem::FormatScore(std::string_view text, std::string_view separator) {
    const std::optional<int64_t> value = StrictInteger(text);
    if (!value || *value == 0) return {};
    // The magnitude as unsigned, so the most negative number has one too.
    const uint64_t magnitude = *value < 0 ? uint64_t{0} - static_cast<uint64_t>(*value) : static_cast<uint64_t>(*value);
    const std::string digits = std::to_string(magnitude);
    std::string out = *value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three. For 1234567
        // that is at i = 1 (six left) and i = 4 (three left), which gives 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

std::optional<size_t> ScoreItem::FrameIndex(const std::optional<std::string>& type, size_t frames) {
    if (!type) return std::nullopt;
    const std::optional<int64_t> t = StrictInteger(*type);
    // With two frames, type "2" gives index 1 while "0" and "3" give nullopt.
    if (!t || *t < 1 || static_cast<uint64_t>(*t) > frames) return std::nullopt;
    return static_cast<size_t>(*t - 1);
}

std::string ScoreItem::CutName(std::string_view name, size_t length) {
    // Counts characters by their lead bytes, so a cut never splits one; a line break or other
    // control character would break the row's single line and shows as a space.
    std::string out;
    size_t characters = 0, kept = 0;  // kept: the bytes of the first length - 1 characters
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so any other byte
        // starts a new character.
        if ((byte & 0xC0) != 0x80) {
            // With length 3 and "abcd", kept becomes 2 at the c. The d is the fourth character, so
            // the result is "ab" and the ellipsis, three characters in all. "abc" does not exceed
            // the length and comes back whole.
            if (characters + 1 == length) kept = out.size();
            if (++characters > length) {
                out.resize(kept);
                while (!out.empty() && out.back() == ' ') out.pop_back();
                return out + "\xE2\x80\xA6";  // an ellipsis
            }
        }
        out += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    return out;
}

void ScoreItem::SetupRank(const online::UserRanking& _rank, int _index) {
    (void)_index;
    ranking = _rank;
    rank = ranking.rank_no;
    // An account type the row has no frame for keeps the frames the row was made with.
    if (const std::optional<size_t> frame = FrameIndex(ranking.type, boderRank.size())) SetPicture(boder, boderRank[*frame]);
    if (const std::optional<size_t> frame = FrameIndex(ranking.type, boderProfile.size()))
        SetPicture(profile, boderProfile[*frame]);
    // Place 0 empties the medal group's text and changes the visibility of neither group.
    if (rank == 0) {
        SetText(numberwin, "");
    } else if (rank >= 1 && rank <= 3) {
        SetText(numberwin, std::to_string(rank));
        // With fewer medals than places the number still shows, and imag keeps its picture.
        if (static_cast<size_t>(rank) <= spr.size()) SetPicture(imag, spr[rank - 1]);
        Show(grouWin, true);
    } else {
        SetText(numberlose, std::to_string(rank));
        Show(grouWin, false);
        Show(grouLose, true);
    }
    SetText(score, FormatScore(ranking.score.value_or("")));
    SetText(nameUser, CutName(ranking.name.value_or(""), nameLength));
    // GetTexture takes the picture's address from ranking, so ranking must be set before this
    // call.
    StartCoroutine(GetTexture());
}

pw::Task ScoreItem::GetTexture() {
    if (!ranking.img_profile || ranking.img_profile->empty()) co_return;
    std::unique_ptr<pw::PictureDownload> download =
        world().engine().pictures().Start(*ranking.img_profile, {{"Access-Control-Allow-Origin", "*"}});
    while (!download->Done()) co_await NextFrame();
    if (!download->picture()) co_return;
    // Looked up after the wait, so no raw pointer is held across frames. Without an Image the
    // picture member is not set, and HasProfilePicture does not count the download.
    pw::GameObject* o = imageProfile.get();
    auto* image = o ? o->GetComponent<pw::Image>() : nullptr;
    if (!image) co_return;
    // The image receives only a name, so this member holds the picture itself once the download
    // object is destroyed at the coroutine's end.
    picture = download->picture();
    image->picture = picture->Name();
}
