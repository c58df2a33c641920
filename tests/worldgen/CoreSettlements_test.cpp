// The founding races of the core mod, each settled on a region of a biome it settles: the whole
// settlement is laid out, and coming back after it grew places the new buildings without losing what
// lives on the map. A seaport comes out on open water.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "SourceTree.h"
#include "components/Actor.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementStart.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "data/world/RegionListLock.h"
#include "data/world/WorldDatabase.h"
#include "worldgen/LocalMapGenerator.h"

namespace {

constexpr int kSettledRegion = 4;

// Each test registers a settlement with settle, lets the generator place its buildings, then reads
// the result back through settledBuildings, layersNamed and expectAllStanding.
class CoreSettlements : public ::testing::Test
{
  protected:
    // The mod is read through the links, so they are made first; the reset comes before the load
    // so that the new data lands in an empty world.
    CoreSettlements()
    {
        std::filesystem::create_directories(temp.root() / "data" / "mods");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "mods" / "core_2",
                                                  temp.root() / "data" / "mods" / "core_2");
        std::filesystem::create_directory_symlink(sourceRoot() / "data" / "Assets", temp.root() / "Assets");
        AssetRegistry::instance().setCursorLoader(
            [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
        GlobalSettings::instance().mods = {"core_2"};
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
    }

    // The world is cleared here, before the members go, so the work folder and the backend are
    // still there while the levels are dropped.
    ~CoreSettlements() override
    {
        RegionMap::instance().clearLevelMaps();
        resetWorldState();
    }

    // A 3 x 3 world of the biome whose middle region holds a settlement of the race at the level,
    // its starting buildings registered but not yet placed.
    int settle(const std::string& race, int biome, int level)
    {
        std::vector<WorldRegion> regions(9);
        for (WorldRegion& region : regions)
            region.biome = biome;
        RegionMap& map = RegionMap::instance();
        map.installWorld(3, regions);
        FactionRegistry& factions = FactionRegistry::instance();
        // All three write locks are held until the function returns, since the faction, its region
        // and its buildings change together. Take them in this order, factions, regions,
        // buildings, wherever they are needed together, so that two threads can't each wait for
        // the other.
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock regionGuard(regionListLock());
        WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
        Faction& settlement = factions.createSettlement("Testholm", kSettledRegion, 100000, race);
        settlement.level = level;
        // The faction was created with the region's index; this sets the link back from the region
        // to the faction.
        map.worldRegions.getRegion(kSettledRegion).settlementId = settlement.id;
        addBuildings(settlement, LocationDatabase::instance().findSettlement(race, level));
        // The id is returned, not the reference, because the locks that guard the faction end
        // here.
        return settlement.id;
    }

    // Takes no lock itself: the caller must already hold the faction, region and building locks
    // for writing, as settle does.
    void addBuildings(Faction& settlement, const SettlementDefinition& definition)
    {
        RegionMap& map = RegionMap::instance();
        // This is a copy, so whatever placeStartingBuildings changes in the list doesn't reach the
        // map's own regions.
        std::vector<WorldRegion> regions = map.worldRegions.regions;
        placeStartingBuildings(definition, settlement, regions);
    }

    // The biome must have at least one entry in the world database, and the first is used. The
    // result is a reference into the database, not a copy.
    const ProceduralMapSettings& settingsOf(int biome)
    {
        const std::vector<ProceduralMapSettings>& choices =
            WorldDatabase::instance().getBiomeMapSettings(biome);
        EXPECT_FALSE(choices.empty());
        return choices.front();
    }

    // Returns a map of its own, so callers can walk it after the read lock is released.
    static std::map<unsigned, BuildingInstance> settledBuildings()
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        return registry.getBuildingsAt(kSettledRegion);
    }

    // Counts layers, not tiles, over every level that exists, so a stack with two layers of the
    // name adds 2.
    static int layersNamed(const std::string& name)
    {
        const RegionMap& map = RegionMap::instance();
        int count = 0;
        for (int slot = 0; slot < RegionMap::kSlotCount; ++slot)
            if (const LocalMap* level = map.levelInSlot(slot))
                for (const std::vector<LayerStack>& column : level->tiles)
                    for (const LayerStack& stack : column)
                        count += static_cast<int>(
                            std::count_if(stack.begin(), stack.end(),
                                          [&](const TileLayer& layer) { return layer.name == name; }));
        return count;
    }

    static void expectAllStanding(Manager& manager, const std::string& what)
    {
        RegionMap& map = RegionMap::instance();
        for (int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>)) {
            const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
            // Entities that are nowhere on the map have no stack to search.
            if (at == Kelvane::noPosition)
                continue;
            const LayerStack& stack = map.tileAt(at);
            EXPECT_TRUE(std::any_of(stack.begin(), stack.end(),
                                    [&](const TileLayer& layer) { return layer.entityId == entity; }))
                << what << ": entity " << entity << " at " << at.x << "," << at.y << "," << at.z;
        }
    }

    // The order of these members matters: the scope is built on gpu, and since members are
    // destroyed in reverse, it ends before the backend it refers to.
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    TempWorkFolder temp;
};

TEST_F(CoreSettlements, EachFoundingRaceGetsEveryStartingBuildingWithItsRoadsAndSigns)
{
    struct RaceCase
    {
        std::string race;
        int biome;
    };
    // Swamps are strewn with pools: a settlement must still find its ground between them.
    for (const RaceCase& c : {RaceCase{"0", 8}, RaceCase{"1", 12}, RaceCase{"2", 9}, RaceCase{"0", 10}}) {
        const std::string what = "race " + c.race + " in biome " + std::to_string(c.biome);
        const int settlement = settle(c.race, c.biome, 2);
        // Asked for again on each pass, because the world is reset and the mod reloaded at the end
        // of the one before.
        const ProceduralMapSettings& settings = settingsOf(c.biome);
        Manager manager;
        manager.registerComponents();
        LogCapture errors("errors.log");
        LocalMapGenerator generator(7, kSettledRegion);
        RegionMap& map = RegionMap::instance();
        generator.generateRegion(manager, kSettledRegion, map.worldRegions.getRegion(kSettledRegion),
                                 settings);

        const std::map<unsigned, BuildingInstance> placed = settledBuildings();
        EXPECT_GE(placed.size(), 4u) << what;
        // Registered buildings start without a position, so one that found no ground would still
        // show noPosition here.
        for (const auto& [id, instance] : placed)
            EXPECT_NE(instance.position, Kelvane::noPosition)
                << what << ": building " << id << " " << instance.mapName;
        {
            FactionRegistry& factions = FactionRegistry::instance();
            WorldReadLock guard(factions.lock);
            // as_const picks the const getSettlement, which fits the read lock held here. The
            // centre building must be among those of this region.
            EXPECT_TRUE(placed.contains(std::as_const(factions).getSettlement(settlement).centreBuilding))
                << what;
        }
        const RaceSettlement& race = CharacterDatabase::instance().getRaceById(c.race).settlement;
        // Rock-dwellers build downwards: their levels are joined by stairs, not by roads.
        if (race.insideHill) {
            // A race that builds inside hills is checked for its stairs alone; one that does
            // neither this nor roads skips both branches.
            EXPECT_GT(layersNamed(race.stairsUp), 0) << what;
        } else if (race.road) {
            // The road's layer name comes from the biome's map settings, the sign's from the race.
            EXPECT_GT(layersNamed(settings.road), 0) << what;
            EXPECT_GT(layersNamed(race.buildingSign), 0) << what;
        }
        EXPECT_EQ(errors.text(), "") << what;
        expectAllStanding(manager, what);
        map.clearLevelMaps();
        // Each race starts from an empty world, so the buildings counted for one can't come from
        // the race before. The reload brings the mod's data back, as in the constructor.
        resetWorldState();
        ModLoader::instance().loadMods({"core_2"});
    }
}

TEST_F(CoreSettlements, ComingBackPlacesTheNewBuildingsAndKeepsEveryItemAndCreature)
{
    // Starts at level 1 so that the level 2 definition can add buildings to a map that already
    // exists.
    const int settlement = settle("0", 8, 1);
    const ProceduralMapSettings& settings = settingsOf(8);
    Manager manager;
    manager.registerComponents();
    RegionMap& map = RegionMap::instance();
    LocalMapGenerator(7, kSettledRegion)
        .generateRegion(manager, kSettledRegion, map.worldRegions.getRegion(kSettledRegion), settings);
    const std::size_t before = settledBuildings().size();
    {
        // The same three locks in the same order as in settle. They end with this block, before
        // settledBuildings asks for the building lock again.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock regionGuard(regionListLock());
        WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
        addBuildings(factions.getSettlement(settlement), LocationDatabase::instance().findSettlement("0", 2));
    }
    // Without new buildings nothing would be left to place, and the checks below would prove
    // nothing.
    ASSERT_GT(settledBuildings().size(), before);

    // Loaves dropped and villagers standing all over the open ground the new buildings will take.
    EntityDatabase& entities = EntityDatabase::instance();
    LocalMap& surface = *map.levelAt(0);
    std::vector<int> living;
    // Every second tile from 40 to 148 each way is tried, 55 x 55 = 3025 at most, dense enough for
    // new buildings to land on occupied tiles.
    for (int x = 40; x < 150; x += 2)
        for (int y = 40; y < 150; y += 2) {
            const Kelvane::GridPosition tile{x, y, 0};
            // Only bare ground counts: a single layer with the biome's background name. Tiles with
            // buildings, roads or anything else on them are left alone.
            if (surface.stackAt(tile).size() != 1 || surface.stackAt(tile).back().name != settings.background)
                continue;
            // x and y are both even, so x + y is a multiple of 4 on every other tile: (40, 40)
            // gives 80, a villager, and (40, 42) gives 82, a loaf.
            const bool villager = (x + y) % 4 == 0;
            const int entity =
                entities.createEntity(villager ? "core_2_Hearthfolk_Farmer" : "core_2_Barley_Loaf", tile,
                                      manager, 0, kSettledRegion);
            // An id of 0 is taken to mean that nothing was created.
            ASSERT_NE(entity, 0);
            // Makes sure the villager has an Actor component, so that creatures as well as items
            // stand in the way.
            if (villager)
                manager.getOrAdd<Actor>(entity);
            // The entity needs a layer in the stack of its tile, which is what expectAllStanding
            // looks for at the end.
            surface.pushLayer(makeTileEntry(manager, entity), tile);
            living.push_back(entity);
        }

    manager.placePendingBuildings(kSettledRegion, map.worldRegions.getRegion(kSettledRegion), settings);

    for (const auto& [id, instance] : settledBuildings())
        EXPECT_NE(instance.position, Kelvane::noPosition) << "building " << id << " " << instance.mapName;
    // Being moved aside is allowed, being destroyed is not. The check after this loop then makes
    // sure that each one still has a layer on the tile its position names.
    for (int entity : living)
        EXPECT_TRUE(manager.entities.contains(entity)) << "entity " << entity << " was destroyed";
    expectAllStanding(manager, "coming back");
}

} // namespace
