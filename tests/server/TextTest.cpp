/*
 * Checks the server's text helpers against fixed inputs: strict integer parsing, account name
 * normalising and its public form, masking of secrets, and URL-safe base64. The parsing and name
 * tests walk tables in which an empty optional or a null key means the input must be refused.
 */
#include "server/Text.h"

#include <gtest/gtest.h>

#include <limits>

namespace pwserver {
namespace {

TEST(StrictInt, AcceptsOnlyWholeDecimalNumbersInRange) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    };
    // The upper bound below is 100000000, so 100000001 misses by one, while the long run of nines
    // does not fit int64_t at all. "007" and "-05" have values in range and are refused for their
    // form alone.
    const Case cases[] = {
        {"0", 0},          {"100000000", 100000000}, {"-3", -3},       {"42", 42},
        {"100000001", {}}, {"+5", {}},               {" 5", {}},       {"5 ", {}},
        {"5x", {}},        {"", {}},                 {"1e3", {}},      {"3.0", {}},
        {"0x10", {}},      {"-", {}},                {"99999999999999999999", {}},
        {"007", {}},       {"-0", {}},               {"00", {}},       {"-05", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseStrictInt(c.text, -10, 100000000), c.expected) << "'" << c.text << "'";
    // Bounds are inclusive: an overflow check must not refuse the largest int64_t itself.
    EXPECT_EQ(ParseStrictInt("9223372036854775807", 0, std::numeric_limits<int64_t>::max()),
              std::numeric_limits<int64_t>::max());
}

TEST(AccountNames, AddressesIgnoreCaseAndPhonesDropTheirSeparators) {
    struct Case {
        const char* text;
        const char* key;  // nullptr: refused
    };
    const Case cases[] = {
        {"Alice@Example.ORG", "alice@example.org"},
        {"  bob@example.com ", "bob@example.com"},
        {"+1 (555) 010-2030", "15550102030"},
        {" 1 555 010 2030", "15550102030"},  // the same number with its '+' decoded as a space
        {"0812.3456.789", "08123456789"},
        {"alice@@example.org", nullptr},
        {"@example.org", nullptr},
        {"alice@example", nullptr},
        {"alice@exa mple.org", nullptr},
        {"alice@example..org", nullptr},
        {"1234", nullptr},  // too short for a phone number
        {"12+345678", nullptr},
        {"' OR 1=1 --", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        auto name = NormaliseName(c.text);
        if (c.key) {
            // ASSERT, since the next line dereferences the optional.
            ASSERT_TRUE(name) << c.text;
            EXPECT_EQ(name->key, c.key);
        } else {
            EXPECT_FALSE(name) << c.text;
        }
    }
}

TEST(AccountNames, TheRankingShowsNoAddressOrFullNumber) {
    EXPECT_EQ(PublicName(*NormaliseName("Alice@Example.org")), "alice");
    // The key has eleven digits, 15550102030: seven become stars and the last four stay.
    EXPECT_EQ(PublicName(*NormaliseName("+1 555 010 2030")), "*******2030");
}

TEST(LogMasking, TokenPasswordAndCodeValuesAreHidden) {
    EXPECT_EQ(MaskSecrets("user_id=3&user_token=abcDEF_-123&score=50"), "user_id=3&user_token=***&score=50");
    EXPECT_EQ(MaskSecrets("password=hunter22&otp=123456"), "password=***&otp=***");
    // Without an '=' there is no value to hide.
    EXPECT_EQ(MaskSecrets("user_token"), "user_token");
    EXPECT_EQ(MaskSecrets(""), "");
}

TEST(Base64Url, UsesTheUrlSafeAlphabetWithoutPadding) {
    const unsigned char bytes[] = {0xfb, 0xff, 0xfe, 0x00, 0x10};
    EXPECT_EQ(Base64Url(bytes, 3), "-__-");
    // The two bytes left over, 00 10, give the digits 0, 1, 0, hence "ABA"; padding would have
    // added one '='.
    EXPECT_EQ(Base64Url(bytes, 5), "-__-ABA");
    EXPECT_EQ(Base64Url(bytes, 0), "");
}

}  // namespace
}  // namespace pwserver
