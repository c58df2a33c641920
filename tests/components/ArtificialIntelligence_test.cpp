/*
 * Checks how ArtificialIntelligence is saved and how its enemies are gathered. The text carries
 * awareness, then the visible, visible enemy, visible friend and hostile ids, each with a count;
 * allies and behaviors are not in it.
 */
#include "components/ArtificialIntelligence.h"

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"

namespace {

TEST(ArtificialIntelligence, AwarenessTimesAreSavedAsWholeMinutes)
{
    ArtificialIntelligence ai({"wolf"}, {"goblin"});
    ai.awareness = {{12, 1234.75f}, {3, -2.5f}};
    ai.visible = {1};
    ai.hostile = {7, 8};
    ai.behaviors = {2};
    // Awareness is ordered by id and its fractions are cut toward zero, so 1234.75 gives 1234 and
    // -2.5 gives -2, not -3.
    EXPECT_EQ(ai.serialize(), "2|3,-2|12,1234|1|1|0|0|2|7|8");

    const ArtificialIntelligence read = readText<ArtificialIntelligence>(ai.serialize());
    EXPECT_FLOAT_EQ(read.awareness.at(12), 1234.0f);
    EXPECT_FLOAT_EQ(read.awareness.at(3), -2.0f);
    EXPECT_TRUE(read.allies.empty());
    EXPECT_TRUE(read.behaviors.empty());
}

TEST(ArtificialIntelligence, TextWithoutTheHostilePartLeavesHostileEmpty)
{
    ArtificialIntelligence ai;
    // Held beforehand to show that a missing part empties the set instead of leaving it alone.
    ai.hostile = {5};
    ai.deserialize("0|1|4|0|2|1|2");
    EXPECT_EQ(ai.visible, (std::set<std::uint32_t>{4}));
    EXPECT_EQ(ai.visibleFriends, (std::set<std::uint32_t>{1, 2}));
    EXPECT_TRUE(ai.hostile.empty());
}

TEST(ArtificialIntelligence, EnemiesAreVisibleEnemiesHostileAndTarget)
{
    ArtificialIntelligence ai;
    ai.visibleEnemies = {1, 2};
    ai.hostile = {2, 3};
    EXPECT_EQ(ai.getEnemies(), (std::set<std::uint32_t>{1, 2, 3}));
    // The target counts as an enemy though it is neither visible nor hostile here.
    ai.target = 9;
    EXPECT_EQ(ai.getEnemies(), (std::set<std::uint32_t>{1, 2, 3, 9}));
}

} // namespace
