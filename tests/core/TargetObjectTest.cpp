/*
 * Covers the goal record, which counts progress towards a target, and ParseTargetLevel, which
 * turns a JSON goal list into such records or refuses it. The parser comes in two forms: one
 * reports a JsonProblem with line, column and reason, the other writes a single message that
 * starts with the given file name. Much of the testing is about refusals, since their messages are
 * what somebody editing a goal list has to work from.
 */
#include "core/TargetObject.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

// GetCount is the wanted count less the collected one and is not held at zero: 20 - 19 leaves 1,
// 20 - 23 gives -3. Code that shows the number must expect negative values, and Done must accept
// them, not just an exact zero.
TEST(TargetObject, DoneOnceNothingRemains)
{
    TargetObject goal{Target::COLLECT, "item_red", 0, 20, 19};
    EXPECT_FALSE(goal.Done());
    EXPECT_EQ(goal.GetCount(), 1);

    goal.countCollected = 23;
    EXPECT_TRUE(goal.Done());
    EXPECT_EQ(goal.GetCount(), -3);
}

// The order of fields inside a goal is free, while the order of the goals is kept. The second goal
// has no "color" and gets 0. Progress starts at 0 for both.
TEST(TargetObject, ParsesGoalsInOrderWithNoProgress)
{
    std::string error;
    const auto level = ParseTargetLevel(R"({ "targets": [
        { "type": 1, "icon": "item_red", "color": 2, "targetCount": 20 },
        { "targetCount": 3000, "icon": "score", "type": 0 } ] })",
                                        "Targets/Level1", error);

    ASSERT_TRUE(level) << error;
    ASSERT_EQ(level->targets.size(), 2u);
    EXPECT_EQ(level->targets[0], (TargetObject{Target::COLLECT, "item_red", 2, 20, 0}));
    EXPECT_EQ(level->targets[1], (TargetObject{Target::SCORE, "score", 0, 3000, 0}));
}

// Checks both forms of the parser on the same text, so the position in the JsonProblem and the one
// in the message cannot drift apart.
TEST(TargetObject, ARefusalPointsAtTheLineAndColumnOfItsField)
{
    // One faulty goal, set as the second in a list whose first goal is sound, so the index in the
    // message has to be 1.
    struct Case {
        const char* secondGoal; // line 3 of the goal list
        int column;
        const char* reason;
    };
    // The column depends on the kind of fault. A value of the wrong kind is placed at its key:
    // "icon" starts at column 16. A number out of range or a broken word is placed at the value,
    // column 44, just after "targetCount": and a blank. A repeated field is placed at its second
    // key, column 47, and a missing one at the brace that opens the goal, column 3, as there is no
    // text of its own to point at.
    const Case cases[] = {
        {R"(  { "type": 1, "icon": 4, "targetCount": 5 })", 16, "targets[1]: \"icon\" must be a string, not number"},
        {R"(  { "type": 1, "icon": "a", "targetCount": 1e400 })", 44, "targets[1].targetCount: the number 1e400 is out of range"},
        {R"(  { "type": 1, "icon": "a", "targetCount": tru })", 44, "targets[1].targetCount: not valid JSON"},
        {R"(  { "type": 1 "icon": "a", "targetCount": 5 })", 15, "targets[1]: not valid JSON"},
        {R"(  { "type": 1, "icon": "a", "targetCount": 5, "icon": "b" })", 47, "targets[1].icon: the field is given twice"},
        {R"(  7)", 3, "targets[1]: a goal must be an object, not number"},
        {R"(  { "type": 1, "icon": "a" })", 3, "targets[1]: missing field \"targetCount\""},
    };
    for (const Case& c : cases) {
        const std::string json = std::string("{ \"targets\": [\n  { \"type\": 0, \"icon\": \"score\", \"targetCount\": 1 },\n")
            + c.secondGoal + "\n] }\n";
        pw::JsonProblem problem;
        EXPECT_FALSE(ParseTargetLevel(json, problem)) << json;
        EXPECT_EQ(problem.line, 3) << json;
        EXPECT_EQ(problem.column, c.column) << json;
        // rfind with position 0 succeeds only at the start of the string, so this is a prefix
        // test. It leaves room for further detail after the reason.
        EXPECT_EQ(problem.Reason().rfind(c.reason, 0), 0u) << problem.Reason();

        std::string error;
        ParseTargetLevel(json, "Targets/Level7", error);
        EXPECT_EQ(error.rfind("Targets/Level7 line 3, column " + std::to_string(c.column) + ": " + c.reason, 0), 0u) << error;
    }
}

// A goal list that must be refused and a piece of the expected message. The name ends up in the
// test's name, so it must be unique in the table.
struct BadGoalList {
    const char* name;
    const char* json;
    const char* errorPart;
};

void PrintTo(const BadGoalList& c, std::ostream* os) { *os << c.name; }

class MalformedGoalList : public testing::TestWithParam<BadGoalList> {};

// Uses only the form that writes a message, and checks that the result is empty and that the
// message names file and line.
TEST_P(MalformedGoalList, IsRefusedNamingTheFile)
{
    std::string error;
    const auto level = ParseTargetLevel(GetParam().json, "Targets/Level7", error);

    EXPECT_FALSE(level);
    // Every refusal can be placed in the text, be it a syntax error or a field of the wrong kind.
    EXPECT_EQ(error.rfind("Targets/Level7 line ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    TargetObject, MalformedGoalList,
    testing::Values(
        BadGoalList{"NotJson", R"({ "targets": [ )", "not valid JSON"},
        BadGoalList{"NotAnObject", R"([ { "type": 0 } ])", "must be an object"},
        BadGoalList{"UnknownTopField", R"({ "targets": [], "level": 7 })", "unknown field \"level\""},
        BadGoalList{"TargetsNotAList", R"({ "targets": { "type": 0 } })", "\"targets\" must be a list"},
        BadGoalList{"GoalNotAnObject", R"({ "targets": [ 3 ] })", "targets[0]: a goal must be an object"},
        BadGoalList{"UnknownGoalField",
                    R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": 1 },
                                      { "type": 1, "icon": "item_red", "colour": 0, "targetCount": 5 } ] })",
                    "targets[1]: unknown field \"colour\""},
        BadGoalList{"StoredProgress",
                    R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": 1, "countCollected": 0 } ] })",
                    "countCollected"},
        BadGoalList{"TypeAsText", R"({ "targets": [ { "type": "COLLECT", "icon": "a", "targetCount": 1 } ] })",
                    "\"type\" must be a whole number"},
        BadGoalList{"CountAsFloat", R"({ "targets": [ { "type": 1, "icon": "a", "targetCount": 2.5 } ] })",
                    "\"targetCount\" must be a whole number"},
        BadGoalList{"IconAsNumber", R"({ "targets": [ { "type": 1, "icon": 4, "targetCount": 2 } ] })",
                    "\"icon\" must be a string"},
        BadGoalList{"ColorBeyond32Bits",
                    R"({ "targets": [ { "type": 1, "icon": "a", "color": 4294967296, "targetCount": 2 } ] })",
                    "does not fit 32 bits"},
        BadGoalList{"TypeTooHigh", R"({ "targets": [ { "type": 4, "icon": "a", "targetCount": 2 } ] })",
                    "\"type\" 4 is no goal kind"},
        BadGoalList{"TypeNegative", R"({ "targets": [ { "type": -1, "icon": "a", "targetCount": 2 } ] })",
                    "\"type\" -1 is no goal kind"},
        BadGoalList{"NegativeCount", R"({ "targets": [ { "type": 3, "icon": "block", "targetCount": -2 } ] })",
                    "must not be negative"},
        BadGoalList{"MissingIcon", R"({ "targets": [ { "type": 3, "targetCount": 2 } ] })", "missing field \"icon\""},
        BadGoalList{"CountBeyondADouble", R"({ "targets": [ { "type": 1, "icon": "a", "targetCount": 1e400 } ] })",
                    "targets[0].targetCount: the number 1e400 is out of range"},
        BadGoalList{"NegativeBeyondADouble", R"({ "targets": [ { "type": 1, "icon": "a", "color": -1e999, "targetCount": 1 } ] })",
                    "targets[0].color: the number -1e999 is out of range"},
        BadGoalList{"CountBeyond64Bits",
                    R"({ "targets": [ { "type": 1, "icon": "a", "targetCount": 123456789012345678901234567890 } ] })",
                    "\"targetCount\" must be a whole number, not 1.2345678901234568e+29"},
        BadGoalList{"FieldTwice", R"({ "targets": [ { "type": 1, "icon": "a", "targetCount": 2, "type": 0 } ] })",
                    "targets[0].type: the field is given twice"},
        BadGoalList{"ControlBytesInAKey", R"({ "targets": [ { "type": 0, "\u001b[2J": 1 } ] })",
                    "unknown field \"\\u001b[2J\""},
        BadGoalList{"RawControlByte", "{ \"targets\": [ { \"\x1b[2J\": 1 } ] }", "not valid JSON"},
        BadGoalList{"NotUtf8", "{ \"targets\": [ { \"icon\": \"\xff\" } ] }", "not valid JSON"},
        BadGoalList{"TrailingText", R"({ "targets": [] } x)", "not valid JSON"},
        BadGoalList{"Empty", "", "not valid JSON"},
        BadGoalList{"NestedTooDeep", R"({ "targets": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)", "nested deeper than 64 levels"}),
    [](const testing::TestParamInfo<BadGoalList>& info) { return std::string(info.param.name); });

} // namespace
