/*
 * Checks how a new settlement begins: natural resources are rolled into its region, gathering
 * buildings claim places there, and starting buildings are put on fitting maps. The first test
 * uses made-up data, the second runs the core mod's settlements through the shared building
 * registry, and the last shows that breaking the lock rules ends the process. The region list lock
 * is taken before the building lock throughout, since the reverse order is fatal.
 */
#include <gtest/gtest.h>

#include "SourceTree.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "data/mods/ModLoader.h"
#include "data/world/RegionListLock.h"

namespace {

TEST(SettlementStart, ResourcesAreRolledAndClaimedByTheGatheringEntries)
{
    WorldWriteLock regionGuard(regionListLock());
    std::vector<WorldRegion> regions(2);
    regions[1].features.entries = {{"oak", 1, 0}, {"oak", 1, 0}};
    SettlementDefinition village;
    // Chances of 1.0 and 0.0 take the luck out of the roll: oak and fish must come, gold must not.
    village.naturalResources = {{"oak", 1.0}, {"fish", 1.0}, {"gold", 0.0}};
    rollNaturalResources(village, regions, 1);
    // Region 7 does not exist among the two, so this call must change nothing.
    rollNaturalResources(village, regions, 7);
    ASSERT_EQ(regions[1].features.entries.size(), 3u);
    EXPECT_EQ(regions[1].features.entries[0].limit, 2) << "only the first entry of a name grows";
    EXPECT_EQ(regions[1].features.entries[2], (NamedCount{"fish", 1, 0, false}));

    BuildingDefinition camp;
    // The first entry claims oak. The second needs fish and gold together and claims neither, as
    // gold is absent. The third has an input, so it is not gathering and leaves the fish alone.
    camp.productions = {{{{"oak", 1.0}}, {}}, {{{"fish", 1.0}, {"gold", 1.0}}, {}}, {{{"fish", 1.0}}, {{"oak", -1, 1}}}};
    claimRegionSlots(camp, regions, 1);
    EXPECT_EQ(regions[1].features.entries[0].count, 1);
    EXPECT_EQ(regions[1].features.entries[1].count, 1) << "every entry of the name is claimed";
    EXPECT_EQ(regions[1].features.entries[2].count, 0) << "gold is not there, so fish stays free";
}

TEST(SettlementStart, EveryCoreSettlementPlacesOneBuildingOfEachListedTypeOnAMapOfThatType)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldWriteLock regionGuard(regionListLock());
    WorldWriteLock guard(registry.lock);
    registry.reset();
    const std::string folder = (sourceRoot() / "data/mods/core_2").string();
    ModLoader::instance().loadBuildingMaps("core_2", folder);
    ModLoader::instance().loadLocations("core_2", folder, true);
    const std::vector<SettlementDefinition>& settlements = LocationDatabase::instance().settlements;
    ASSERT_FALSE(settlements.empty());
    // Placing needs a definition for each listed type, and the maps and locations loaded above do
    // not supply them here; an id is enough.
    for (const SettlementDefinition& definition : settlements)
        for (const std::string& type : definition.buildings)
            registry.definitions[type].id = type;

    for (const SettlementDefinition& definition : settlements) {
        std::vector<WorldRegion> regions(4);
        Faction settlement;
        settlement.region = 3;
        placeStartingBuildings(definition, settlement, regions);
        ASSERT_EQ(settlement.buildings.size(), definition.buildings.size()) << definition.fullName;
        // Walks the definition's list alongside the settlement's building ids, which works as long
        // as ids rise in the order of placing.
        std::size_t listed = 0;
        for (unsigned building : settlement.buildings) {
            const BuildingInstance& placed = registry.instances.at(building);
            EXPECT_EQ(placed.definitionId, definition.buildings[listed++]) << definition.fullName;
            EXPECT_EQ(registry.buildingMaps.at(placed.mapName).third, placed.definitionId) << definition.fullName;
            EXPECT_EQ(placed.region, 3);
        }
    }
    // The registry is shared by the whole process, so the core data must not stay for later tests.
    registry.reset();
}

TEST(SettlementStartDeathTest, RegionResourcesChangeOnlyUnderTheRegionListLockTakenBeforeTheBuildings)
{
    // In this style the child process runs the test afresh from the start instead of going on from
    // a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            std::vector<WorldRegion> regions(1);
            SettlementDefinition village;
            village.naturalResources.emplace("oak", 1.0);
            rollNaturalResources(village, regions, 0);
        },
        "Lock not held: changing under 'RegionList'");
    // Locks must be taken in rising rank, so asking for 70 while holding 80 dies. The parentheses
    // are escaped because the expected message is a regular expression.
    EXPECT_DEATH(
        {
            BuildingRegistry buildings;
            WorldWriteLock building(buildings.lock);
            WorldWriteLock regions(regionListLock());
        },
        "taking 'RegionList' \\(rank 70\\) while holding 'BuildingRegistry' \\(rank 80\\)");
}

} // namespace
