#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "components/Achievements.h"
#include "components/ArtificialIntelligence.h"
#include "components/Bounty.h"
#include "components/Humanoid.h"
#include "components/Moveable.h"
#include "components/Skills.h"
#include "components/Party.h"
#include "Kelvane/log/LogCapture.h"
#include "core/TravelTestSupport.h"
#include "worldgen/LocalMapTestSupport.h"
#include "worldgen/RegionEntry.h"
#include "core/save/SaveOccasions.h"
#include "core/save/SaveTransaction.h"
#include "Kelvane/util/Random.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/skills/SkillDatabase.h"
#include "data/world/WeatherDatabase.h"
#include "data/world/WorldDatabase.h"

namespace {

constexpr int kBiome = 77;
constexpr int kBareBiome = 78;
constexpr int kSettlement = 4;

// The player on the world map beside region 57, which has never been visited; its biome makes a plain
// floor.
class EnteringRegion : public TravelTest
{
  protected:
    void SetUp() override
    {
        ProceduralMapSettings plain;
        plain.id = 3;
        plain.biome = kBiome;
        plain.background = "floor";
        ProceduralMapSettings bare;
        bare.id = 4;
        bare.biome = kBareBiome;
        worlds.mapSettings[kBiome] = {plain};
        worlds.mapSettings[kBareBiome] = {bare};
        map.worldRegions.getRegion(kRegion).biome = kBiome;
        makePlayer();
        manager.removeComponent(player, Kelvane::componentTypeId<Actor>);
        manager.getComponent<Player>(player).state = 31;
        manager.getComponent<Position2D>(player).region = -1;
        comingFrom(56);
        map.regionIndex = -1;
    }

    void TearDown() override
    {
        worlds.mapSettings.erase(kBiome);
        worlds.mapSettings.erase(kBareBiome);
        WeatherDatabase::instance().clear();
    }

    void comingFrom(int worldTile) { manager.getComponent<Position2D>(player).lastValue = worldTile; }

    bool saved(const std::string& file) const { return std::filesystem::exists(worldFolder() / file); }

    // The saved facing; the runtime one the turning reads must agree with it.
    glm::ivec2 facing() const
    {
        const Sight& sight = manager.getComponent<Sight>(player);
        EXPECT_EQ(sight.desiredFacing, glm::ivec2(sight.value1, sight.value2));
        EXPECT_EQ(sight.facing, sight.desiredFacing);
        return {sight.value1, sight.value2};
    }

    int partyMember()
    {
        const int member = manager.createEntity();
        manager.addComponent(member, Name("dog", "Dog", "", "", ""));
        manager.addComponent(member, Party{});
        return member;
    }

    WorldDatabase& worlds = WorldDatabase::instance();
};

TEST_F(EnteringRegion, AFirstVisitMakesTheRegionAndPutsThePlayerOnTheArrivalEdge)
{
    manager.enterRegion(kRegion);

    EXPECT_EQ(map.regionIndex, kRegion);
    EXPECT_EQ(map.currentLevel, (Kelvane::GridPosition{0, 0, 0}));
    EXPECT_EQ(map.savedRegionIndices, std::vector<int>{kRegion});
    // From tile 56, west of it: the column one in from the west edge, from the middle row outwards.
    EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{1, 96, 0}));
    EXPECT_EQ(map.topLayerAt({1, 96, 0}).entityId, player);
    EXPECT_EQ(facing(), (glm::ivec2{1, 0}));
    EXPECT_EQ(manager.getComponent<Position2D>(player).region, kRegion);
    EXPECT_EQ(manager.getComponent<Player>(player).state, 0);
    EXPECT_TRUE(manager.has<Actor>(player));
    EXPECT_TRUE(manager.getComponent<Achievements>(player).discoveredRegions.contains(kRegion));
    for (const char* file : {"regions/region_57.sav", "world.sav", "cycle.sav", "general.json", "player.sav"})
        EXPECT_TRUE(saved(file)) << file;
}

TEST_F(EnteringRegion, ArrivingFromTheRegionsOwnTileUsesTheEastEdge)
{
    comingFrom(kRegion);
    manager.enterRegion(kRegion);
    EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{190, 96, 0}));
    // No direction of travel: facing into the map from where the player stands.
    EXPECT_EQ(facing(), (glm::ivec2{-1, -1}));
}

TEST_F(EnteringRegion, ABiomeWithoutMapSettingsLeavesThePlayerOnTheWorldMap)
{
    map.worldRegions.getRegion(kRegion).biome = 99;
    manager.enterRegion(kRegion);
    EXPECT_EQ(map.regionIndex, -1);
    EXPECT_EQ(map.levelAt(0), nullptr);
    EXPECT_TRUE(map.savedRegionIndices.empty());
    EXPECT_EQ(manager.getComponent<Player>(player).state, 31);
    EXPECT_FALSE(saved("regions/region_57.sav"));
}

TEST_F(EnteringRegion, ASurfaceWithNoTileToStandOnRefusesTheEntryAndSavesNothing)
{
    map.worldRegions.getRegion(kRegion).biome = kBareBiome;
    manager.enterRegion(kRegion);
    EXPECT_EQ(map.regionIndex, -1);
    EXPECT_EQ(map.levelAt(0), nullptr);
    EXPECT_TRUE(map.savedRegionIndices.empty());
    EXPECT_EQ(manager.getComponent<Player>(player).state, 31);
    EXPECT_EQ(positionOf(player), Kelvane::noPosition);
    EXPECT_FALSE(std::filesystem::exists(worldFolder() / "regions" / "region_57.sav"));
    EXPECT_FALSE(saved("player.sav")) << "never a save of the player on no tile";
    EXPECT_FALSE(saved("world.sav"));
}

// A first visit changes the folder in one occasion: the region's file never lands without the world
// files that give its entities' ids and the player that stands in it. A disk that fills at any of the
// occasion's files leaves every file as it was, and the region unvisited for the next load.
TEST_F(EnteringRegion, AFirstVisitWhoseSaveFailsLeavesTheFolderAsItWas)
{
    for (const char* failing : {"player.sav", "world.sav", "regions/region_57.sav"}) {
        SCOPED_TRACE(failing);
        const std::filesystem::path folder = worldFolder();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "regions");
        writeTestFile(folder / "cycle.sav", "old cycle");
        map.clearLevelMaps();
        map.savedRegionIndices.clear();
        map.regionIndex = -1;
        manager.getComponent<Position2D>(player).region = -1;
        SaveTransaction::occasionWriteSeam() = [&](const std::string& path) { return !path.ends_with(failing); };
        manager.enterRegion(kRegion);
        SaveTransaction::occasionWriteSeam() = {};
        EXPECT_EQ(map.regionIndex, kRegion);
        EXPECT_FALSE(saved("regions/region_57.sav"));
        EXPECT_FALSE(saved("world.sav"));
        EXPECT_FALSE(saved("player.sav"));
        EXPECT_FALSE(saved(worldManifestName));
        EXPECT_EQ(readTestFile(folder / "cycle.sav"), "old cycle");
    }
}

class EnteringSettlement : public EnteringRegion
{
  protected:
    void SetUp() override
    {
        EnteringRegion::SetUp();
        map.worldRegions.getRegion(kRegion).settlementId = kSettlement;
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock factionGuard(factions.lock);
        factions.settlements[kSettlement].centreBuilding = 9;
        WorldWriteLock buildingGuard(BuildingRegistry::instance().lock);
        BuildingInstance hall;
        hall.id = 9;
        hall.footprint = BuildingMapRect(50, 60, 3, 3);
        hall.position = {50, 60, 0};
        BuildingRegistry::instance().instances[9] = hall;
    }
};

TEST_F(EnteringSettlement, ThePlayerArrivesAtTheCentreBuilding)
{
    manager.enterRegion(kRegion);
    const Kelvane::GridPosition at = positionOf(player);
    EXPECT_TRUE(at.x >= 50 && at.x <= 53 && at.y >= 60 && at.y <= 63) << at.x << "," << at.y;
    EXPECT_FALSE(logHas(550));
}

// A hamlet the player founded has no hall yet: its founder comes in over the arrival edge, and that is
// no error of the world's.
TEST_F(EnteringRegion, ThePlayersNewHamletIsEnteredOverTheEdgeWithoutAnError)
{
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        Faction& hamlet = factions.foundPlayerSettlement("Vale", kRegion, static_cast<unsigned>(player));
        map.worldRegions.getRegion(kRegion).settlementId = hamlet.id;
    }
    LogCapture errors;
    manager.enterRegion(kRegion);
    EXPECT_EQ(map.regionIndex, kRegion);
    EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{1, 96, 0})) << "on the edge crossed, from the west";
    EXPECT_EQ(errors.text().find("Cannot enter"), std::string::npos) << errors.text();
}

// The centre building's free tiles: three pockets walled in all round and one with a way out; every
// arrival, whatever the draw, stands where it can walk away.
TEST_F(EnteringSettlement, ThePlayerNeverArrivesWalledIn)
{
    // The walls must come back when the region is read again.
    EntityDatabase& definitions = EntityDatabase::instance();
    definitions.loadDefinitions({{"floor", terrainDefinition("floor")}, {"wall", terrainDefinition("wall", true)}});
    manager.enterRegion(kRegion);
    const std::set<std::pair<int, int>> pockets{{51, 61}, {53, 61}, {51, 63}};
    const std::pair<int, int> wayOut{53, 63};
    map.removeEntityEverywhere(player);
    const TileLayer stone = definitions.makeTileEntry("wall");
    for (int x = 49; x <= 54; ++x)
        for (int y = 59; y <= 64; ++y)
            if (!pockets.contains({x, y}) && std::pair(x, y) != wayOut && std::pair(x, y) != std::pair(54, 64))
                map.pushLayer(stone, {x, y, 0});
    saveOccasion(manager, SaveOccasion::LeftRegion);

    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        Kelvane::globalRandomEngine.seed(seed);
        manager.enterRegion(kRegion);
        ASSERT_TRUE(map.isBlocked(manager, {50, 60, 0}, false, true)) << "the walls came back with the region";
        const Kelvane::GridPosition at = positionOf(player);
        EXPECT_EQ(std::pair(at.x, at.y), wayOut);
        map.removeEntityEverywhere(player);
    }
    definitions.loadDefinitions({});
}

// Waking at home after a fall, the player still acts: the region read back once put a second layer of
// it where it fell, drawn and bumped into there while the player stood at home.
TEST_F(EnteringSettlement, APlayerWakingInTheRegionItFellInStandsOnlyWhereItWakes)
{
    manager.enterRegion(kRegion);
    ASSERT_TRUE(manager.has<Actor>(player));
    const Kelvane::GridPosition fell{20, 20, 0};
    map.removeEntityEverywhere(player);
    Position2D& position = manager.getComponent<Position2D>(player);
    position.x = fell.x, position.y = fell.y, position.z = fell.z;
    map.pushLayer(makeTileEntry(manager, player), fell);
    saveOccasion(manager, SaveOccasion::LeftRegion);
    map.clearLevelMaps();
    map.regionIndex = -1;

    manager.enterRegion(kRegion);
    const Kelvane::GridPosition at = positionOf(player);
    EXPECT_NE(at, fell);
    std::vector<Kelvane::GridPosition> layers;
    const LocalMap* level = map.levelAt(0);
    ASSERT_NE(level, nullptr);
    for (int x = 0; x < level->width(); ++x)
        for (int y = 0; y < level->height(); ++y)
            for (const TileLayer& layer : map.tileAt({x, y, 0}))
                if (layer.entityId == player)
                    layers.push_back({x, y, 0});
    EXPECT_EQ(layers, std::vector<Kelvane::GridPosition>{at});
}

// However the player comes in, the walk it was on and the step it was about to take were planned on
// the map it left, or where it fell: kept, its next move was a leap across the map from where it now
// stands (a player killed at a region's west edge woke at home and set off for the edge's tile).
TEST_F(EnteringSettlement, ThePlayerComesInWithNoWalkOrStepFromBefore)
{
    const auto leaveMidWalk = [&](const Kelvane::GridPosition& at) {
        if (map.regionIndex >= 0) {
            map.removeEntityEverywhere(player);
            Position2D& position = manager.getComponent<Position2D>(player);
            position.x = at.x, position.y = at.y, position.z = at.z;
            map.pushLayer(makeTileEntry(manager, player), at);
            saveOccasion(manager, SaveOccasion::LeftRegion);
            map.clearLevelMaps();
            map.regionIndex = -1;
        }
        Actor& actor = manager.getOrAdd<Actor>(player);
        actor.actionQueue.clear();
        Action walk(7, "Move");
        walk.path = {{0, at.y, 0}, {at.x - 1, at.y, 0}};
        actor.actionQueue.push_back(walk);
        manager.getOrAdd<Moveable>(player).setGrid({at.x - 1, at.y, 0});
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"from the world map", [&] { manager.enterRegion(kRegion); }},
        {"waking at home after a fall there", [&] { manager.enterRegion(kRegion); }},
        {"over an edge", [&] { enterRegionOverEdge(manager, kRegion, EdgeArrival{{1, 9, 0}, {-1, 0}}); }},
    };
    for (const auto& [way, enter] : ways) {
        SCOPED_TRACE(way);
        leaveMidWalk({2, 9, 0});
        enter();
        ASSERT_EQ(map.regionIndex, kRegion);
        EXPECT_NE(positionOf(player), (Kelvane::GridPosition{2, 9, 0}));
        EXPECT_TRUE(manager.getComponent<Actor>(player).actionQueue.empty());
        EXPECT_EQ(manager.getComponent<Moveable>(player).grid(), Kelvane::noPosition);
    }
}

TEST_F(EnteringSettlement, AWantedPlayerComesInOverTheEdgeAndIsWarned)
{
    Bounty bounty;
    bounty.entries.push_back(BountyEntry{1, 0, kSettlement, 0, 30});
    manager.addComponent(player, bounty);
    manager.enterRegion(kRegion);
    EXPECT_EQ(positionOf(player), (Kelvane::GridPosition{1, 96, 0}));
    EXPECT_TRUE(logHas(550));
}

TEST_F(EnteringRegion, ThePartyGathersAroundThePlayer)
{
    const int dog = partyMember();
    const int cat = partyMember();
    // The dog was mid-walk in the region left: that walk and step lead nowhere here.
    manager.addComponent(dog, Actor{});
    manager.getComponent<Actor>(dog).actionQueue.push_back(Action(7, "Move"));
    manager.addComponent(dog, Moveable{});
    manager.getComponent<Moveable>(dog).setGrid({46, 79, 0});
    manager.enterRegion(kRegion);
    EXPECT_TRUE(manager.getComponent<Actor>(dog).actionQueue.empty());
    EXPECT_EQ(manager.getComponent<Moveable>(dog).grid(), Kelvane::noPosition);
    for (int member : {dog, cat}) {
        const Kelvane::GridPosition at = positionOf(member);
        EXPECT_EQ(at.z, 0);
        EXPECT_LE(std::hypot(at.x - 1, at.y - 96), 6.5) << member;
        EXPECT_NE(at, positionOf(player));
        EXPECT_EQ(map.topLayerAt(at).entityId, member);
        EXPECT_EQ(manager.getComponent<Position2D>(member).region, kRegion);
        EXPECT_TRUE(manager.has<Actor>(member));
    }
    EXPECT_NE(positionOf(dog), positionOf(cat));
}

TEST_F(EnteringRegion, AKnowerOfTheLandFindsTheSurfaceRemembered)
{
    Passive maps;
    maps.id = "region_entry_test_maps";
    PassiveProperty reveal;
    reveal.kind = PassivePropertyKind::AreaMaps;
    maps.properties.push_back(reveal);
    SkillDatabase& skills = SkillDatabase::instance();
    skills.setPassive(maps);
    const SkillServices savedServices = skills.services();
    SkillServices services = savedServices;
    // Lent by the service: kept past the test, as a failed check leaves before the services are put back.
    static std::vector<std::string> racePassives;
    racePassives = {maps.id};
    services.racePassives = [](const std::string&) -> const std::vector<std::string>& { return racePassives; };
    skills.setServices(services);
    Humanoid humanoid;
    humanoid.race = "cartographers";
    manager.addComponent(player, humanoid);
    manager.addComponent(player, Skills{});

    manager.enterRegion(kRegion);
    skills.setServices(savedServices);
    EXPECT_TRUE(logHas(563));
    EXPECT_TRUE(map.bottomLayerAt({150, 20, 0}).remembered);
}

TEST_F(EnteringRegion, OldMemoriesOfCreaturesAndForeignWeatherAreDropped)
{
    const int wolf = manager.createEntity();
    ArtificialIntelligence ai;
    ai.awareness[3] = 10.0f;
    ai.visible = {3};
    ai.hostile = {5};
    manager.addComponent(wolf, ai);
    WeatherDefinition snow;
    snow.biomes = {1, 2};
    WeatherDefinition rain;
    rain.biomes = {kBiome};
    WeatherDatabase::instance().setDefinitions({snow, rain});
    WeatherDatabase::instance().currentWeather = 0;

    manager.enterRegion(kRegion);
    const ArtificialIntelligence& after = manager.getComponent<ArtificialIntelligence>(wolf);
    EXPECT_TRUE(after.awareness.empty());
    EXPECT_TRUE(after.visible.empty());
    EXPECT_TRUE(after.hostile.empty());
    EXPECT_EQ(WeatherDatabase::instance().currentWeather, -1);
}

} // namespace
