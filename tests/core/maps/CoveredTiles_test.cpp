/*
 * Checks the per-level bits that mark a tile as lying under something, both for the whole map and
 * for a single column. The whole-map pass is tried on small hand-made stacks, then compared with a
 * literal reference version on random ones. The two routes treat old bits differently:
 * computeCoveredTiles keeps those already set below another level, while updateCoveredColumn
 * clears a bit that has no ground above it.
 */
#include <random>

#include <gtest/gtest.h>

#include "core/maps/LiteralCoveredTiles.h"
#include "core/maps/RegionMapTestSupport.h"

namespace {

using Kelvane::GridPosition;

class CoveredTiles : public RegionMapTest
{
  protected:
    bool bit(int z, int x, int y) const
    {
        // Bits are stored row by row, so (7, 0) is index 7. The level at z must exist, as the
        // pointer is used unchecked.
        return map.levelAt(z)->covered[static_cast<std::size_t>(x + y * LocalMap::kLevelSide)];
    }
    std::size_t bitsSet(int z) const
    {
        const std::vector<bool>& covered = map.levelAt(z)->covered;
        return static_cast<std::size_t>(std::count(covered.begin(), covered.end(), true));
    }
};

TEST_F(CoveredTiles, ATileIsCoveredByLayersOnTheLevelAbove)
{
    map.setLevelMap(LocalMap(), {0, 0, 0});
    LocalMap upper;
    upper.pushLayer(floorLayer(), {10, 10, 0});
    // A stale bit on the top level, there to show that the pass wipes it.
    upper.covered[5] = true;
    map.setLevelMap(upper, {0, 0, 1});
    map.computeCoveredTiles();
    EXPECT_TRUE(bit(0, 10, 10));
    EXPECT_EQ(bitsSet(0), 1u);
    EXPECT_EQ(bitsSet(1), 0u) << "nothing above the top level";
}

TEST_F(CoveredTiles, BitsSetBeforeStaySetUnderALevelAbove)
{
    map.setLevelMap(LocalMap(), {0, 0, 0});
    map.setLevelMap(LocalMap(), {0, 0, 1});
    map.insertGroundLayer(floorLayer(), {3, 4, 1});
    map.levelAt(0)->covered[7] = true;
    map.computeCoveredTiles();
    EXPECT_TRUE(bit(0, 3, 4));
    EXPECT_TRUE(bit(0, 7, 0)) << "set before, so skipped";
    EXPECT_FALSE(bit(1, 3, 4)) << "the top level is cleared whole";
}

// Random stacks of levels with gaps between them, some tiles roofed, some bits set beforehand.
TEST_F(CoveredTiles, TheBitsMatchTheLiteralPassesOverRandomLevelStacks)
{
    // The fixed seed repeats the same layouts on each run, so a failure can be reproduced from its
    // layout number.
    std::mt19937 random(113);
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE(layout);
        RegionMap reference;
        map.clearLevelMaps();
        int z = -2;
        // Two to four levels, each one to three above the last, so z runs from -2 to 7 at most.
        const int levels = 2 + static_cast<int>(random() % 3);
        for (int i = 0; i < levels; ++i) {
            LocalMap level;
            // A roof over a random patch, more of it on some levels than on others.
            const int share = static_cast<int>(random() % 100);
            for (int x = 0; x < LocalMap::kLevelSide; ++x)
                for (int y = 0; y < LocalMap::kLevelSide; ++y) {
                    if (static_cast<int>(random() % 100) < share)
                        level.pushLayer(floorLayer(), {x, y, 0});
                    if (random() % 50 == 0)
                        level.covered[static_cast<std::size_t>(x + y * LocalMap::kLevelSide)] = true;
                }
            // Both maps get the same level, preset bits included, before either pass runs;
            // otherwise the results could not be compared.
            map.setLevelMap(level, {0, 0, z});
            reference.setLevelMap(level, {0, 0, z});
            z += 1 + static_cast<int>(random() % 3);
        }
        map.computeCoveredTiles();
        literal::computeCoveredTiles(reference);
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
            // Identical insertions should fill the same slots in both maps, so this one check also
            // guards the access to map below.
            if (reference.levelInSlot(slot) == nullptr)
                continue;
            EXPECT_EQ(map.levelInSlot(slot)->covered, reference.levelInSlot(slot)->covered)
                << "level " << reference.levelKey(slot).z;
        }
    }
}

TEST_F(CoveredTiles, AColumnIsCoveredBeneathItsHighestGround)
{
    for (int z : {0, 1, 2})
        map.setLevelMap(LocalMap(), {0, 0, z});
    map.pushLayer(floorLayer(), {4, 4, 0});
    map.pushLayer(floorLayer(), {4, 4, 2});
    // An entity alone is no ground.
    map.pushLayer(entityLayer(), {4, 4, 1});
    map.levelAt(2)->covered[4 + 4 * LocalMap::kLevelSide] = true;
    // There is no level 7: the call works on the whole column at (4, 4), whatever z it is given.
    // The highest ground is at 2, so 0 and 1 become covered and the bit preset on 2 is cleared.
    map.updateCoveredColumn({4, 4, 7});
    EXPECT_TRUE(bit(0, 4, 4));
    EXPECT_TRUE(bit(1, 4, 4));
    EXPECT_FALSE(bit(2, 4, 4));

    // Without ground anywhere nothing is covered.
    map.updateCoveredColumn({5, 4, 0});
    for (int z : {0, 1, 2})
        EXPECT_FALSE(bit(z, 5, 4));
    // Nothing is expected of this position outside the levels except that the call returns.
    map.updateCoveredColumn({-1, 500, 0});
}

} // namespace
