// Placing a building: terrain laid at once, constructions beside or away from the player, choices that
// pay twice, and refusals that take nothing.

#include <gtest/gtest.h>

#include "BuildingTestSupport.h"
#include "components/Builder.h"
#include "components/InProgress.h"
#include "data/history/FactionRegistry.h"
#include "systems/building/BuildingPlacement.h"
#include "systems/building/ConstructionWork.h"

namespace {

// Drives placeBuilding through place(), with the player at (3, 3) on level 0 carrying a stack of
// five planks of which two are chosen. The tests look at the returned result, the id of the
// construction, the map layers, the player's action queue and the planks left. `choices` lives as
// long as the fixture and placeBuilding updates it, so one selection can pay for several placings
// until the stack runs short.
class BuildingPlacement : public BuildingWorld
{
  protected:
    void SetUp() override
    {
        BuildingWorld::SetUp();
        planks = makeItem(16);
        give<Stackable>(planks).count = 5;
        carry(player, planks, 0);
        // Two of five allows exactly two payments, 5 to 3 to 1, after which the choice is dropped.
        choices.chosenItems = {{planks, 2}};
        choices.slotItems[0] = planks;
    }

    // `constructed` receives the id of the new site. It stays 0 when terrain is laid or the order
    // is refused, so callers start it at 0.
    PlacementResult place(const std::string& id, Kelvane::GridPosition tile, int& constructed)
    {
        PlacementOrder order;
        order.player = player;
        order.definitionId = id;
        order.position = tile;
        return placeBuilding(manager, order, choices, FactionRegistry::instance(), {}, constructed);
    }

    int plankCount() { return manager.getComponent<Stackable>(planks).count; }

    int planks = 0;
    BuildingChoices choices;
};

TEST_F(BuildingPlacement, BesideThePlayerWorkStartsAtOnceFartherAwayItWaits)
{
    int constructed = 0;
    ASSERT_EQ(place("b_hut", {4, 3, 0}, constructed), PlacementResult::Constructed);
    ASSERT_NE(constructed, 0);
    const InProgress& work = manager.getComponent<InProgress>(constructed);
    EXPECT_EQ(work.progress, 0.0f);
    EXPECT_GE(work.required, 4.0f);
    EXPECT_EQ(work.orderedBy, static_cast<std::uint32_t>(player));
    // The site exists twice, as an entity with InProgress and as a map layer flagged in progress,
    // and the tile has to lead back to the same entity.
    EXPECT_TRUE(RegionMap::instance().topLayerAt({4, 3, 0}).inProgress);
    EXPECT_EQ(RegionMap::instance().usableEntityAt({4, 3, 0}), constructed);
    ASSERT_EQ(manager.getComponent<Actor>(player).actionQueue.size(), 1u);
    EXPECT_EQ(manager.getComponent<Actor>(player).actionQueue.front().target, constructed);
    EXPECT_EQ(plankCount(), 3);

    // Emptied so that an empty queue after the next placing proves that the far site queued
    // nothing, rather than showing the first site's action.
    manager.getComponent<Actor>(player).actionQueue.clear();
    int far = 0;
    ASSERT_EQ(place("b_hut", {10, 10, 0}, far), PlacementResult::Constructed) << "the same stack pays again";
    EXPECT_NE(far, 0);
    EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty()) << "no work queued from afar";
    EXPECT_EQ(plankCount(), 1);
    EXPECT_TRUE(choices.chosenItems.empty());
}

TEST_F(BuildingPlacement, TerrainIsLaidAtOnceOverTheGround)
{
    // Puts a layer in place first: a stack of one afterwards shows that the floor replaced the
    // rock instead of lying on top of it.
    TileLayer rock = EntityDatabase::instance().makeTileEntry("b_rock");
    RegionMap::instance().pushLayer(rock, {5, 5, 0});
    int constructed = 0;
    ASSERT_EQ(place("b_floor", {5, 5, 0}, constructed), PlacementResult::LaidTerrain);
    EXPECT_EQ(constructed, 0);
    const LayerStack& stack = RegionMap::instance().tileAt({5, 5, 0});
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack.front().name, "b_floor");
    EXPECT_TRUE(stack.front().remembered);
    // The choices are not renewed, as 5 planks with 2 chosen can cover both placings.
    EXPECT_EQ(place("b_floor", {6, 5, 0}, constructed), PlacementResult::LaidTerrain);
    EXPECT_EQ(RegionMap::instance().layerCount({6, 5, 0}), 1) << "an empty tile gets the ground too";
}

TEST_F(BuildingPlacement, RefusalsPayNothing)
{
    const int spent = makeItem(16);
    give<Stackable>(spent).count = 1;
    carry(player, spent, 1);
    // The stack is carried and still counts 1, so only this list makes it unfit to pay.
    equipmentOf(player).usedUpItems.push_back(static_cast<std::uint32_t>(spent));
    struct Case
    {
        const char* what;
        std::string id;
        Kelvane::GridPosition tile;
        std::map<int, int> items;
        PlacementResult expected;
    };
    // The first three rows each name a position without a tile, by its level, by its x and by the
    // invalid position. The last pairs the good planks with a spent stack, so the planks must stay
    // untouched although they alone could pay.
    const std::vector<Case> cases{
        {"a level that does not exist", "b_hut", {4, 3, -2}, {{planks, 2}}, PlacementResult::NoLevel},
        {"off the level", "b_hut", {40, 3, 0}, {{planks, 2}}, PlacementResult::NoLevel},
        {"the invalid position", "b_hut", Kelvane::noPosition, {{planks, 2}}, PlacementResult::NoLevel},
        {"an unknown building", "b_palace", {4, 3, 0}, {{planks, 2}}, PlacementResult::UnknownBuilding},
        {"a spent plank", "b_hut", {4, 3, 0}, {{planks, 2}, {spent, 1}}, PlacementResult::PaymentRefused},
    };
    for (const Case& c : cases) {
        choices.chosenItems = c.items;
        // Counted before each attempt, so a site entity created and then left behind by a refused
        // order would be noticed.
        const std::size_t entities = manager.entities.size();
        int constructed = 0;
        EXPECT_EQ(place(c.id, c.tile, constructed), c.expected) << c.what;
        EXPECT_EQ(constructed, 0) << c.what;
        EXPECT_EQ(plankCount(), 5) << c.what;
        EXPECT_EQ(manager.entities.size(), entities) << c.what;
    }
}

} // namespace
