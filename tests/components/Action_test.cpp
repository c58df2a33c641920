// The queued action record and its construction forms.

#include <cfloat>

#include <gtest/gtest.h>

#include "components/Actor.h"

namespace {

TEST(Action, ShortFormsLeaveEverythingElseAtItsDefault)
{
    // The shortest form sets only type and name. The time limit of FLT_MAX is one that no finite
    // time exceeds.
    const Action bare(28, "Idle");
    EXPECT_EQ(bare.target, 0);
    EXPECT_EQ(bare.position, Kelvane::noPosition);
    EXPECT_EQ(bare.timeLimit, FLT_MAX);
    EXPECT_EQ(bare.startTime, 0.0f);
    EXPECT_EQ(bare.abilitySlot, -1);
    EXPECT_FALSE(bare.repeat);
    EXPECT_FALSE(bare.crime);
    EXPECT_TRUE(bare.path.empty());
    EXPECT_TRUE(bare.preconditions.empty());
    EXPECT_EQ(bare.cost, 0.0f);
    EXPECT_TRUE(bare.productionAction.empty());

    const Action aimed(9, "Melee", 42);
    EXPECT_EQ(aimed.target, 42);
    EXPECT_EQ(aimed.position, Kelvane::noPosition);

    const Action stepping(7, "Move", 0, Kelvane::GridPosition{3, 4, 0});
    // The inner parentheses keep the preprocessor from splitting the braced position at its commas
    // into extra macro arguments.
    EXPECT_EQ(stepping.position, (Kelvane::GridPosition{3, 4, 0}));
    EXPECT_EQ(stepping.cost, 0.0f);
    EXPECT_EQ(stepping.timeLimit, FLT_MAX);

    // The fifth argument is the cost; the form above, one argument shorter, has to leave it at
    // zero.
    const Action planned(16, "Crafting", 5, Kelvane::GridPosition{1, 1, 1}, 2.5f);
    EXPECT_EQ(planned.cost, 2.5f);
    EXPECT_EQ(planned.name, "Crafting");
}

} // namespace
