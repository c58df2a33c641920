/*
 * Checks the lines that buildRecipeDetails writes for a recipe: its requirements, time and
 * cooldown, then the details of the product. Each test hands a craftable object to details(),
 * which builds a full definition, fills two labels and returns their shown lines, together with
 * the body's raw text for colour checks. The two labels must have the same number of line breaks,
 * or the values in the column would slip away from their lines in the body. The fixture fixes the
 * clock, the region, the biome names and the colours, which are shared by the whole program, and
 * puts them back.
 */
#include "ui/tooltips/RecipeDetails.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Crafter.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"

namespace {

using nlohmann::json;

// The three colours differ from one another and from white, so a colour found in the text shows
// which mark was used.
constexpr Kelvane::Color kHereColour{1, 200, 1, 255};
constexpr Kelvane::Color kAtHandColour{3, 140, 3, 255};
constexpr Kelvane::Color kMissingColour{220, 4, 4, 255};

// The shown lines of both labels, and in marked the body's text with its markup still in it, from
// which colourOfText reads the colours.
struct RecipeLines
{
    std::vector<std::string> body;
    std::vector<std::string> column;
    std::string marked;
};

// The recipe texts with three biomes named, the colours of the tool marks and of the biome one is in set
// apart, message 457 showing its numbers bare and a calendar of 1440 minutes a day and 100 days a year.
class RecipeDetailsTest : public testing::Test
{
  protected:
    // The saved copies are member initialisers and so are taken before this body changes anything.
    RecipeDetailsTest()
    {
        texts.db.biomes = {{0, "Nowhere"}, {8, "Grasslands"}, {9, "Forest"}};
        texts.db.messages[457] = Kelvane::TextLabel("{}y {}d {}m", Kelvane::WHITE, 0);
        assets.colors[2] = kHereColour;
        assets.colors[3] = kAtHandColour;
        assets.colors[4] = kMissingColour;
        // Now is year 2, day 4, minute 100. The cooldown tests count from this moment.
        clock.minutesPerDay = 1440;
        clock.daysPerYear = 100;
        clock.minute = 100.0f;
        clock.day = 4;
        clock.year = 2;
        // -1 means outside any region, where biome 0 counts as the one the player is in.
        map.regionIndex = -1;
        EntityDatabase& definitions = EntityDatabase::instance();
        definitions.putDefinition({{"id", "recipe_plank"}, {"name", "Plank"}});
        definitions.putDefinition({{"id", "recipe_rope"}, {"name", "Rope"}});
        // The background component is what makes this a ground. The chair has components too but
        // not that one, so a list of grounds must leave it out.
        definitions.putDefinition({{"id", "recipe_soil"}, {"name", "Soil"}, {"components", {"name", "background"}}});
        definitions.putDefinition({{"id", "recipe_chair"}, {"name", "Chair"}, {"components", {"name"}}});
    }
    // Puts back the shared state by assignment, so a test that fails halfway leaves the same state
    // as one that passes.
    ~RecipeDetailsTest() override
    {
        texts.db.biomes = savedBiomes;
        assets.colors = savedColours;
        clock = savedClock;
        map.regionIndex = savedRegion;
    }

    // Keys in more replace those of the basic definition or add to it, which is how a test turns
    // the product into an item or a tool. The time is fixed at 30, hence "M69: 30.0" in each
    // expected body.
    static RecipeLines details(json craftable, std::vector<int> missing = {}, CrafterEntry cooldownEnd = {},
                               json more = json::object())
    {
        json definition = {{"id", "recipe_thing"}, {"name", "Thing"}, {"description", "Made."}, {"craftable", craftable}};
        for (const auto& [key, value] : more.items())
            definition[key] = value;
        Kelvane::TextLabel body("", Kelvane::WHITE, 0);
        Kelvane::TextLabel column("", Kelvane::WHITE, 2);
        buildRecipeDetails(definition, body, column, missing, 30.0f, cooldownEnd);
        // Checked on each call, so every test here also guards the pairing of the two labels.
        EXPECT_EQ(lineBreaks(body), lineBreaks(column)) << body.text << "\n--\n" << column.text;
        return {shownLines(body), shownLines(column), body.text};
    }

    const CardMessages texts;
    AssetRegistry& assets = AssetRegistry::instance();
    // Each saved copy is declared after the object it copies from, because members are initialised
    // in the order of their declaration.
    const std::map<int, std::string> savedBiomes = texts.db.biomes;
    const std::map<std::int32_t, Kelvane::Color> savedColours = assets.colors;
    WorldClock& clock = WorldClock::instance();
    const WorldClock savedClock = clock;
    RegionMap& map = RegionMap::instance();
    const int savedRegion = map.regionIndex;
};

TEST_F(RecipeDetailsTest, EachRequirementHasItsLineAndTheColumnOnlyUnseenCopies)
{
    const struct
    {
        // Tools and materials end in a space even when the list is empty, as in "M105 ". Of the
        // grounds, recipe_none has no definition and is left out like the chair. The cooldown of
        // 1500 minutes is one day of 1440 and 60 minutes over.
        const char* name;
        json craftable;
        std::vector<int> missing;
        std::vector<std::string> body;
    } cases[] = {
        {"nothing asked: the requirements heading and the time are always there", json::object(), {},
         {"Made.", "", "M105 ", "M69: 30.0"}},
        {"the same tool twice: each is followed by a space", {{"tools", {2, 2}}}, {},
         {"Made.", "", "M104 Tool2 Tool2 ", "M105 ", "M69: 30.0"}},
        {"two materials continue the requirements line",
         {{"resources", {{{"id", "recipe_plank"}, {"amount", 2}}, {{"id", "recipe_rope"}, {"amount", 1}}}},
          {"resource_types", {{{"id", 4}, {"amount", 3}}}}},
         {},
         {"Made.", "", "M105 Plank x2, Rope x1 Res4 x3 ", "M69: 30.0"}},
        {"biomes, the one outside any region being biome 0", {{"biomes", {8, 0}}}, {},
         {"Made.", "", "M105 ", "M587: Grasslands, Nowhere", "M69: 30.0"}},
        {"grounds: only ground definitions are named", {{"backgrounds", {"recipe_chair", "recipe_soil", "recipe_none"}}},
         {}, {"Made.", "", "M105 ", "M588: Soil", "M69: 30.0"}},
        {"a cooldown of 0 has no line", {{"cooldown", 0}}, {}, {"Made.", "", "M105 ", "M69: 30.0"}},
        {"a cooldown shows whole when it does not run", {{"cooldown", 1500}}, {},
         {"Made.", "", "M105 ", "M69: 30.0", "M272: 0y 1d 60m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecipeLines lines = details(c.craftable, c.missing);
        EXPECT_EQ(lines.body, c.body);
        for (const std::string& line : lines.column)
            EXPECT_EQ(line, "") << "the column shows none of the recipe";
    }
}

TEST_F(RecipeDetailsTest, ToolsAreMarkedAtHandOrMissingAndTheBiomeOneIsIn)
{
    const RecipeLines tools = details({{"tools", {3, 5}}}, {5});
    EXPECT_EQ(tools.body[2], "M104 Tool3, Tool5 ");
    // The comma and the space belong to the coloured stretch of the tool before them, so they are
    // part of the text looked up.
    EXPECT_EQ(colourOfText(tools.marked, "Tool3, "), kAtHandColour);
    EXPECT_EQ(colourOfText(tools.marked, "Tool5 "), kMissingColour);

    const RecipeLines outside = details({{"biomes", {8, 0}}});
    EXPECT_EQ(colourOfText(outside.marked, "Nowhere"), kHereColour) << "biome 0 outside any region";
    EXPECT_NE(colourOfText(outside.marked, "Grasslands"), kHereColour);
}

TEST_F(RecipeDetailsTest, ARunningCooldownShowsTheTimeLeft)
{
    const RecipeLines left = details({{"cooldown", 5000}}, {}, CrafterEntry{90.0f, 5, 2});
    // The end is minute 90 of day 5, and now is minute 100 of day 4: one day less 10 minutes
    // leaves 1430. The recipe's own 5000 plays no part while the cooldown runs.
    EXPECT_EQ(left.body.back(), "M272: 0y 0d 1430m");
    const RecipeLines done = details({{"cooldown", 5000}}, {}, CrafterEntry{0.0f, 0, 0});
    // 5000 is 3 * 1440 = 4320 and 680 over.
    EXPECT_EQ(done.body.back(), "M272: 0y 3d 680m") << "no end time: the whole cooldown";
}

TEST_F(RecipeDetailsTest, TheProductsDetailsFollowAndAToolThatIsNoItemListsItsQualities)
{
    const RecipeLines knife =
        details(json::object(), {}, {}, {{"components", {"item", "durability"}}, {"item", {{"type", 3}}}, {"durability", 9}});
    // Both lists have eight entries. An empty one in the body stands beside a value in the column,
    // as with the durability in the last line.
    EXPECT_EQ(knife.body, (std::vector<std::string>{"Made.", "", "M105 ", "M69: 30.0", "", "Item3", "", ""}));
    EXPECT_EQ(knife.column, (std::vector<std::string>{"", "", "", "", "", "M50", "", "M10: 9/9"}));
    const RecipeLines bench =
        details(json::object(), {}, {}, {{"components", {"name"}}, {"tool", {{{"id", 4}, {"quality", 80}}}}});
    // Without an item component the tool list is written out instead, with the quality as a
    // percentage.
    EXPECT_EQ(bench.body, (std::vector<std::string>{"Made.", "", "M105 ", "M69: 30.0", "", "Tool4 (80%)"}));
}

TEST_F(RecipeDetailsTest, AMaterialOrBiomeNobodyNamesShowsWhatTheRecipeSaysAndIsLoggedOnce)
{
    const LogCapture errors;
    for (int frame = 0; frame < 3; ++frame) {
        // Three faults at once: a material without a definition shows its id, a biome without a
        // name shows M100, and tools given as a string instead of a list drop the tools line. The
        // rest of the recipe is still written.
        const RecipeLines lines =
            details({{"resources", {{{"id", "recipe_ghost"}, {"amount", 1}}}}, {"biomes", {77}}, {"tools", "saw"}});
        EXPECT_EQ(lines.body, (std::vector<std::string>{"Made.", "", "M105 recipe_ghost x1 ", "M587: M100", "M69: 30.0"}));
    }
    const std::string log = errors.text();
    for (const char* named : {"recipe_ghost", "biome text 77", "craftable.tools"}) {
        // Must come before the comparison of first and last position, which would also hold for a
        // text that is nowhere in the log.
        EXPECT_NE(log.find(named), std::string::npos) << named << ": " << log;
        EXPECT_EQ(log.find(named), log.rfind(named)) << named << " logged once: " << log;
    }
}

} // namespace
