// The names logs show for action types and planner goals.

#include <gtest/gtest.h>

#include "components/ActionNames.h"

namespace {

TEST(ActionNames, TypesAndGoalsByNumber)
{
    // Numbers 32 and 33 share one name. Zero has a name of its own, while numbers without one,
    // negative or too large, give an empty text.
    const std::pair<int, const char*> types[] = {
        {0, "none"}, {5, "Resting"}, {7, "Moving"}, {32, "Sleeping"}, {33, "Sleeping"}, {38, "Melee Attacking"},
        {36, ""},    {37, ""},       {39, ""},      {100, ""},        {-1, ""},
    };
    for (const auto& [type, name] : types)
        EXPECT_EQ(actionTypeName(type), name) << type;

    // Goal 32 has a name and 33 does not, so the pair checks the upper edge and -1 the lower.
    const std::pair<int, const char*> goals[] = {
        {0, "none"}, {13, "attack"}, {21, "path available"}, {32, "missing state - invalid action"},
        {33, ""},    {-1, ""},
    };
    for (const auto& [goal, name] : goals)
        EXPECT_EQ(aiGoalName(goal), name) << goal;
}

} // namespace
