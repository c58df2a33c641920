/*
 * Checks how a building map's cost is summed from the craftables placed in its cells. Definitions
 * come from a fixture file, and the result lands in two maps on the building map itself, one by
 * entity id and one by resource type.
 */
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "data/locations/BuildingMap.h"
#include "data/locations/BuildingMapCost.h"
#include "data/texts/RegistryFixture.h"

namespace {

std::map<std::string, nlohmann::json> definitions()
{
    const nlohmann::json file = registryFixture("craftable_definitions.json");
    std::map<std::string, nlohmann::json> byId;
    for (const auto& [id, definition] : file.items())
        byId.emplace(id, definition);
    return byId;
}

TEST(BuildingMapCost, CountsEveryPlacedCraftable)
{
    BuildingMap map(4, 4);
    // Fills 4 * 3 = 12 cells. A wall costs 2 stone, as the next test shows, which gives 24.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 3; ++row)
            map.levels[0][column][row] = {"wall", "floor"};
    }
    map.levels[0][0][3] = {"statue"};
    // An old cost must be gone afterwards, so the sums are rebuilt and not added to.
    map.costByEntity = {{"stale", 1}};

    computeBuildingMapCost(map, definitions());
    EXPECT_EQ(map.costByEntity, (std::map<std::string, int>{{"stone", 24}}));
    EXPECT_EQ(map.costByResourceType, (std::map<int, int>{{7, 12}}));
}

TEST(BuildingMapCost, AMalformedCraftableIsLoggedAndAddsNothing)
{
    // The bad door must not spoil the rest: the wall's 2 stone still count, and the log names both
    // the door and the map.
    BuildingMap map(2, 2);
    map.key = "shed";
    map.levels[0][0][0] = {"door"};
    map.levels[0][1][0] = {"wall"};
    LogCapture log;
    computeBuildingMapCost(map, definitions());
    EXPECT_EQ(map.costByEntity, (std::map<std::string, int>{{"stone", 2}}));
    EXPECT_NE(log.text().find("door"), std::string::npos);
    EXPECT_NE(log.text().find("shed"), std::string::npos);
}

} // namespace
