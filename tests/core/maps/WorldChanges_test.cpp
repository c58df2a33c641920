/*
 * Checks the record of world-wide changes: unique entity ids are stored once in the order they
 * came, may be added and looked up from several threads, and vanish together with the rules and
 * flags on clear.
 */
#include <thread>

#include <gtest/gtest.h>

#include "core/maps/WorldChanges.h"

namespace {

TEST(WorldChanges, UniqueEntitiesAreKeptOnceAndFoundByExactId)
{
    WorldChanges changes;
    EXPECT_FALSE(changes.hasUniqueEntity("dragon"));
    changes.addUniqueEntity("dragon");
    changes.addUniqueEntity("lich");
    changes.addUniqueEntity("dragon");
    EXPECT_EQ(changes.uniqueEntities, (std::vector<std::string>{"dragon", "lich"}));
    EXPECT_TRUE(changes.hasUniqueEntity("lich"));
    // A prefix of a stored id must not match.
    EXPECT_FALSE(changes.hasUniqueEntity("drag"));
    EXPECT_FALSE(changes.hasUniqueEntity(""));
}

TEST(WorldChanges, SpawningThreadsAppendEachIdOnce)
{
    WorldChanges changes;
    std::vector<std::thread> spawners;
    for (int t = 0; t < 4; ++t)
        spawners.emplace_back([&changes] {
            // Each id is offered 16 times, four times by each of four threads, while lookups run
            // in between. Unless check and append happen as one step, duplicates could push the
            // size past 50.
            for (int i = 0; i < 200; ++i) {
                changes.addUniqueEntity("unique_" + std::to_string(i % 50));
                changes.hasUniqueEntity("unique_7");
            }
        });
    for (std::thread& spawner : spawners)
        spawner.join();
    EXPECT_EQ(changes.uniqueEntities.size(), 50u);
}

TEST(WorldChanges, ClearingLeavesNothingOfTheWorld)
{
    WorldChanges changes;
    // Every field checked below first gets a non-default value, so clear has something to undo.
    changes.destroyedEverywhere.insert("wolf");
    changes.replacedEverywhere["wolf"] = {"ghost_wolf"};
    changes.fatigueDisabled = changes.hearingDisabled = changes.bloodDrinkable = true;
    changes.craftingDurabilityInfinite = changes.teleportEnabled = true;
    changes.durabilityReduction = 4;
    changes.addUniqueEntity("dragon");
    changes.clear();
    EXPECT_TRUE(changes.destroyedEverywhere.empty());
    EXPECT_TRUE(changes.replacedEverywhere.empty());
    EXPECT_FALSE(changes.fatigueDisabled || changes.hearingDisabled || changes.bloodDrinkable ||
                 changes.craftingDurabilityInfinite || changes.teleportEnabled);
    EXPECT_EQ(changes.durabilityReduction, 0);
    EXPECT_FALSE(changes.hasUniqueEntity("dragon"));
}

} // namespace
