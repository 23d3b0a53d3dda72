/*
 * Runs each boost and game state through ToString and the matching parser and expects the same
 * value back, then feeds the parsers near misses that must be refused.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core/BoostType.h"
#include "core/GameState.h"

namespace {

// Boost names are the stored-settings keys of the player's boost counts: a renamed member
// would silently lose every player's stock.
TEST(EnumNames, EveryBoostNameReadsBackAsItsBoost)
{
    std::set<std::string> names;
    for (int32_t value = 0; value <= 8; ++value) {
        const auto boost = static_cast<BoostType>(value);
        const std::string name = ToString(boost);
        ASSERT_FALSE(name.empty()) << value;
        EXPECT_EQ(ParseBoostType(name), boost) << name;
        names.insert(name);
    }
    // A set drops duplicates, so nine entries for the values 0 to 8 prove that no two boosts share
    // a name.
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(ParseBoostType("Colorful_bomb"), BoostType::Colorful_bomb);
    // Pins the number too: reordering the enum would still pass the round trip above.
    EXPECT_EQ(static_cast<int32_t>(BoostType::Colorful_bomb), 5);
}

TEST(EnumNames, EveryGameStateNameReadsBackAsItsState)
{
    std::set<std::string> names;
    for (int32_t value = 0; value <= 15; ++value) {
        const auto state = static_cast<GameState>(value);
        const std::string name = ToString(state);
        ASSERT_FALSE(name.empty()) << value;
        EXPECT_EQ(ParseGameState(name), state) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 16u);
    EXPECT_STREQ(ToString(GameState::PrepareGame), "PrepareGame");
}

TEST(EnumNames, ParsingIsExact)
{
    // "5" is the number of Colorful_bomb, and numbers are not accepted as names.
    for (const char* name : {"", "colorful_bomb", "Colorful_bomb ", "5"})
        EXPECT_FALSE(ParseBoostType(name)) << '"' << name << '"';
    for (const char* name : {"", "playing", "Playing ", "2"})
        EXPECT_FALSE(ParseGameState(name)) << '"' << name << '"';
    // One past the last state gives an empty string, not a null pointer.
    EXPECT_STREQ(ToString(static_cast<GameState>(16)), "");
}

} // namespace
