// What the player builds survives a save and a load of the whole world: a site half worked, the stack
// that paid for it, finished stairs with the level below and both ends, a dug tile, and the areas of the
// settlement with its company. A damaged site line costs the site alone.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/TempWorkFolder.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Achievements.h"
#include "components/InProgress.h"
#include "components/MapConnector.h"
#include "components/Stackable.h"
#include "core/save/SampleWorld.h"
#include "data/entities/EntityTestSupport.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "systems/building/BuildingAreas.h"
#include "systems/building/BuildingPlacement.h"
#include "systems/building/ConstructionWork.h"

namespace {

namespace fs = std::filesystem;

// Next to the sample world's player, who stands at (30, 31) on level 0.
const Kelvane::GridPosition kSiteTile{31, 31, 0};
const Kelvane::GridPosition kStairsTile{29, 31, 0};
// One step from the player, because digFloor refuses a tile that is too far from the one who digs.
const Kelvane::GridPosition kDugTile{30, 32, 0};

// Builds on top of the sample world, saves it to a temporary folder, loads it back into the same
// singletons and compares the result with copies taken beforehand. Entity and area ids survive the
// round trip, so the ids a test noted before saving still find their objects after loading. The
// second test edits the region file between saving and loading and checks how far the damage
// reaches. Everything to be compared has to be copied before the load, since the load replaces the
// live state.
class ConstructionSave : public ::testing::Test
{
  protected:
    ConstructionSave()
    {
        // Uses `temp` and `world`, which are ready here because members are initialised before the
        // constructor's body runs.
        io.savesFolder = (temp.root() / "saves").string();
        fs::create_directories(world / "regions");
    }

    void SetUp() override
    {
        sampleworld::buildSampleWorld(0);
        // A copy of the definitions already loaded. The building fixtures are merged into it and
        // the union is loaded, so entities of the sample world keep their definitions.
        auto definitions = EntityDatabase::instance().definitions();
        definitions.merge(entityFixtures({"building.json"}));
        EntityDatabase::instance().loadDefinitions(definitions);
        // The id is valid only once the sample world is built, which is why it is not taken in the
        // constructor.
        player = playerEntityId;
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Achievements{});
        // Brings the newly added Actor level with the world clock instead of leaving it at its
        // default time.
        manager.getComponent<Actor>(player).time = WorldClock::instance().minute;
    }

    // The area types the registry takes from the mod: a plain one and one a company runs.
    void loadAreaTypes()
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        BuildingDefinition well;
        well.id = "d_well";
        well.name = "Well";
        registry.definitions[well.id] = well;
        BuildingDefinition barracks;
        barracks.id = "d_barracks";
        barracks.name = "Barracks";
        // This kind decides who owns the area: the barracks end up in the company's buildings,
        // while the well, which has no kind, goes to the settlement's.
        barracks.kinds = {static_cast<int>(BuildingKind::Military)};
        registry.definitions[barracks.id] = barracks;
    }

    // With `existing` at 0 a new area is marked and its id returned. With the id of an area, that
    // area is changed and the same id comes back, even when the type is left empty.
    unsigned mark(const std::string& type, AreaRect area, unsigned existing = 0)
    {
        AreaOrder order;
        order.definitionId = type;
        order.existing = existing;
        order.area = area;
        order.region = sampleworld::kRegion;
        order.settlementId = settlement();
        order.companyPrefix = "Guard of ";
        return markBuildingArea(order);
    }

    // Finds the settlement by its region, so the test need not know its id, and gives 0 if the
    // region has none.
    static int settlement()
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        for (const auto& [id, faction] : factions.settlements)
            if (faction.region == sampleworld::kRegion)
                return id;
        return 0;
    }

    // A site placed and paid with two of the player's five planks.
    int placePaidSite(int& planks)
    {
        // Hands the stack's id back through the reference, because the tests look the stack up
        // again after loading.
        planks = sampleworld::carried(manager, player, "Planks", 4);
        manager.addComponent(planks, Stackable{});
        manager.getComponent<Stackable>(planks).count = 5;
        BuildingChoices choices;
        // Taking 2 of the 5 leaves 3, the count expected after the load.
        choices.chosenItems = {{planks, 2}};
        choices.slotItems[0] = planks;
        PlacementOrder order;
        order.player = player;
        order.definitionId = "b_hut";
        order.position = kSiteTile;
        int site = 0;
        // An EXPECT, as gtest's fatal assertions cannot be used in a function that returns a
        // value. The tests check the returned id themselves.
        EXPECT_EQ(placeBuilding(manager, order, choices, FactionRegistry::instance(), {}, site),
                  PlacementResult::Constructed);
        // As a recipe of twelve minutes would set it.
        manager.getComponent<InProgress>(site).required = 12.0f;
        return site;
    }

    // Declared first and therefore destroyed last, after the temporary folder and the save object.
    sampleworld::SampleWorldScope scope;
    TempWorkFolder temp;
    // Initialised from `temp`, so it has to be declared after it.
    fs::path world = temp.root() / "saves" / sampleworld::kFolder;
    SaveGameIO io;
    Manager& manager = Manager::instance();
    int player = 0;
};

TEST_F(ConstructionSave, SitesStairsADugTileAndAreasComeBackFieldByField)
{
    RegionMap& map = RegionMap::instance();
    int planks = 0;
    const int site = placePaidSite(planks);
    ASSERT_NE(site, 0);
    // Five one-minute steps out of the twelve required leave the site half worked, with a progress
    // of 5 and a share of 5/12 on its layer.
    for (int minute = 0; minute < 5; ++minute)
        ASSERT_EQ(advanceConstruction(manager, player, site, 1.0f, {}), ConstructionStep::Advanced);

    const int stairs = createConstruction(manager, player, "b_stairs_down", kStairsTile);
    ASSERT_NE(stairs, 0);
    // Lowered so that a single minute finishes the stairs, which also creates their far end.
    manager.getComponent<InProgress>(stairs).required = 1.0f;
    ASSERT_EQ(advanceConstruction(manager, player, stairs, 1.0f, {}), ConstructionStep::Finished);
    // The far end lies at the same x and y one level down, and its entity is found through the top
    // layer there.
    const int farEnd = map.topLayerAt({kStairsTile.x, kStairsTile.y, -1}).entityId;
    ASSERT_NE(farEnd, 0);

    std::string dug;
    ASSERT_EQ(digFloor(manager, player, kDugTile, dug), DigResult::Dug);

    loadAreaTypes();
    const unsigned well = mark("d_well", {10, 10, 3, 3});
    const unsigned barracks = mark("d_barracks", {20, 10, 4, 4});
    ASSERT_NE(well, 0u);
    ASSERT_NE(barracks, 0u);
    // Moves the well to another rectangle by its id, so the save has to carry the changed area and
    // not the one first marked.
    ASSERT_EQ(mark("", {12, 14, 5, 2}, well), well);

    // A copy, not a reference, as are the layer and connectors below: loading replaces the
    // components they come from.
    const InProgress work = manager.getComponent<InProgress>(site);
    ASSERT_FLOAT_EQ(work.progress, 5.0f);
    const TileLayer siteLayer = *map.findLayer(site, kSiteTile);
    const MapConnector down = manager.getComponent<MapConnector>(stairs);
    const MapConnector up = manager.getComponent<MapConnector>(farEnd);
    std::map<unsigned, BuildingInstance> areas;
    {
        // The scope ends the read lock before the faction and company locks are taken below and
        // before the save.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        areas = {{well, registry.instances.at(well)}, {barracks, registry.instances.at(barracks)}};
    }
    const int townId = settlement();
    // A function rather than a value, so the same reading can be made before saving and again
    // after loading. It returns a copy of the set, which outlives the lock.
    const auto townBuildings = [townId] {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldReadLock guard(factions.lock);
        return std::as_const(factions).getSettlement(townId).buildings;
    };
    const auto companyBuildings = [townId] {
        CompanyRegistry& companies = CompanyRegistry::instance();
        WorldReadLock guard(companies.lock);
        return std::as_const(companies).findCompanyOfSettlement(townId).buildings;
    };
    const std::set<unsigned> town = townBuildings();
    EXPECT_EQ(town, std::set<unsigned>{well});
    EXPECT_EQ(companyBuildings(), std::set<unsigned>{barracks});

    // Saving and loading work on the same singletons, so what the checks below find has come
    // through the load.
    ASSERT_TRUE(sampleworld::saveSampleWorld(io));
    ASSERT_TRUE(sampleworld::loadSampleWorld(io));
    ASSERT_FALSE(io.worldDamaged);

    ASSERT_TRUE(manager.has<InProgress>(site));
    EXPECT_EQ(manager.getComponent<InProgress>(site), work);
    const TileLayer* layer = map.findLayer(site, kSiteTile);
    ASSERT_NE(layer, nullptr) << "the site stands where it was placed";
    EXPECT_TRUE(layer->inProgress);
    EXPECT_FLOAT_EQ(layer->progress, siteLayer.progress);
    // The line before compares with the saved layer. This one pins the figure itself, so a share
    // that was already wrong before saving fails too.
    EXPECT_FLOAT_EQ(layer->progress, 5.0f / 12.0f);
    ASSERT_TRUE(manager.has<Stackable>(planks));
    EXPECT_EQ(manager.getComponent<Stackable>(planks).count, 3) << "what paid for the site stays paid";

    ASSERT_NE(map.levelAt(-1), nullptr);
    ASSERT_TRUE(manager.has<MapConnector>(stairs));
    ASSERT_TRUE(manager.has<MapConnector>(farEnd));
    EXPECT_EQ(manager.getComponent<MapConnector>(stairs).target, down.target);
    EXPECT_EQ(manager.getComponent<MapConnector>(farEnd).target, up.target);
    // Checks the copy taken before saving. Together with the comparison above, it shows that the
    // loaded far end leads back to the stairs.
    EXPECT_EQ(up.target, kStairsTile);
    // Finished stairs must not return as a site that still waits for work.
    EXPECT_FALSE(manager.has<InProgress>(stairs));
    EXPECT_EQ(map.layerCount(kDugTile), 0) << "the dug tile stays open";

    BuildingRegistry& registry = BuildingRegistry::instance();
    {
        WorldReadLock guard(registry.lock);
        for (const auto& [id, before] : areas) {
            SCOPED_TRACE(before.definitionId);
            ASSERT_TRUE(registry.instances.contains(id));
            const BuildingInstance& after = registry.instances.at(id);
            EXPECT_EQ(after.position, before.position);
            EXPECT_EQ(after.region, before.region);
            // Equality covers the whole record. Position and region are compared separately first,
            // so that a failure there names the field.
            EXPECT_TRUE(after == before) << "every field of the area";
            // The area also has to find its building type again under its own id, not just carry
            // the type's name.
            EXPECT_EQ(registry.buildings.at(id).id, before.definitionId);
        }
    }
    EXPECT_EQ(townBuildings(), town);
    EXPECT_EQ(companyBuildings(), std::set<unsigned>{barracks});
}

TEST_F(ConstructionSave, ADamagedSiteLineNamesTheFileAndFieldAndCostsNothingElse)
{
    int planks = 0;
    const int site = placePaidSite(planks);
    ASSERT_NE(site, 0);
    // A second, undamaged site, there to show that the damage to the first does not spread.
    const int stairs = createConstruction(manager, player, "b_stairs_down", kStairsTile);
    ASSERT_TRUE(sampleworld::saveSampleWorld(io));

    // The site's record written with a progress that is no number.
    const fs::path region = world / regionFileName(sampleworld::kRegion);
    std::string text;
    ASSERT_TRUE(Kelvane::readFile(region.string(), text)) << region;
    // Serialized from the live component to get the exact text to look for in the region file.
    const std::string record = manager.getComponent<InProgress>(site).serialize();
    const std::size_t at = text.find(record);
    ASSERT_NE(at, std::string::npos) << "the site's record is in the region file";
    // A second match would make it uncertain whose record is being damaged, so the test stops here
    // instead.
    ASSERT_EQ(text.find(record, at + 1), std::string::npos) << "one site holds that record";
    // Overwrites the text up to the first separator, which is the progress field. The rest of the
    // record stays well formed, so only that one value can cause the error.
    text.replace(at, record.find('|'), "half");
    writeTestFile(region, text);

    LogCapture errors;
    // The load reports failure and marks the world as damaged, and yet goes on reading: the checks
    // below find the other site and the player's planks.
    EXPECT_FALSE(sampleworld::loadSampleWorld(io));
    EXPECT_TRUE(io.worldDamaged);
    EXPECT_NE(errors.text().find(region.filename().string()), std::string::npos) << errors.text();
    EXPECT_NE(errors.text().find("progress"), std::string::npos) << errors.text();
    EXPECT_TRUE(manager.entities.contains(stairs)) << "the other site is read";
    EXPECT_TRUE(manager.has<InProgress>(stairs));
    EXPECT_TRUE(manager.has<Stackable>(planks)) << "the player is read";
}

} // namespace
