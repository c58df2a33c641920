/*
 * Checks that a map answers walking questions the same whether or not a PassWalkTiles pass is
 * open. A pass is opened for one manager by a scoped Open object and closed when that object goes
 * out of scope; meanwhile the map's passability checks and path searches for that manager may use
 * the pass's answers. The count given to Open selects how it reads: 1 goes tile by tile, 100000
 * takes the whole level. The expected results come from LocalMap::canEnter or from the same search
 * run with no pass open.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/map/PathFinding.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Health.h"
#include "components/Openable.h"
#include "core/maps/PassWalkTiles.h"
#include "core/maps/RegionMapTestSupport.h"

namespace {

using Kelvane::GridPosition;

// Holds one small level with every kind of tile and the comparison run over it. buildLevel() must
// come first, because level() dereferences the map's level at height 0.
class PassWalkTilesTest : public RegionMapTest
{
  protected:
    // Wider than high, so that a tile read at the wrong index answers for another kind of tile.
    // Rows from top: '.' floor, '#' wall, 'd' door, 'c' creature, 'h' harmful surface, ' ' nothing.
    void buildLevel()
    {
        const std::vector<std::string> rows{
            ".#dch. ",
            "c..#.hd",
            " dh.c#.",
        };
        LocalMap level({static_cast<int>(rows[0].size()), static_cast<int>(rows.size())});
        for (int y = 0; y < level.height(); ++y)
            for (int x = 0; x < level.width(); ++x) {
                // The row is y and the column is x, so the 'd' at the third place of the top row
                // is tile {2, 0}.
                const char cell = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                // Leaves the stack empty, which gives the comparison tiles that lack even a floor.
                if (cell == ' ')
                    continue;
                level.pushLayer(floorLayer(), {x, y, 0});
                if (cell == '#')
                    level.pushLayer(wallLayer(), {x, y, 0});
                if (cell != 'd' && cell != 'c' && cell != 'h')
                    continue;
                // Doors and creatures pass true and the harmful surface passes false; the
                // component added next is what tells these things apart.
                TileLayer thing = entityLayer(cell != 'h');
                if (cell == 'd')
                    manager.addComponent(thing.entityId, Openable{});
                if (cell == 'c') {
                    manager.addComponent(thing.entityId, Health{});
                    manager.addComponent(thing.entityId, Actor{});
                }
                if (cell == 'h')
                    manager.addComponent(thing.entityId, DamageApplier{});
                level.pushLayer(thing, {x, y, 0});
            }
        // Done once the level is complete, since the questions are put to the map and not to this
        // local copy.
        map.setLevelMap(level, {0, 0, 0});
    }

    const LocalMap& level() const { return *map.levelAt(0); }

    // Every tile (and one beyond each edge) under all four questions, against the level itself.
    void expectAnswersOfTheLevel(const std::string& pass)
    {
        // Runs from -1 to the width and height inclusive, so the 7 by 3 level gives 9 * 5 = 45
        // tiles, each asked under four combinations of the two flags.
        for (int x = -1; x <= level().width(); ++x)
            for (int y = -1; y <= level().height(); ++y)
                for (const bool creaturesBlock : {false, true})
                    for (const bool doorsOpen : {false, true}) {
                        const GridPosition tile{x, y, 0};
                        const bool inside = map.isInBounds(tile);
                        // The bounds test comes first so that the level is never asked about a
                        // tile beyond its edge; such a tile is expected to be impassable.
                        const bool expected = inside && level().canEnter(manager, tile, creaturesBlock, doorsOpen);
                        EXPECT_EQ(map.isPassable(manager, tile, creaturesBlock, doorsOpen), expected)
                            << pass << ": " << x << "," << y << " creatures block " << creaturesBlock
                            << ", doors open " << doorsOpen;
                        // isBlocked must be the exact opposite everywhere, so a tile outside the
                        // map counts as blocked.
                        EXPECT_EQ(map.isBlocked(manager, tile, creaturesBlock, doorsOpen), !expected) << pass;
                    }
    }
};

TEST_F(PassWalkTilesTest, APassAnswersAsTheLevelWhetherItReadsTileByTileOrTheWholeLevel)
{
    buildLevel();
    PassWalkTiles pass;
    {
        const PassWalkTiles::Open open(pass, manager, 1);
        expectAnswersOfTheLevel("tile by tile");
    }
    {
        // Reopens the pass used just above, after its first Open has ended with its block, so
        // switching the way of reading is covered as well.
        const PassWalkTiles::Open open(pass, manager, 100000);
        expectAnswersOfTheLevel("whole level");
    }
}

TEST_F(PassWalkTilesTest, AChangeBetweenPassesIsSeenAndAPassServesOnlyItsManager)
{
    buildLevel();
    const GridPosition wall{1, 0, 0};
    PassWalkTiles pass;
    {
        const PassWalkTiles::Open open(pass, manager, 1);
        EXPECT_FALSE(map.isPassable(manager, wall, false, true));
    }
    // Clearing takes the floor away with the wall, so a floor is laid again to leave an ordinary
    // open tile.
    map.clearTile(wall);
    map.pushLayer(floorLayer(), wall);
    {
        const PassWalkTiles::Open open(pass, manager, 1);
        EXPECT_TRUE(map.isPassable(manager, wall, false, true)) << "a new pass reads the tile again";
    }

    // Within another manager's pass, and after a pass closed, every question reads the map.
    Manager other;
    // This Open lasts to the end of the test, so both changes below happen while a pass is open,
    // though not one for the manager that asks.
    PassWalkTiles otherPass;
    const PassWalkTiles::Open open(otherPass, other, 100000);
    EXPECT_EQ(PassWalkTiles::openFor(manager), nullptr);
    // Seen by the very next question, as no pass answers for this manager.
    map.pushLayer(wallLayer(), wall);
    EXPECT_FALSE(map.isPassable(manager, wall, false, true));
    map.clearTile(wall);
    map.pushLayer(floorLayer(), wall);
    EXPECT_TRUE(map.isPassable(manager, wall, false, true));
}

// Searches read the pass's answers directly once it is open: the ways they find, and what they cost,
// must be those of the searches that ask the level tile by tile.
TEST_F(PassWalkTilesTest, SearchesWithinAPassFindTheWaysOfSearchesWithout)
{
    // Walls in a pattern that is not the same across the diagonal, so that a tile read at its mirror
    // image answers wrongly, and creatures standing about.
    LocalMap level =
        floorLevel(manager, [](int x, int y) { return (x * 7 + y * 3) % 11 == 0 && y % 5 != 0; });
    for (int x = 3; x < 60; x += 4)
        for (int y = 2; y < 60; y += 3) {
            // Keeps creatures off the walls and off other tiles that cannot be entered.
            if (!level.canEnter(manager, {x, y, 0}, true, true))
                continue;
            TileLayer body = entityLayer(true);
            manager.addComponent(body.entityId, Health{});
            manager.addComponent(body.entityId, Actor{});
            level.pushLayer(body, {x, y, 0});
        }
    map.setLevelMap(level, {0, 0, 0});
    struct Route
    {
        GridPosition from;
        GridPosition to;
    };
    // Covers one long way in both directions, a single step, and crossings along the other
    // diagonal. No end lies on the wall pattern: {1, 1} gives 7 + 3 = 10, and the others have y
    // divisible by 5.
    const std::vector<Route> routes{
        {{1, 1, 0}, {50, 40, 0}},   {{50, 40, 0}, {1, 1, 0}}, {{0, 30, 0}, {45, 0, 0}},
        {{20, 20, 0}, {21, 20, 0}}, {{5, 55, 0}, {55, 5, 0}},
    };
    for (const Route& route : routes)
        for (const bool creaturesBlock : {false, true}) {
            // The counters are shared by all searches, so they are zeroed before each one to count
            // that search alone.
            Kelvane::levelSearchStats() = {};
            const std::vector<GridPosition> asked =
                map.findPath(manager, route.from, route.to, 3000, creaturesBlock, true, octileDistance, true);
            // Copied out now, because the searches below zero the counters again.
            const std::uint64_t askedExpansions = Kelvane::levelSearchStats().expansions;
            // Without a found way the comparison could succeed on two empty paths and prove
            // nothing.
            ASSERT_FALSE(asked.empty());
            for (const int searches : {1, 100000}) {
                // Declared inside the loop, so the pass is closed before the next reference
                // search, which must run without one.
                PassWalkTiles pass;
                const PassWalkTiles::Open open(pass, manager, searches);
                Kelvane::levelSearchStats() = {};
                EXPECT_EQ(map.findPath(manager, route.from, route.to, 3000, creaturesBlock, true,
                                       octileDistance, true),
                          asked)
                    << route.to.x << "," << route.to.y << " creatures block " << creaturesBlock
                    << ", searches " << searches;
                // Equal paths alone could hide a search that took a different course; equal
                // expansions show that it did the same amount of work.
                EXPECT_EQ(Kelvane::levelSearchStats().expansions, askedExpansions);
            }
        }
}

} // namespace
