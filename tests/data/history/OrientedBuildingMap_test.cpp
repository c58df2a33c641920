/*
 * Checks how BuildingRegistry turns and mirrors a building map when it is placed. The small map
 * names each cell after its place, so a moved cell tells where it came from. One test draws
 * orientations at random and compares each cell with cellBeforeTurn, a separate statement of the
 * turn rules; the other fixes the edge and checks the orientation chosen, the used area and a
 * missing map. The rotation and mirror recorded in the placed building are the link between the
 * returned map and the expected cells.
 */
#include <random>

#include <gtest/gtest.h>

#include "data/history/BuildingRegistry.h"

namespace {

// Three columns of two cells, each cell naming where it stood.
BuildingMap threeByTwoMap(bool atMapEdge)
{
    BuildingMap map(3, 2);
    map.key = "hut_a";
    map.atMapEdge = atMapEdge;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            map.levels[0][static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = {std::to_string(x * 10 + y)};
    // A second level without contents shows that each level is squared to 3 x 3, and that the
    // cells of level 0 do not leak into it.
    map.levels[1] = BuildingMap::Grid(3, std::vector<BuildingMap::Cell>(2));
    return map;
}

// The cell of the squared 3 x 3 level that lands on (x, y) under the code, before any mirror.
std::string cellBeforeTurn(int code, int x, int y)
{
    // The side of the square: the longer side of the 3 x 2 map. Row y = 2 is the padding added to
    // reach it.
    const int n = 3;
    int fromX = x;
    int fromY = y;
    // Works backwards, from the target cell to its source. For target (0, 0), code 1 reads (2, 0),
    // which holds "20", while code 3 reads (0, 2), which is padding and gives an empty text.
    switch (code) {
    case 1:
        fromX = n - 1 - y;
        fromY = x;
        break;
    case 2:
        fromY = n - 1 - y;
        break;
    case 3:
        fromX = y;
        fromY = n - 1 - x;
        break;
    default:
        break;
    }
    return fromY < 2 ? std::to_string(fromX * 10 + fromY) : "";
}

TEST(OrientedBuildingMap, EveryCellLandsWhereItsTurnAndMirrorSendIt)
{
    for (const bool atEdge : {false, true}) {
        BuildingRegistry registry;
        registry.buildingMaps["hut_a"] = threeByTwoMap(atEdge);
        std::mt19937_64 engine(5);
        std::set<std::pair<int, bool>> seen;
        // Each round starts from a fresh building, since a mirror already recorded would be kept.
        // 64 rounds give the eight combinations of turn and mirror room to come up.
        for (int round = 0; round < 64; ++round) {
            BuildingInstance placed;
            const BuildingMap map = registry.orientedBuildingMap("hut_a", placed, atEdge ? "nsew" : "", engine);
            seen.emplace(placed.rotation, placed.mirrored);
            EXPECT_EQ(placed.mapName, "hut_a");
            if (atEdge) {
                // Code 2 only flips y; together with the mirror in x it makes a half turn. At a
                // map edge the mirror is used for this and nothing else.
                EXPECT_EQ(placed.mirrored, placed.rotation == 2);
            }
            for (const auto& [z, grid] : map.levels) {
                ASSERT_EQ(grid.size(), 3u);
                for (int x = 0; x < 3; ++x) {
                    ASSERT_EQ(grid[static_cast<std::size_t>(x)].size(), 3u);
                    for (int y = 0; y < 3; ++y) {
                        // The mirror comes after the turn, so a mirrored cell at x = 0 is looked
                        // up at x = 2 of the turned level.
                        const int turnedX = placed.mirrored ? 2 - x : x;
                        const std::string expected = z == 0 ? cellBeforeTurn(placed.rotation, turnedX, y) : "";
                        const BuildingMap::Cell& cell = grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                        EXPECT_EQ(cell.empty() ? "" : cell.front(), expected)
                            << "code " << placed.rotation << " mirrored " << placed.mirrored << " at " << x << "," << y;
                    }
                }
            }
        }
        EXPECT_EQ(seen.size(), atEdge ? 4u : 8u) << "every turn, and without an edge every mirror, comes up";
    }
}

TEST(OrientedBuildingMap, EdgesChooseTheTurnAndTheFootprintCoversTheUsedCells)
{
    BuildingRegistry registry;
    registry.buildingMaps["hut_a"] = threeByTwoMap(true);
    registry.buildingMaps["empty"] = BuildingMap(2, 4);
    std::mt19937_64 engine(9);
    struct EdgeCase
    {
        const char* edges;
        int rotation;
        bool mirrored;
    };
    // Column x = 2 ends up on the named side: it stays for "e", goes to x = 0 for "w", to y = 2
    // for "n" and to y = 0 for "s".
    for (const EdgeCase& edge : std::vector<EdgeCase>{{"e", 0, false}, {"w", 2, true}, {"n", 3, false}, {"s", 1, false}}) {
        BuildingInstance placed;
        const BuildingMap map = registry.orientedBuildingMap("hut_a", placed, edge.edges, engine);
        EXPECT_EQ(placed.rotation, edge.rotation) << edge.edges;
        EXPECT_EQ(placed.mirrored, edge.mirrored) << edge.edges;
        if (edge.rotation == 0) {
            EXPECT_EQ(map.used, BuildingMapRect(0, 0, 3, 3));
        }
    }

    BuildingInstance placed;
    placed.mirrored = true;
    placed.rotation = 7;
    const BuildingMap empty = registry.orientedBuildingMap("empty", placed, "", engine);
    // A map without used cells still gets a defined area: 1000 for the first two values, and 4,
    // the longer side of the 2 x 4 map, for the others.
    EXPECT_EQ(empty.used, BuildingMapRect(1000, 1000, 4, 4));
    EXPECT_TRUE(placed.mirrored) << "a mirror once recorded stays";

    BuildingInstance untouched;
    EXPECT_THROW(registry.orientedBuildingMap("nowhere", untouched, "e", engine), std::out_of_range);
    // The unknown key has to be noticed before the building is written to, so a failed call leaves
    // no map name or rotation behind.
    EXPECT_EQ(untouched, BuildingInstance{});
}

} // namespace
