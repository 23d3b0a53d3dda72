/*
 * Checks that JSON text is parsed with a depth limit and that problems are reported with line,
 * column and field path. ParseJson either returns a document or fills in a JsonProblem. The
 * document can then turn a value into its path and a path into a place in the text, and JsonMember
 * and JsonElement build such paths.
 */
#include "platform/JsonText.h"

#include <string>

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(JsonText, NestingIsAllowedUpToTheLimitAndRefusedBeyondIt) {
    JsonProblem problem;
    const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(deepest, problem)) << problem.Describe();

    const std::string deeper = "\n" + std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
    EXPECT_FALSE(ParseJson(deeper, problem));
    EXPECT_EQ(problem.line, 2);
    EXPECT_EQ(problem.column, static_cast<int>(kMaxJsonDepth) + 1);
    EXPECT_EQ(problem.what, "nested deeper than 64 levels");
}

TEST(JsonText, ASyntaxErrorAtTheEndIsPlacedAfterTheLastByte) {
    JsonProblem problem;
    EXPECT_FALSE(ParseJson("{\n  \"objects\": [\n", problem));
    EXPECT_EQ(problem.line, 3);
    EXPECT_EQ(problem.column, 1);
    EXPECT_EQ(problem.field, "objects[0]");
    // rfind from position 0 tests only how the message starts, which leaves the JSON library's own
    // wording open.
    EXPECT_EQ(problem.Describe().rfind("line 3, column 1: objects[0]: not valid JSON: ", 0), 0u) << problem.Describe();
}

TEST(JsonText, AFieldCanBeFoundByItsValueAndPlacedByItsPath) {
    JsonProblem problem;
    const auto document = ParseJson("{ \"objects\": [\n  { \"name\": \"A\" },\n  { \"text\": { \"size\": \"big\" } } ] }", problem);
    ASSERT_TRUE(document) << problem.Describe();
    const nlohmann::json& text = document->value["objects"][1]["text"];

    EXPECT_EQ(document->PathOf(text), "objects[1].text");
    // An equal copy has no path: a value is found by being the very object inside the document, so
    // callers must hold a reference and not a copy.
    EXPECT_EQ(document->PathOf(nlohmann::json(text)), std::nullopt);
    const JsonProblem placed = document->ProblemAt(JsonMember("objects[1].text", "size"), "must be a number");
    // Column 15 of the third line is where the key "size" begins, not its value.
    EXPECT_EQ(placed.Describe(), "line 3, column 15: objects[1].text.size: must be a number");
    // A path that leads to nothing still gives a usable message, just without line and column.
    EXPECT_EQ(document->ProblemAt("objects[7]", "gone").Describe(), "objects[7]: gone");
}

TEST(JsonText, KeysThatAreNoPlainNamesAreQuotedInPaths) {
    EXPECT_EQ(JsonMember("", "targets"), "targets");
    EXPECT_EQ(JsonMember("a[0]", "b_2"), "a[0].b_2");
    EXPECT_EQ(JsonMember("a", "two words"), "a[\"two words\"]");
    EXPECT_EQ(JsonMember("a", "\x1b[2J"), "a[\"\\u001b[2J\"]");
    EXPECT_EQ(JsonMember("a", ""), "a[\"\"]");
    // At the root the path is empty, and no dot or name is put before the index.
    EXPECT_EQ(JsonElement("", 3), "[3]");
}

}  // namespace
}  // namespace pw
