/*
 * Pins down how a region's resource lists answer lookups by name, and how foodValue totals their
 * entries.
 */
#include <gtest/gtest.h>

#include "data/entities/EntityDatabase.h"
#include "data/world/WorldRegion.h"

namespace {

TEST(NamedCountList, TheFirstEntryOfANameAnswersAndEveryEntryIsListed)
{
    NamedCountList list;
    // The first oak (2, 2) and clay (count 0) have nothing left, so the oak in availableNames
    // comes from the second entry.
    list.entries = {{"oak", 2, 2}, {"oak", 3, 0}, {"fish", 1, 0}, {"clay", 0, 0}};
    EXPECT_EQ(list.names(), (std::vector<std::string>{"oak", "oak", "fish", "clay"}));
    EXPECT_EQ(list.availableNames(), (std::vector<std::string>{"oak", "fish"}));
    struct NameCase
    {
        const char* name;
        bool available;
        bool contained;
    };
    // Oak is unavailable here despite that second entry, because isAvailable stops at the first
    // match.
    for (const NameCase& asked : std::vector<NameCase>{
             {"oak", false, true}, {"fish", true, true}, {"clay", false, true}, {"gold", false, false}}) {
        EXPECT_EQ(list.isAvailable(asked.name), asked.available) << asked.name;
        EXPECT_EQ(list.contains(asked.name), asked.contained) << asked.name;
    }
}

TEST(WorldRegion, FoodValueCountsNutritionTenfoldAndValueOnlyWhereSomethingFeeds)
{
    EntityDatabase& database = EntityDatabase::instance();
    // These definitions go into the shared database and stay there after the test, hence the
    // prefixed ids.
    database.putDefinition({{"id", "region_test_berry"}, {"name", "Berry"}, {"food", {{"nutrition", 3}}}, {"value", 2}});
    database.putDefinition({{"id", "region_test_ore"}, {"name", "Ore"}, {"value", 9}});
    struct FoodCase
    {
        std::vector<NamedCount> resources;
        int expected;
    };
    // Ore alone scores 0, yet beside two berries its value counts: 60 + 4 + 9 = 73. The unknown id
    // adds nothing, and the last berry's third number takes nothing off: 30 + 2 = 32.
    for (const FoodCase& food : std::vector<FoodCase>{
             {{{"region_test_ore", 4}}, 0},
             {{{"region_test_berry", 2}, {"region_test_ore", 1}}, 3 * 2 * 10 + 2 * 2 + 9},
             {{{"region_test_unknown", 5}, {"region_test_berry", 1, 1}}, 32},
         }) {
        WorldRegion region;
        region.features.entries = food.resources;
        EXPECT_EQ(region.foodValue(), food.expected);
    }
}

} // namespace
