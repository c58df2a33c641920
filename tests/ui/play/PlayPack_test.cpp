// What the wanderer may carry into the player's pack, and what it lightens the load by when the player
// carries more than it can walk with.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/stats/DerivedStatistics.h"
#include "systems/building/BuildingTestSupport.h"
#include "ui/play/PlayWorldChecks.h"

namespace {

class PlayPack : public BuildingWorld
{
  protected:
    // A stack of the fixture's definition in the player's backpack entry.
    int hold(const std::string& definition, int count, std::size_t entry)
    {
        const int item = EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0, 0);
        EXPECT_NE(item, 0) << definition;
        if (manager.has<Stackable>(item))
            manager.getComponent<Stackable>(item).count = count;
        carry(player, item, entry);
        ItemHelper::recomputeCarriedWeight(manager, equipmentOf(player));
        return item;
    }

    void fillPackWith(const std::string& definition)
    {
        for (std::size_t k = 0; k < equipmentOf(player).backpack.size(); ++k)
            if (equipmentOf(player).backpack[k] == 0)
                hold(definition, 1, k);
    }

    float capacity() { return ItemHelper::carryCapacity(manager, player, getCarryAttribute(manager, player)); }
};

// The wanderer's carried materials once filled a long run's pack until the give found no room and the
// run died; before that the player stood under their weight for hundreds of actions. A give the pack
// cannot hold, or whose weight would leave the player unable to walk, is refused before anything is made.
TEST_F(PlayPack, RefusesStacksThatFindNoEntryOrWouldWeighThePlayerDown)
{
    // Iron (2.0 a unit), stone, glass and feathers stack; a sword takes an entry of its own.
    struct Case
    {
        const char* what;
        // The pack's entries but the last two hold a feather each; the last two hold these.
        std::vector<std::pair<std::string, int>> held;
        std::vector<std::pair<std::string, int>> given;
        const char* refusal;
    };
    const Case cases[] = {
        {"into an empty entry", {}, {{"t_iron", 2}}, ""},
        {"one stack each into the two entries left", {}, {{"t_iron", 1}, {"t_stone", 1}}, ""},
        {"onto a stack of its kind in a full pack", {{"t_iron", 1}, {"t_stone", 1}}, {{"t_iron", 2}}, ""},
        {"a kind no stack holds into a full pack", {{"t_iron", 1}, {"t_stone", 1}}, {{"t_glass", 1}}, "no room"},
        {"two swords into one free entry", {{"t_iron", 1}}, {{"t_sword", 2}}, "no room"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        equipmentOf(player).backpack.assign(kBaseBackpackSize, 0);
        const std::size_t last = kBaseBackpackSize - 1;
        for (std::size_t k = 0; k + 2 < kBaseBackpackSize; ++k)
            hold("t_feather", 1, k);
        for (std::size_t k = 0; k < c.held.size(); ++k)
            hold(c.held[k].first, c.held[k].second, last - k);
        const std::string refused = playPackRefuses(manager, player, c.given);
        if (*c.refusal == '\0')
            EXPECT_EQ(refused, "");
        else
            EXPECT_NE(refused.find(c.refusal), std::string::npos) << refused;
    }

    // By weight: what brings the load to the capacity is carried, a unit more is not.
    equipmentOf(player).backpack.assign(kBaseBackpackSize, 0);
    ItemHelper::recomputeCarriedWeight(manager, equipmentOf(player));
    const int units = static_cast<int>(capacity() / 2.0f);
    ASSERT_GT(units, 1);
    EXPECT_EQ(playPackRefuses(manager, player, {{"t_iron", units}}), "");
    const std::string heavy = playPackRefuses(manager, player, {{"t_iron", units + 1}});
    EXPECT_NE(heavy.find("more than"), std::string::npos) << heavy;
    hold("t_iron", units, 0);
    EXPECT_NE(playPackRefuses(manager, player, {{"t_iron", 1}}), "") << "onto the stack held";
}

// The load is lightened by its heaviest stack, however its weight is made of units; a pack of nothing
// that weighs names no entry.
TEST_F(PlayPack, AnOverloadedPlayerDropsTheHeaviestStackFirst)
{
    EXPECT_EQ(playHeaviestPackEntry(manager, player), -1);
    EXPECT_FALSE(playOverloaded(manager, player));
    hold("t_helm", 1, 0);
    hold("t_iron", 3, 4);
    hold("t_sword", 1, 7);
    EXPECT_EQ(playHeaviestPackEntry(manager, player), 4) << "three iron (6.0) over a helm (4.0)";
    EXPECT_FALSE(playOverloaded(manager, player));
    const int more = static_cast<int>(capacity() / 2.0f);
    const int stack = hold("t_stone", more, 9);
    EXPECT_EQ(playHeaviestPackEntry(manager, player), 9);
    EXPECT_TRUE(playOverloaded(manager, player));
    manager.getComponent<Stackable>(stack).count = 1;
    ItemHelper::recomputeCarriedWeight(manager, equipmentOf(player));
    EXPECT_FALSE(playOverloaded(manager, player));
}

// A load made by worn things alone, or one a drop did not lighten, once dealt a long run nothing but
// drops: the wanderer lightens a pack only by what it holds, and goes on with other things in between.
TEST_F(PlayPack, LightensAnOverloadedPackOnlyByWhatItHoldsAndNeverTwiceInARow)
{
    const int units = static_cast<int>(capacity() / 2.0f) + 1;
    struct Case
    {
        const char* what;
        bool wornLoad;
        bool packLoad;
        bool unloadedLast;
        bool unloads;
    };
    const Case cases[] = {
        {"nothing heavy", false, false, false, false},
        {"a pack too heavy", false, true, false, true},
        {"a pack too heavy, lightened the action before", false, true, true, false},
        {"a worn load too heavy, an empty pack", true, false, false, false},
        {"a worn load too heavy and a pack that weighs", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        equipmentOf(player).backpack.assign(kBaseBackpackSize, 0);
        equipmentOf(player).slots.fill(0);
        if (c.wornLoad) {
            const int worn =
                EntityDatabase::instance().createEntity("t_iron", Kelvane::noPosition, manager, 0, 0);
            manager.getComponent<Stackable>(worn).count = units;
            wear(player, worn, 0);
        }
        if (c.packLoad)
            hold("t_iron", units, 3);
        ItemHelper::recomputeCarriedWeight(manager, equipmentOf(player));
        EXPECT_EQ(playOverloaded(manager, player), c.wornLoad || c.packLoad);
        EXPECT_EQ(playUnloadsNext(manager, player, c.unloadedLast), c.unloads);
    }
}

} // namespace
