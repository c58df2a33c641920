/*
 * Checks the store of settlement definitions and special locations. Lookups that find nothing
 * return a default object owned by the database, which the tests recognise by its address. Load
 * order matters: the first match wins, both for a culture and level and for a repeated id.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/locations/LocationDatabase.h"

namespace {

// Builds a location that is told apart by difficulty, biomes and resource. An empty set of biomes
// means any biome when picking.
SpecialLocation location(const std::string& id, int difficulty, std::set<int> biomes,
                         const std::string& resource = "")
{
    SpecialLocation made;
    made.id = id;
    made.name = id + " name";
    made.difficulty = difficulty;
    made.biomes = std::move(biomes);
    made.matchesResource = resource;
    return made;
}

SettlementDefinition settlement(const std::string& culture, int level, const std::string& name)
{
    SettlementDefinition made;
    made.culture = culture;
    made.level = level;
    made.name = name;
    return made;
}

TEST(LocationDatabase, SettlementsAreFoundByCultureAndLevelInLoadOrder)
{
    LocationDatabase database;
    database.addSettlement(settlement("elves", 1, "first"));
    database.addSettlement(settlement("elves", 1, "second"));
    database.addSettlement(settlement("elves", 0, "camp"));
    database.addSettlement(settlement("player", 0, "player camp"));
    database.addSettlement(settlement("", 0, "nobody"));
    database.addSettlement(settlement("dwarves", 0, "hall"));
    database.addSettlement(settlement("elves", 0, "other camp"));

    EXPECT_EQ(database.findSettlement("elves", 1).name, "first");
    EXPECT_EQ(&database.findSettlement("elves", 7), &database.defaultSettlement);
    EXPECT_EQ(database.defaultSettlement.level, 1);
    // Level 0 settlements give the starting cultures in load order. "player" and the empty culture
    // are left out, and "elves" stands twice because two of its camps have that level.
    EXPECT_EQ(database.startingCultures(), (std::vector<std::string>{"elves", "dwarves", "elves"}));
}

TEST(LocationDatabase, TheFirstSpecialLocationOfAnIdStays)
{
    LocationDatabase database;
    database.addSpecialLocation(location("cave", 1, {}));
    SpecialLocation later = location("cave", 3, {});
    later.name = "Later cave";
    database.addSpecialLocation(later);
    EXPECT_EQ(database.getSpecialLocation("cave").name, "cave name");
    EXPECT_EQ(&database.getSpecialLocation("tower"), &database.defaultSpecialLocation);

    database.setCultureName("elves", "Elves");
    EXPECT_EQ(database.getCultureName("elves"), "Elves");
    EXPECT_EQ(database.getCultureName("orcs"), "");

    // Despite its name this clears special locations and culture names too, so the later cave can
    // now take the id.
    database.clearSettlements();
    database.addSpecialLocation(later);
    EXPECT_EQ(database.getSpecialLocation("cave").name, "Later cave");
    EXPECT_EQ(database.getCultureName("elves"), "");
}

TEST(LocationDatabase, PickingAndMatchingSpecialLocations)
{
    LocationDatabase database;
    database.addSpecialLocation(location("anywhere", 2, {}, "iron"));
    database.addSpecialLocation(location("desert_den", 2, {4}, "iron"));
    database.addSpecialLocation(location("forest_den", 2, {9}, "gold"));
    database.addSpecialLocation(location("hard_forest", 5, {9}, "iron"));

    std::set<std::string> picked;
    // The pick is random, so it is repeated until both candidates have almost surely come up. With
    // even chances, missing one of the two in 60 draws has odds of 2 in 2^60.
    for (int i = 0; i < 60; ++i)
        picked.insert(database.pickSpecialLocation(2, 9).id);
    EXPECT_EQ(picked, (std::set<std::string>{"anywhere", "forest_den"}));
    // The difficulty has to match exactly: nothing has 3, and neither 2 nor 5 is taken instead.
    EXPECT_EQ(&database.pickSpecialLocation(3, 9), &database.defaultSpecialLocation);

    // Matching needs the biome listed: a location for any biome does not count.
    EXPECT_EQ(database.specialLocationsForBiome(9, {"gold", "iron"}),
              (std::vector<std::string>{"forest_den", "hard_forest"}));
    // Biome 4 is listed by desert_den alone, whose resource is iron, so asking for gold finds
    // nothing.
    EXPECT_EQ(database.specialLocationsForBiome(4, {"gold"}), std::vector<std::string>{});
}

} // namespace
