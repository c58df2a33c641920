/*
 * Follows the layout of a settlement: an anchor is chosen, maps are checked for room, and
 * background, centre and other buildings are then placed from that anchor. Kelvane::noPosition is
 * the signal for failure, and the later steps must leave everything untouched when they receive
 * it. Most tests work on a grass level of side 90 that they top with obstacles. Building maps are
 * found by name in a registry that outlives a test and is guarded by a lock, so the fixture adds
 * and removes its own map under that lock.
 */
#include <gtest/gtest.h>

#include <random>

#include "Kelvane/log/LogCapture.h"
#include "data/character/RaceSettlement.h"
#include "data/history/BuildingRegistry.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/SettlementLayout.h"

namespace {

// Divisible by both 3 and 2, so the thirds and the middle are whole numbers. The level and the
// side passed to the layout functions must agree.
constexpr int kLayoutSide = 90;

class SettlementLayout : public LocalMapTest
{
  protected:
    SettlementLayout()
    {
        definitions["hut_post"] = thingDefinition("hut_post", {"collidable"});
        loadDefinitions();
        settings.river = "water";
        settings.road = "road";
        startOnGrass(kLayoutSide);
    }

    // Removes the shed even from tests that never registered it, where the erase does nothing. The
    // guard is declared after the registry reference and holds the lock until the end of the body.
    ~SettlementLayout() override
    {
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        registry.buildingMaps.erase("shed");
    }

    // A w x h map of flowers, kept by the registry as "shed".
    static BuildingMap registerShed(int w, int h)
    {
        BuildingMap shed(w, h);
        shed.key = "shed";
        // Flowers are a plain ground layer, so a stamped shed is recognised by the top layer of
        // its tiles and needs no entities.
        for (auto& column : shed.levels[0])
            for (auto& cell : column)
                cell = {"flowers"};
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldWriteLock guard(registry.lock);
        // Assigning replaces a shed registered earlier, which lets one test go through several
        // sizes.
        registry.buildingMaps["shed"] = shed;
        return shed;
    }

    void topWith(const std::string& name, const Kelvane::GridPosition& at)
    {
        // Layer definitions have no entity and are pushed as they are; other names need an entity
        // first, whose id the tile entry then refers to.
        if (EntityDatabase::instance().isLayerDefinition(name)) {
            map.levelAt(at.z)->pushLayer(EntityDatabase::instance().makeTileEntry(name), at);
            return;
        }
        const int entity = EntityDatabase::instance().createEntity(name, at, manager, 0, kRegion);
        // A failed assertion leaves only this helper, not the calling test; it also requires the
        // helper to return void.
        ASSERT_NE(entity, 0) << name;
        map.levelAt(at.z)->pushLayer(makeTileEntry(manager, entity), at);
    }

    bool fits(const BuildingMap& building, const Kelvane::GridPosition& topLeft, const RaceSettlement& race = {})
    {
        // The empty lists and the default instance stand for no other buildings, so the edges, the
        // tiles and the race alone decide.
        return canPlaceBuildingMap(settings, race, building, topLeft, kLayoutSide, {}, {}, BuildingInstance{});
    }
};

TEST_F(SettlementLayout, TheAnchorIsDrawnFromTheBandTheRiverLettersLeaveFree)
{
    // c = 90: thirds at 30 and 60, the middle at 45, the gap of a north-south river from 41 to 50.
    struct Case
    {
        const char* rivers;
        int x0, x1, y0, y1;
        bool gap;
    };
    // Limits are inclusive. With a bend, w keeps x in 30 to 45 and e in 45 to 60, while n keeps y
    // in 45 to 60 and s in 30 to 45. A straight "ns" river keeps the whole band and only cuts out
    // its gap.
    const std::vector<Case> cases{
        {"", 30, 60, 30, 60, false},  {"ns", 30, 60, 30, 60, true}, {"nw", 30, 45, 45, 60, false},
        {"ne", 45, 60, 45, 60, false}, {"sw", 30, 45, 30, 45, false}, {"se", 45, 60, 30, 45, false},
    };
    // The smallest map is used so that its size does not narrow the band further.
    const BuildingMap post(1, 1);
    for (const Case& c : cases)
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(c.rivers) + " seed " + std::to_string(seed));
            // A new engine for each seed makes a failing case repeatable on its own, from the seed
            // shown in the trace.
            std::mt19937_64 engine(seed);
            const Kelvane::GridPosition anchor = chooseSettlementAnchor(engine, settings, c.rivers, post, {});
            ASSERT_NE(anchor, Kelvane::noPosition);
            EXPECT_GE(anchor.x, c.x0);
            EXPECT_LE(anchor.x, c.x1);
            EXPECT_GE(anchor.y, c.y0);
            EXPECT_LE(anchor.y, c.y1);
            if (c.gap) {
                // Within the band of 30 to 60 this leaves 30 to 40 and 51 to 60.
                EXPECT_TRUE(anchor.x <= 40 || anchor.x >= 51) << anchor.x;
            }
            EXPECT_EQ(anchor.z, 0);
        }
}

TEST_F(SettlementLayout, AMapThatFitsNowhereGetsNoAnchorAndSaysNothingItself)
{
    // With water on every tile no position can pass the check, whatever the engine draws.
    for (int x = 0; x < kLayoutSide; ++x)
        for (int y = 0; y < kLayoutSide; ++y)
            topWith("water", {x, y, 0});
    std::mt19937_64 engine(3);
    LogCapture errors("errors.log");
    EXPECT_EQ(chooseSettlementAnchor(engine, settings, "", BuildingMap(1, 1), {}), Kelvane::noPosition);
    // Failure is told by the return value alone; nothing may reach the error log from here.
    EXPECT_EQ(errors.text(), "");
}

TEST_F(SettlementLayout, AMapWithItsRingMustStayOffTheOuterEdgeAndOffWaterRoadsAndClutter)
{
    const BuildingMap post(1, 1);
    // The ring reaches one cell beyond the map's far side: a 1 x 1 map covers topLeft - 1 to topLeft + 2.
    EXPECT_FALSE(fits(post, {1, 20, 0}));
    // At x = 2 the map and its ring cover columns 1 to 4 and just miss the edge column 0, which x
    // = 1 would touch.
    EXPECT_TRUE(fits(post, {2, 20, 0}));
    // The far side works alike: from 86 the ring ends at 88, from 87 it would end at 89, the last
    // column.
    EXPECT_TRUE(fits(post, {kLayoutSide - 4, 20, 0}));
    EXPECT_FALSE(fits(post, {kLayoutSide - 3, 20, 0}));
    EXPECT_FALSE(fits(post, {20, 1, 0}));
    EXPECT_FALSE(fits(post, {20, 20, 1})) << "no level 1";

    struct Case
    {
        const char* top;
        bool scattered;
        bool insideHill;
        bool fits;
    };
    // The same tile can give either answer: a tree blocks unless the settings list it as
    // scattered, and hill wall blocks unless the race builds inside hills.
    const std::vector<Case> cases{
        {"water", false, false, false},  {"road", false, false, false},   {"tree", false, false, false},
        {"tree", true, false, true},     {"hillside", false, false, false}, {"hillside", false, true, true},
        {"flowers", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.top) + (c.scattered ? " scattered" : "") + (c.insideHill ? " inside hill" : ""));
        startOnGrass(kLayoutSide);
        // The settings live on between cases, so a tree listed for one must not count as scattered
        // in the next.
        settings.entities.clear();
        if (c.scattered)
            settings.entities.push_back({c.top, 1});
        RaceSettlement race;
        // For other races only (22, 22) is topped. It is the far corner of the ring around a map
        // at (20, 20), so one bad tile there has to be enough.
        race.insideHill = c.insideHill;
        // An inside-hill race needs hill wall under every cell of its map and ring.
        for (int x = 19; x <= 22; ++x)
            for (int y = 19; y <= 22; ++y)
                if (c.insideHill || (x == 22 && y == 22))
                    topWith(c.top, {x, y, 0});
        EXPECT_EQ(fits(post, {20, 20, 0}, race), c.fits);
    }
}

TEST_F(SettlementLayout, ACrowdedLevelSendsABuildingToTheNextLevelButNeverBeyondTheTenth)
{
    constexpr int side = 40;
    struct Case
    {
        int growth;
        int shedLength;
        int placedOn;    // noPosition.z when the shed stays unplaced
        int farthestMade; // the farthest level that exists afterwards
    };
    // A shed as long as the level leaves no room for its ring, so it fails on every level and
    // shows where the search ends: ten levels down or up. With growth 0 no level is added at all,
    // and the short shed stays unplaced too.
    const std::vector<Case> cases{
        {0, 2, Kelvane::noPosition.z, 0},
        {-1, 2, -1, -1},
        {-1, side, Kelvane::noPosition.z, -10},
        {1, side, Kelvane::noPosition.z, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("growth " + std::to_string(c.growth) + " length " + std::to_string(c.shedLength));
        // Starts each case without the levels that the previous one added.
        startOnGrass(side);
        // Open water over the whole surface: nothing stands on it.
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                topWith("water", {x, y, 0});
        registerShed(2, c.shedLength);
        RaceSettlement race;
        race.zLevelGrowth = c.growth;
        std::map<unsigned, BuildingInstance> instances;
        // The instance only names its map; the map itself is taken from the registry, so the shed
        // has to be registered first.
        instances[1].mapName = "shed";
        BuildingInstance centre;
        BuildingInstance area;
        std::mt19937_64 engine(11);
        placeSettlementBuildings(engine, manager, settings, instances, BuildingMap(3, 3), {20, 20, 0}, centre, kRegion,
                                 race, area, "");
        EXPECT_EQ(instances.at(1).position.z, c.placedOn);
        const int step = c.growth < 0 ? -1 : 1;
        // Walks from the first added level to the farthest one: for -10 the step is -1 and z runs
        // from -1 to -10. With growth 0 there is nothing to walk.
        for (int z = step; c.growth != 0 && z != c.farthestMade + step; z += step)
            EXPECT_NE(map.levelAt(z), nullptr) << "level " << z;
        EXPECT_EQ(map.levelAt(c.farthestMade + step), nullptr);
        // The step falls back to 1 for growth 0, so the check above looked only at level 1; the
        // level below needs its own.
        if (c.growth == 0) {
            EXPECT_EQ(map.levelAt(-1), nullptr);
        }
        if (c.placedOn != Kelvane::noPosition.z) {
            const Kelvane::GridPosition at = instances.at(1).position;
            // Flowers at the recorded position show that the shed was really stamped there and not
            // merely given a position.
            EXPECT_EQ(map.topLayerAt(at).name, "flowers");
        }
        expectNoOrphans(kRegion);
    }
}

TEST_F(SettlementLayout, WithoutAnAnchorNothingIsStampedOrRegistered)
{
    registerShed(2, 2);
    // Taken before any placement call, so that a single changed level would show up in the
    // comparison at the end.
    const std::size_t before = levelHash();
    std::size_t buildings = 0;
    {
        // The inner block gives the read lock back before the placement functions run.
        BuildingRegistry& registry = BuildingRegistry::instance();
        WorldReadLock guard(registry.lock);
        buildings = registry.instances.size();
    }
    BuildingMap hall(3, 3);
    hall.key = "hall";
    hall.third = "hall";
    for (auto& column : hall.levels[0])
        for (auto& cell : column)
            cell = {"flowers"};
    Kelvane::GridPosition anchor = Kelvane::noPosition;
    BuildingInstance area;
    BuildingInstance centre;
    std::map<unsigned, BuildingInstance> instances;
    instances[1].mapName = "shed";
    std::mt19937_64 engine(9);
    // The three steps run in their usual order with the same missing anchor, and each has to
    // notice it by itself. The hall has real cells, so a step that went ahead would change the
    // level.
    placeAreaBackground(engine, manager, settings, hall, area, anchor, kRegion, kLayoutSide, {});
    placeCentreBuilding(manager, settings, hall, centre, anchor, kRegion, kLayoutSide, {});
    placeSettlementBuildings(engine, manager, settings, instances, hall, anchor, centre, kRegion, {}, area, "");
    EXPECT_EQ(levelHash(), before);
    EXPECT_EQ(centre.position, Kelvane::noPosition);
    EXPECT_EQ(instances.at(1).position, Kelvane::noPosition);
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    EXPECT_EQ(registry.instances.size(), buildings);
}

TEST_F(SettlementLayout, ARaceWithoutBuildingMapsGetsAnEmptyPreviewSet)
{
    std::mt19937_64 engine(5);
    // A race that is not known is no error: the preview set is simply empty.
    EXPECT_TRUE(makeRaceBuildingSet(engine, "no_such_race").empty());
    EXPECT_TRUE(makeRaceBuildingSet(engine, "").empty());
}

TEST_F(SettlementLayout, RacesWithoutACentreOfTheirOwnAndThePlayerUseTheVillageHall)
{
    std::mt19937_64 engine(5);
    // A default RaceSettlement names no centre of its own, so the second call falls back to the
    // village hall.
    RaceSettlement race;
    EXPECT_EQ(centreMapName(engine, "player", race), "Village_Center_0");
    EXPECT_EQ(centreMapName(engine, "", race), "Village_Center_0");
}

} // namespace
