// The buildings' and crafters' simulators stand in their rows of the simulator table.

#include <map>
#include <set>
#include <string>
#include <typeindex>

#include <gtest/gtest.h>

#include "history/SimulatorTable.h"
#include "history/simulators/BuildingAssignmentSimulator.h"
#include "history/simulators/BuildingCreationSimulator.h"
#include "history/simulators/BuildingProductionSimulator.h"
#include "history/simulators/BuildingPurchaseSimulator.h"
#include "history/simulators/OrderCraftingSimulator.h"

// The table is walked, not the expectations, so a row with a name not listed here is skipped and
// the count at the end catches a listed name that has no row.
TEST(HistorySimulationRunner, TheBuildingsAndCraftersOfTheWorldHaveTheirSimulatorsInTheirRows)
{
    const std::map<std::string, std::pair<HistoryGroup, std::type_index>> built{
        {"BuildingAssignmentSimulator", {HistoryGroup::Economy, typeid(BuildingAssignmentSimulator)}},
        {"BuildingProductionSimulator", {HistoryGroup::Economy, typeid(BuildingProductionSimulator)}},
        {"BuildingPurchaseSimulator", {HistoryGroup::Economy, typeid(BuildingPurchaseSimulator)}},
        {"BuildingCreationSimulator", {HistoryGroup::Economy, typeid(BuildingCreationSimulator)}},
        {"OrderCraftingSimulator", {HistoryGroup::People, typeid(OrderCraftingSimulator)}},
    };
    std::set<std::string> found;
    for (const SimulatorRow& row : simulatorTable) {
        const auto expected = built.find(row.name);
        if (expected == built.end())
            continue;
        EXPECT_EQ(row.group, expected->second.first) << row.name;
        // An assertion rather than an expectation, because the next step calls through this
        // pointer.
        ASSERT_NE(row.make, nullptr) << row.name;
        const std::unique_ptr<SimulatorInterface> simulator = row.make();
        // Applied to a reference to a polymorphic object, typeid gives the type made at run time,
        // so a row that builds another simulator fails.
        const SimulatorInterface& made = *simulator;
        EXPECT_EQ(std::type_index(typeid(made)), expected->second.second) << row.name;
        found.insert(row.name);
    }
    // Names in a set count once however often they occur; one missing row leaves 4 against 5.
    EXPECT_EQ(found.size(), built.size());
}
