/*
 * Fixture for tests that settle peoples on a small map. Factions, buildings, settlements, races
 * and entity definitions live in process-wide registries, so both constructor and destructor clear
 * them, and a test enters its cultures with addCulture in its own body. The map is different:
 * grassWorld returns it as a value that the test owns, and settledRegions reads from it where
 * settlements ended up.
 */
#pragma once
// A hand-made world for the first settlements and families: races, settlement definitions and entity
// definitions put straight into the registries, which are emptied again afterwards.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/maps/WorldRegions.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"

inline void emptyWorldRegistries()
{
    {
        // The inner block releases the faction lock before the building lock is taken, so this
        // function never holds both and cannot deadlock with code that takes them in another
        // order.
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldWriteLock guard(buildings.lock);
    buildings.reset();
}

class FirstWorldTest : public ::testing::Test
{
  protected:
    static constexpr int grassland = 8;
    static constexpr int ocean = 2;

    FirstWorldTest()
    {
        // Cleared at the start as well, since an earlier suite in the same process may have left
        // its own world behind.
        emptyWorldRegistries();
        LocationDatabase::instance().clearSettlements();
        CharacterDatabase::instance().clearRaces();
        // The three items separate the food cases: berry has nutrition 7, husk has the food
        // component but nutrition 0, and stone has no food component at all. Husk and stone also
        // carry a value, 5 and 3.
        EntityDatabase::instance().loadDefinitions({
            {"berry", {{"id", "berry"}, {"name", "Berry"}, {"description", ""}, {"components", nlohmann::json::array({"food"})},
                       {"food", {{"nutrition", 7}}}}},
            {"husk", {{"id", "husk"}, {"name", "Husk"}, {"description", ""}, {"components", nlohmann::json::array({"food"})},
                      {"food", {{"nutrition", 0}}}, {"value", 5}}},
            {"stone", {{"id", "stone"}, {"name", "Stone"}, {"description", ""}, {"components", nlohmann::json::array()}, {"value", 3}}},
        });
    }

    ~FirstWorldTest() override
    {
        emptyWorldRegistries();
        LocationDatabase::instance().clearSettlements();
        CharacterDatabase::instance().clearRaces();
        EntityDatabase::instance().loadDefinitions({});
    }

    // A culture settling from level 0, its level-1 definition allowing `biomes` (empty: any).
    static void addCulture(const std::string& culture, float spawnRate, std::vector<int> biomes = {},
                           bool singleFamily = false)
    {
        // Both levels get the same biome list, so a restriction applies to level 0 as much as to
        // level 1.
        for (int level : {0, 1}) {
            SettlementDefinition definition;
            definition.culture = culture;
            definition.level = level;
            definition.biomes = biomes;
            LocationDatabase::instance().addSettlement(definition);
        }
        Race race;
        race.id = culture;
        race.settlement.startSpawnRate = spawnRate;
        race.settlement.singleFamily = singleFamily;
        race.ages = {{0, 16}};
        CharacterDatabase::instance().setRace(race);
    }

    // side x side grassland regions; those listed in `berries` get berries of that limit.
    static WorldRegions grassWorld(int side, const std::map<int, int>& berries)
    {
        WorldRegions world;
        world.size = side;
        world.regions.resize(static_cast<std::size_t>(side * side));
        for (WorldRegion& region : world.regions)
            region.biome = grassland;
        // Keys must lie below side * side, for example 0 to 8 with a side of 3, because the
        // vector's index operator does not check them.
        for (const auto& [index, limit] : berries)
            world.regions[static_cast<std::size_t>(index)].features.entries.push_back({"berry", limit, 0, false, 0});
        return world;
    }

    // Indices come out in ascending order, so a test can compare them with a written list. Only
    // ids above 0 count as a settlement.
    static std::vector<int> settledRegions(const WorldRegions& world)
    {
        std::vector<int> settled;
        for (int i = 0; i < static_cast<int>(world.regions.size()); ++i)
            if (world.regions[static_cast<std::size_t>(i)].settlementId > 0)
                settled.push_back(i);
        return settled;
    }
};
