#include <gtest/gtest.h>

#include "data/character/RaceSettlement.h"
#include "worldgen/CarvedPassages.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

constexpr int kCarveSide = 30;

class CarvedPassages : public LocalMapTest
{
  protected:
    CarvedPassages()
    {
        definitions["timber_wall"] = thingDefinition("timber_wall", {"collidable"});
        loadDefinitions();
        startOnGrass(kCarveSide);
    }

    void put(const std::string& name, const Kelvane::GridPosition& at)
    {
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        ASSERT_NE(entity, 0) << name;
        map.levelAt(at.z)->pushLayer(makeTileEntry(manager, entity), at);
    }
};

TEST_F(CarvedPassages, ATreeIsDugOnlyWhereDiggingItOpensNothingButGroundRockAndDoors)
{
    struct Case
    {
        const char* neighbour; // beside the tree, east; nullptr for open grass all round
        bool carvable;
    };
    const std::vector<Case> cases{
        {nullptr, true}, {"timber_wall", false}, {"hillside", true}, {"rock", true}, {"door", true},
        {"tree", true},   {"pebble", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neighbour == nullptr ? "open" : c.neighbour);
        startOnGrass(kCarveSide);
        put("tree", {10, 10, 0});
        if (c.neighbour != nullptr)
            put(c.neighbour, {11, 10, 0});
        EXPECT_EQ(judgeCarvable(manager, settings, {10, 10, 0}, map.topLayerAt({10, 10, 0})), c.carvable);
    }
}

TEST_F(CarvedPassages, TheGridLetsThroughOpenFloorEvenWhenItsNameMayNotBeDug)
{
    put("timber_wall", {5, 5, 0});
    put("hillside", {6, 5, 0});
    put("tree", {7, 5, 0});
    put("timber_wall", {7, 6, 0});
    RaceSettlement race;
    race.nonCarvables = {"grass", "hillside"};
    race.carvables = {"timber_wall"};
    BuildingInstance centre;
    centre.position = {0, 0, -5};
    const Kelvane::MapForCarving grid = initCarvingGrid(manager, 0, centre, settings, race);
    EXPECT_TRUE(grid.isPassable(nullptr, {2, 2, 0}, false, false)) << "bare grass, though listed as not to be dug";
    EXPECT_TRUE(grid.isPassable(nullptr, {5, 5, 0}, false, false)) << "a wall the race digs";
    EXPECT_FALSE(grid.isPassable(nullptr, {6, 5, 0}, false, false)) << "hill wall the race may not dig";
    EXPECT_FALSE(grid.isPassable(nullptr, {7, 5, 0}, false, false)) << "a tree against a building wall";
}

} // namespace
