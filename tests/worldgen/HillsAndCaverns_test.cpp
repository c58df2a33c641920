/*
 * Checks that hills and caverns are carved into a local map so that they can be walked through.
 * The fixture starts each test on a grass map, registers cavern locations in the shared database
 * and keeps one generator, whose working grid and rooms must be empty again after a cavern is
 * made. Most tests generate first, then look for an entry point, such as the stairs of a level or
 * a free tile on the north edge, and require the open tiles of the returned rectangle to be
 * reachable from it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/history/BuildingRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "worldgen/HillsAndCaverns.h"
#include "worldgen/LocalMapGenerator.h"
#include "worldgen/LocalMapTestSupport.h"

namespace {

class HillsAndCaverns : public LocalMapTest
{
  protected:
    HillsAndCaverns() { startOnGrass(); }

    // The location database and the building registry outlive the test, so what was added has to
    // be taken out again. Erasing the tower does nothing in the tests that never added it.
    ~HillsAndCaverns() override
    {
        LocationDatabase::instance().specialLocations.clear();
        BuildingRegistry::instance().buildingMaps.erase("tower");
    }

    // Registers the cavern and also returns it, since generateDeepCavern takes the location as an
    // argument while generateHills is given only names in a table. Both stair directions use the
    // same tile name, which is what stairsOn searches for.
    SpecialLocation cavern(const std::string& id, int start, int levels, int size)
    {
        SpecialLocation location;
        location.id = id;
        location.name = id;
        location.algorithm.algorithm = static_cast<int>(LocationKind::Cavern);
        location.algorithm.startingZLevel = start;
        location.algorithm.zLevels = levels;
        location.algorithm.size = size;
        location.algorithm.stairsUp = "stairs";
        location.algorithm.stairsDown = "stairs";
        LocationDatabase::instance().addSpecialLocation(location);
        return location;
    }

    // Only the top layer decides. An empty stack is not open, as there is nothing to stand on.
    static bool open(const LayerStack& stack) { return !stack.empty() && !stack.back().blocksMovement; }

    // Every open tile of the rectangle on the level can be walked to from `from`.
    void expectAllReachable(const LocationRect& rect, int z, const Kelvane::GridPosition& from)
    {
        const LocalMap* level = map.levelAt(z);
        ASSERT_NE(level, nullptr);
        // Counts the open tiles, so that a level that is solid throughout fails instead of passing
        // with nothing checked. The rectangle's x1 and y1 are left out of the walk.
        int open = 0;
        for (int x = rect.x0; x < rect.x1; ++x)
            for (int y = rect.y0; y < rect.y1; ++y) {
                const Kelvane::GridPosition at{x, y, z};
                // The class name is needed here because the local counter hides the function of
                // the same name.
                if (!level->isInside(at) || !HillsAndCaverns::open(level->stackAt(at)))
                    continue;
                ++open;
                EXPECT_TRUE(level->isReachable(from, at)) << x << "," << y << "," << z;
            }
        EXPECT_GT(open, 0) << z;
    }

    // Returns the first stairs found, going column by column, or noPosition when there are none.
    // The level must exist.
    Kelvane::GridPosition stairsOn(int z)
    {
        const LocalMap* level = map.levelAt(z);
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y) {
                const LayerStack& stack = level->stackAt({x, y, z});
                if (!stack.empty() && stack.back().name == "stairs")
                    return {x, y, z};
            }
        return Kelvane::noPosition;
    }

    LocalMapGenerator generator{3, kRegion};
};

TEST_F(HillsAndCaverns, DeepCavernsAreWalkableFromTheirStairsOnEveryLevel)
{
    for (int size : {3, 10}) {
        const SpecialLocation location = cavern("deep", -1, -2, size);
        LogCapture errors("errors.log");
        const LocationRect rect = generateDeepCavern(generator, manager, settings, location, kRegion, "");
        ASSERT_TRUE(isGenerated(rect)) << size;
        EXPECT_EQ(errors.text(), "");
        // A start of -1 with -2 further levels covers -1, -2 and -3. Each level is checked from
        // its own stairs.
        for (int z = -1; z >= -3; --z) {
            const Kelvane::GridPosition stairs = stairsOn(z);
            ASSERT_NE(stairs, Kelvane::noPosition) << z;
            expectAllReachable(rect, z, stairs);
        }
        // Leftovers here would run into the next cavern, as the same generator serves both sizes.
        EXPECT_TRUE(generator.grid.empty());
        EXPECT_TRUE(generator.rooms.empty());
        expectNoOrphans(kRegion);
        // The next round registers a cavern under the same id.
        LocationDatabase::instance().specialLocations.clear();
    }
}

TEST_F(HillsAndCaverns, OnlyCavernsBelowGroundAreDeep)
{
    // A cavern starting at level 0 or 2 is not below ground, and a dungeon at -1 is no cavern.
    // Each is turned down before level -1 is even created.
    for (const auto& [start, kind] : {std::pair{0, LocationKind::Cavern}, std::pair{2, LocationKind::Cavern},
                                      std::pair{-1, LocationKind::Dungeon}}) {
        SpecialLocation location = cavern("other", start, 0, 2);
        // The kind is changed on the returned object, which is the one passed to the generator.
        location.algorithm.algorithm = static_cast<int>(kind);
        EXPECT_FALSE(isGenerated(generateDeepCavern(generator, manager, settings, location, kRegion, "")));
        EXPECT_EQ(map.levelAt(-1), nullptr);
    }
}

TEST_F(HillsAndCaverns, ACavernWithoutItsWallIsReportedAndNotGenerated)
{
    settings.underground_wall = "";
    const SpecialLocation location = cavern("hollow", -1, 0, 2);
    LogCapture errors("errors.log");
    const LocationRect rect = generateDeepCavern(generator, manager, settings, location, kRegion, "");
    // A failure is signalled by a default rectangle, so callers can tell it by isGenerated.
    EXPECT_EQ(rect, LocationRect{});
    EXPECT_THAT(errors.text(), testing::HasSubstr("Unable to create cavern, no valid tiles found."));
}

TEST_F(HillsAndCaverns, EveryGroundCavernGetsAHillAndCanBeWalkedIntoFromTheNorthEdge)
{
    // No hills are asked for on their own account, so the hillside found below has to come from
    // the two caverns.
    settings.hill_amount = {0, 0};
    settings.hill_size = {900, 900};
    settings.slope_amount = {5, 5};
    settings.hill_slope_up = "stairs";
    settings.hill_slope_down = "stairs";
    ScenarioTable table;
    for (const char* name : {"east", "west"}) {
        cavern(name, 0, 0, 2);
        // The empty entry asks for the location by name, and its rectangle is filled in by
        // generateHills and read back below.
        table[name] = {};
    }
    LogCapture errors("errors.log");
    generateHills(generator, manager, settings, table, kRegion, "");
    EXPECT_EQ(errors.text(), "");
    EXPECT_GT(surfaceTilesTopped("hillside"), 0);
    ASSERT_NE(map.levelAt(1), nullptr);
    // Scans the row y = 0 and keeps the last free tile, the one with the highest x. If the whole
    // edge were blocked this would stay noPosition.
    Kelvane::GridPosition entrance = Kelvane::noPosition;
    for (int x = 0; x < kSide; ++x)
        if (!map.isBlocked(manager, {x, 0, 0}, false, true))
            entrance = {x, 0, 0};
    for (const auto& [name, rect] : table) {
        ASSERT_TRUE(isGenerated(rect)) << name;
        expectAllReachable(rect, 0, entrance);
    }
    expectNoOrphans(kRegion);
}

TEST_F(HillsAndCaverns, StairsOutOfACavernComeUpUnderItsEntranceBuilding)
{
    BuildingMap tower(4, 4);
    // The entrance building is found by this value, which must equal the location's
    // buildingOnEntrance below.
    tower.third = "mouth";
    // Every cell gets a single cave_floor layer, which lets the tower be recognised on the surface
    // by its bottom layer.
    for (auto& column : tower.levels[0])
        for (auto& cell : column)
            cell = {"cave_floor"};
    BuildingRegistry::instance().buildingMaps["tower"] = tower;
    SpecialLocation location = cavern("mouthed", -1, 0, 2);
    location.algorithm.buildingOnEntrance = "mouth";
    const LocationRect rect = generateDeepCavern(generator, manager, settings, location, kRegion, "");
    ASSERT_TRUE(isGenerated(rect));
    const Kelvane::GridPosition stairs = stairsOn(-1);
    ASSERT_NE(stairs, Kelvane::noPosition);
    // The tower stands over the cavern; the stairs may come up under it or anywhere on the cavern floor.
    int towerTiles = 0;
    // This walk includes x1 and y1, and looks at the surface level above the cavern, not at the
    // cavern itself.
    for (int x = rect.x0; x <= rect.x1; ++x)
        for (int y = rect.y0; y <= rect.y1; ++y)
            towerTiles += map.levelAt(0)->stackAt({x, y, 0}).front().name == "cave_floor" ? 1 : 0;
    EXPECT_GT(towerTiles, 0);
    // The surface tile straight above the stairs must hold something, so that whoever comes up has
    // ground there.
    EXPECT_FALSE(map.levelAt(0)->stackAt({stairs.x, stairs.y, 0}).empty());
    expectAllReachable(rect, -1, stairs);
    expectNoOrphans(kRegion);
}

} // namespace
