// Reading the service's replies: key matching, loose scalars, absent records, refusals.
#include "online/Records.h"
#include "online/WebJson.h"

#include <gtest/gtest.h>

namespace {

using online::Decode;
using online::DecodeError;
using online::UserProfile;

// Decodes literal reply bodies into a UserProfile and checks the three possible outcomes: a
// record, an empty result, or a DecodeError. The tests go from key matching through text, integer
// and flag fields to nested records and whole bodies. A type that is loose for one field can be an
// error for another, so each kind of field has its own cases.
TEST(WebJsonTest, AnExactKeyWinsThenOneThatDiffersOnlyInCase) {
    // "Status" comes first, yet the exact "status" supplies the value. DATA and User_Id have no
    // exact rival and match without regard to case, and the unknown "extra" is ignored.
    auto p = Decode<UserProfile>(R"({"Status":"A","status":"b","DATA":{"User_Id":"7","user_token":"t"},"extra":[1]})");
    ASSERT_TRUE(p && p->data);
    EXPECT_EQ(p->status, "b");
    EXPECT_EQ(p->data->user_id, "7");
    EXPECT_EQ(p->data->user_token, "t");
    auto q = Decode<UserProfile>(R"({"STATUS":"up"})");
    EXPECT_EQ(q->status, "up");
    EXPECT_FALSE(q->data);
}

TEST(WebJsonTest, ScalarsAreLooseTheWayTheServiceWritesThem) {
    // The id is optional so that a null or missing user_id can be told from text, while a missing
    // type is 0. The number 120 becomes the text "120", the text "3" becomes the number 3, and 5.0
    // passes because its value is whole.
    struct Case {
        const char* data;
        std::optional<std::string> id;
        int32_t type;
    } cases[] = {
        {R"({"user_id":120,"type":"3"})", "120", 3},
        {R"({"user_id":"abc","type":2})", "abc", 2},
        {R"({"user_id":null,"type":"-4"})", std::nullopt, -4},
        {R"({"type":2147483647})", std::nullopt, 2147483647},
        {R"({"type":-2147483648})", std::nullopt, INT32_MIN},
        {R"({"type":5.0})", std::nullopt, 5},
        {R"({})", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        auto p = Decode<UserProfile>(std::string(R"({"data":)") + c.data + "}");
        ASSERT_TRUE(p && p->data) << c.data;
        EXPECT_EQ(p->data->user_id, c.id) << c.data;
        EXPECT_EQ(p->data->type, c.type) << c.data;
    }
}

TEST(WebJsonTest, AnIntegerFieldTakesOnlyWhole32BitValues) {
    // The first two values lie one past each end of the 32-bit range and must fail rather than
    // wrap. 1e10 is whole but too large. Quoted numbers may not carry a space, a plus sign or a
    // hex prefix, and null is refused here although user_id accepts it.
    for (const char* type : {"2147483648", "-2147483649", "1.5", "\"1.5\"", "\"3 \"", "\"+3\"", "\"\"", "\"0x10\"",
                             "\"99999999999\"", "true", "null", "[]", "{}", "1e10"}) {
        const std::string body = std::string(R"({"data":{"type":)") + type + "}}";
        EXPECT_THROW(Decode<UserProfile>(body), DecodeError) << type;
    }
}

TEST(WebJsonTest, NullOrAnEmptyTextIsAnAbsentRecordAnyOtherTextIsAnError) {
    // Both nested records get the same value, so the rule is shown for data and for popup.
    for (const char* data : {"null", "\"\""}) {
        auto p = Decode<UserProfile>(std::string(R"({"data":)") + data + R"(,"popup":)" + data + "}");
        ASSERT_TRUE(p) << data;
        EXPECT_FALSE(p->data) << data;
        EXPECT_FALSE(p->popup) << data;
    }
    // A wrong password: the service puts its reason where the account belongs.
    EXPECT_THROW(Decode<UserProfile>(R"({"status":"error","data":"wrong username or password"})"), DecodeError);
    EXPECT_THROW(Decode<UserProfile>(R"({"data":[1,2]})"), DecodeError);
    EXPECT_THROW(Decode<UserProfile>(R"({"data":7})"), DecodeError);
}

TEST(WebJsonTest, AFlagIsOnlyTrueOrFalse) {
    auto p = Decode<UserProfile>(R"({"popup":{"status":true,"image":"https://x/ad.png","link":3}})");
    ASSERT_TRUE(p && p->popup);
    EXPECT_TRUE(p->popup->status);
    // The link is a text field, so the number 3 arrives as "3", just as a numeric user_id does.
    EXPECT_EQ(p->popup->link, "3");
    for (const char* word : {"\"yes\"", "\"true\"", "1", "null"})
        EXPECT_THROW(Decode<UserProfile>(std::string(R"({"popup":{"status":)") + word + "}}"), DecodeError) << word;
    // Loose text stops at numbers: true in a text field is an error.
    EXPECT_THROW(Decode<UserProfile>(R"({"popup":{"image":true}})"), DecodeError);
}

TEST(WebJsonTest, AnEmptyBodyIsNoRecordAndGarbageIsAnError) {
    EXPECT_FALSE(Decode<UserProfile>(""));
    EXPECT_FALSE(Decode<UserProfile>(" \n"));
    EXPECT_FALSE(Decode<UserProfile>("null"));
    // The bodies cover text that is not JSON, an object cut short, valid JSON whose root is no
    // object, and a key given twice, which is refused instead of one value being picked.
    for (const char* body : {"<html>502</html>", R"({"data":{"user_id":"1")", "[1]", "\"text\"", "12",
                             R"({"a":1,"a":2})"})
        EXPECT_THROW(Decode<UserProfile>(body), DecodeError) << body;
    // A hundred thousand objects are opened and none closed. Decoding has to end in a DecodeError
    // and not run out of stack on the nesting.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "{\"data\":";
    EXPECT_THROW(Decode<UserProfile>(deep), DecodeError);
}

}  // namespace
