// How a ranking row reads the service's texts: the score's digit groups, the frame an account
// type picks, and a name cut to the row.
#include "ui/ScoreItem.h"

#include <gtest/gtest.h>

namespace {

// Zero is a whole number too, yet its text comes out empty, while "007" drops its leading zeros
// and shows "7". The minus sign stays outside the groups: "-1234" gives "-1,234".
TEST(ScoreItemText, ScoresShowInGroupsOfThreeAndNothingWhenTheyAreNotWholeNumbers) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"1234567", "1,234,567"},
        {"0", ""},
        {"7", "7"},
        {"999", "999"},
        {"1000", "1,000"},
        {"007", "7"},
        {"-1234", "-1,234"},
        {"9223372036854775807", "9,223,372,036,854,775,807"},
        {"-9223372036854775808", "-9,223,372,036,854,775,808"},
        {"9223372036854775808", ""},  // one past 64 bits
        {"12x", ""},
        {"", ""},
        {"-", ""},
        {" 12", ""},
        {"1.5", ""},
        {"+5", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreItem::FormatScore(c.text), c.shown) << c.text;
    // The second argument replaces the comma between groups.
    EXPECT_EQ(ScoreItem::FormatScore("1234567", "."), "1.234.567");
}

// Types count from 1 and frames from 0: with two frames, "1" picks 0, "2" picks 1, and "3" is
// already past the end.
TEST(ScoreItemText, AnAccountTypePicksAFrameOnlyWhenOneExistsForIt) {
    const struct {
        std::optional<std::string> type;
        std::optional<size_t> frame;
    } cases[] = {
        {"1", 0}, {"2", 1}, {"3", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
        {"x", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreItem::FrameIndex(c.type, 2), c.frame) << c.type.value_or("(none)");
}

// The ellipsis counts toward the length, so "annabelle" cut to 7 keeps six letters. "ab cd" cut to
// 4 keeps "ab " and then loses the space, ending one character short. A name of exactly the length
// stays whole.
TEST(ScoreItemText, ALongNameIsCutToTheRowByCharactersNotBytes) {
    const struct {
        const char* name;
        size_t length;
        const char* shown;
    } cases[] = {
        {"ann", 5, "ann"},
        {"annabel", 7, "annabel"},
        {"annabelle", 7, "annabe\xE2\x80\xA6"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, "\xC3\xA9\xC3\xA9\xE2\x80\xA6"},  // é é é é
        {"a\nb", 5, "a b"},
        {"ab cd", 4, "ab\xE2\x80\xA6"},  // no space before the ellipsis
        {"", 3, ""},
        {"abcd", 1, "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreItem::CutName(c.name, c.length), c.shown) << c.name;
}

}  // namespace
