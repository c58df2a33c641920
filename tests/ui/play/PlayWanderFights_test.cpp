// Whose harm a fall of the wanderer's target may be: the log tells another's blow only where the player
// sees the striker, so a fall with no line is laid on the player only when nobody else went for it.

#include <gtest/gtest.h>

#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "systems/building/BuildingTestSupport.h"
#include "ui/play/PlayWander.h"

namespace {

using WanderHarm = BuildingWorld;

TEST_F(WanderHarm, IsAnothersWhileTheyGoForTheTargetOrWearItDown)
{
    struct Case
    {
        const char* what;
        // Whose queue holds an action on whom: 0 nobody, 1 the villager on the target, 2 the villager on
        // the player, 3 the player on the target.
        int going;
        // Where the villager stands, and whether it counts the target an enemy.
        Kelvane::GridPosition villagerAt;
        bool enemy;
        // Whose harm over time is on the target: 0 none, 1 the villager's, 2 the player's, 3 the
        // villager's not yet begun.
        int harm;
        bool others;
    };
    const Case cases[] = {
        {"the player alone at it", 3, {5, 3, 0}, false, 0, false},
        {"a villager striking it behind the player", 1, {5, 3, 0}, false, 0, true},
        {"a villager set against it beside it, between its blows", 0, {5, 3, 0}, true, 0, true},
        {"a villager set against it, three tiles off", 0, {7, 3, 0}, true, 0, false},
        {"a villager going for the player", 2, {5, 3, 0}, false, 0, false},
        {"the villager's poison on it", 3, {5, 3, 0}, false, 1, true},
        {"the player's own poison on it", 3, {5, 3, 0}, false, 2, false},
        {"a poison of the villager's not begun", 0, {5, 3, 0}, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int target = spawnActor({4, 3, 0});
        const int villager = spawnActor(c.villagerAt);
        give<ArtificialIntelligence>(villager);
        if (c.enemy)
            manager.getComponent<ArtificialIntelligence>(villager).visibleEnemies.insert(
                static_cast<std::uint32_t>(target));
        if (c.going == 1 || c.going == 2)
            manager.getComponent<Actor>(villager).actionQueue.emplace_back(
                ActionType::MeleeAttacking, "Melee", c.going == 1 ? target : player);
        if (c.going == 3)
            manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::MeleeAttacking, "Melee",
                                                                         target);
        if (c.harm != 0) {
            DamageOverTime poison;
            poison.source = static_cast<std::uint32_t>(c.harm == 2 ? player : villager);
            poison.lastTick = c.harm == 3 ? -1.0f : 5.0f;
            give<Effects>(target).damageOverTime[static_cast<int>(DamageOverTimeKind::Poison)] = poison;
        }
        EXPECT_EQ(wanderHarmedByOthers(manager, target, player), c.others);
        manager.getComponent<Actor>(player).actionQueue.clear();
        manager.destroyEntity(target);
        manager.destroyEntity(villager);
    }
}

} // namespace
