// A settlement that finds no ground of its own gets some made: a hill raised for a people who live
// inside hills, clutter cleared for the others; water and roads are never touched.

#include <gtest/gtest.h>

#include <random>

#include "data/character/CharacterDatabase.h"
#include "data/character/RaceSettlement.h"
#include "data/history/BuildingRegistry.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/SettlementLayout.h"
#include "worldgen/SettlementRoom.h"

namespace {

// The tests loop over a surface of this side and also hand it to canPlaceBuildingMap, so it must
// stay the value that startOnGrass was given.
constexpr int kRoomSide = 90;

class SettlementRoom : public LocalMapTest
{
  protected:
    SettlementRoom()
    {
        // These two names tell the settlement code which layers count as river and road. The test
        // on water and roads fills the surface with the same two names, so a change here must be
        // made there as well.
        settings.river = "water";
        settings.road = "road";
        startOnGrass(kRoomSide);
        hall.key = "hall";
        for (auto& column : hall.levels[0])
            for (auto& cell : column)
                cell = {"cave_floor"};
    }

    // The race and building tables are singletons that outlive the fixture, so the entries one
    // test adds would be seen by the next. Erasing a key that was never added does nothing, so
    // tests that add none can share this cleanup.
    ~SettlementRoom() override
    {
        CharacterDatabase::instance().races.erase("room_test_race");
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.buildingMaps.erase("room_test_hall");
    }

    // Names known as layer definitions go down as plain tile entries; other names get an entity of
    // their own on every tile, 90 * 90 = 8100 in all.
    void fillSurface(const std::string& name)
    {
        for (int x = 0; x < kRoomSide; ++x)
            for (int y = 0; y < kRoomSide; ++y) {
                const Kelvane::GridPosition at{x, y, 0};
                if (EntityDatabase::instance().isLayerDefinition(name)) {
                    map.levelAt(0)->pushLayer(EntityDatabase::instance().makeTileEntry(name), at);
                    continue;
                }
                const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
                // A failed assertion leaves only this helper, not the test that called it, which
                // then goes on with a partly filled surface.
                ASSERT_NE(entity, 0) << name;
                map.levelAt(0)->pushLayer(makeTileEntry(manager, entity), at);
            }
    }

    // Only the topmost layer of a tile counts. A level that does not exist gives 0, because the
    // loop condition checks the pointer before any tile is read.
    int topsNamed(const std::string& name, int z) const
    {
        const LocalMap* level = map.levelAt(z);
        int count = 0;
        for (int x = 0; level != nullptr && x < kRoomSide; ++x)
            for (int y = 0; y < kRoomSide; ++y) {
                const LayerStack& stack = level->stackAt({x, y, z});
                count += !stack.empty() && stack.back().name == name ? 1 : 0;
            }
        return count;
    }

    BuildingMap hall{8, 9};
    // The seed is fixed, so runs repeat. Cases in one test share the engine, so adding or
    // reordering cases changes the numbers drawn by those after them.
    std::mt19937_64 engine{3};
};

TEST_F(SettlementRoom, AHillIsRaisedOrClutterClearedUntilTheCentreFits)
{
    struct Case
    {
        const char* what;
        bool insideHill;
        const char* filler; // over every tile of the surface; nullptr for bare grass
    };
    for (const Case& c : {Case{"hill people on bare grass", true, nullptr},
                          Case{"hill people among rocks", true, "rock"},
                          Case{"plains people among rocks", false, "rock"},
                          Case{"plains people on a hill", false, "hillside"}}) {
        SCOPED_TRACE(c.what);
        startOnGrass(kRoomSide);
        if (c.filler != nullptr)
            fillSurface(c.filler);
        RaceSettlement race;
        race.insideHill = c.insideHill;
        // Without this, a spot that was free from the start could pass for one that
        // makeRoomForSettlement had made.
        ASSERT_EQ(chooseSettlementAnchor(engine, settings, "", hall, race), Kelvane::noPosition);

        const Kelvane::GridPosition anchor = makeRoomForSettlement(engine, manager, settings, hall, race, kRegion);

        ASSERT_NE(anchor, Kelvane::noPosition);
        // The anchor is the middle of the hall and the check wants its corner. Halves round down,
        // so for 8 by 9 both offsets are 4: an anchor at (45, 45) gives (41, 41).
        const Kelvane::GridPosition topLeft{anchor.x - hall.width / 2, anchor.y - hall.height / 2, 0};
        EXPECT_TRUE(canPlaceBuildingMap(settings, race, hall, topLeft, kRoomSide, {}, {}, BuildingInstance{}));
        if (c.insideHill) {
            ASSERT_NE(map.levelAt(1), nullptr) << "a raised hill has a top to walk on";
            EXPECT_EQ(map.bottomLayerAt({anchor.x, anchor.y, 1}).name, "grass");
        }
        expectNoOrphans(kRegion);
    }
}

TEST_F(SettlementRoom, WaterAndRoadsAreNeverClearedAway)
{
    for (const char* filler : {"water", "road"}) {
        SCOPED_TRACE(filler);
        startOnGrass(kRoomSide);
        fillSurface(filler);
        RaceSettlement race;
        const int before = topsNamed(filler, 0);

        EXPECT_EQ(makeRoomForSettlement(engine, manager, settings, hall, race, kRegion), Kelvane::noPosition);
        // An equal count shows that nothing was cleared on the way to giving up, which the
        // returned position alone would not tell.
        EXPECT_EQ(topsNamed(filler, 0), before);
    }
}

TEST_F(SettlementRoom, ASettlementFitsABiomeOnlyWithGroundHillsForHillPeopleAndACentreOfSize)
{
    struct Case
    {
        const char* what;
        bool insideHill;
        bool hillWall;
        int side;
        bool fits;
    };
    // Each refusal has one cause: the third case lacks only the hill wall, and the fourth needs no
    // wall but has a side of 130.
    for (const Case& c : {Case{"plains people, no hill wall", false, false, 10, true},
                          Case{"hill people, a hill wall", true, true, 10, true},
                          Case{"hill people, no hill wall", true, false, 10, false},
                          Case{"a centre wider than the middle of a level", false, true, 130, false}}) {
        SCOPED_TRACE(c.what);
        ProceduralMapSettings biomeSettings = settings;
        if (!c.hillWall)
            biomeSettings.hill_wall.clear();
        WorldDatabase::instance().mapSettings[kMapBiome] = {biomeSettings};
        Race race;
        race.settlement.insideHill = c.insideHill;
        race.settlement.centerId = "room_test_centre";
        CharacterDatabase::instance().races["room_test_race"] = race;
        BuildingMap centre(c.side, c.side);
        centre.key = "room_test_hall";
        // The race finds its centre through this field, which equals its centerId; the registry
        // key is a different name.
        centre.third = "room_test_centre";
        for (auto& column : centre.levels[0])
            for (auto& cell : column)
                cell = {"cave_floor"};
        {
            BuildingRegistry& registry = BuildingRegistry::instance();
            // The inner block ends the write lock before settlementCentreFits is called, so the
            // call does not run while this thread still holds it.
            WorldWriteLock guard(registry.lock);
            registry.buildingMaps["room_test_hall"] = centre;
        }

        EXPECT_EQ(settlementCentreFits("room_test_race", kMapBiome), c.fits);
    }
    EXPECT_FALSE(settlementCentreFits("room_test_race", kMapBiome + 100)) << "a biome without maps";
}

} // namespace
