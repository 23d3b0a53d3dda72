#include "core/TargetObject.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TargetObject, DoneOnceNothingRemains)
{
    TargetObject goal{Target::COLLECT, "item_red", 0, 20, 19};
    EXPECT_FALSE(goal.Done());
    EXPECT_EQ(goal.GetCount(), 1);

    goal.countCollected = 23;
    EXPECT_TRUE(goal.Done());
    EXPECT_EQ(goal.GetCount(), -3);
}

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

struct BadGoalList {
    const char* name;
    const char* json;
    const char* errorPart;
};

void PrintTo(const BadGoalList& c, std::ostream* os) { *os << c.name; }

class MalformedGoalList : public testing::TestWithParam<BadGoalList> {};

TEST_P(MalformedGoalList, IsRefusedNamingTheFile)
{
    std::string error;
    const auto level = ParseTargetLevel(GetParam().json, "Targets/Level7", error);

    EXPECT_FALSE(level);
    EXPECT_EQ(error.rfind("Targets/Level7: ", 0), 0u) << error;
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
        BadGoalList{"MissingIcon", R"({ "targets": [ { "type": 3, "targetCount": 2 } ] })", "missing field \"icon\""}),
    [](const testing::TestParamInfo<BadGoalList>& info) { return std::string(info.param.name); });

} // namespace
