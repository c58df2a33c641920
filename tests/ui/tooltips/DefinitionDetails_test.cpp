/*
 * Checks the details that buildDefinitionDetails writes for an item's JSON definition into two
 * labels, a body and a column that stand side by side. A helper builds the definition, another
 * runs the builder and compares the line breaks of both labels, and a third cuts the description
 * and header away so that tables list just the section under test. The fixture puts the ingredient
 * definitions in the shared EntityDatabase first, because extra items are given by id and count.
 * The last test feeds malformed definitions and awkward names and watches the log.
 */
#include "ui/tooltips/DefinitionDetails.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CardTestSupport.h"
#include "HostileTexts.h"
#include "Kelvane/log/LogCapture.h"
#include "data/entities/EntityDatabase.h"

namespace {

using nlohmann::json;

// Line n of the body and line n of the column share a row on the card, so an empty string on one
// side holds the place for text on the other.
struct DefinitionLines
{
    std::vector<std::string> body;
    std::vector<std::string> column;
};

class DefinitionDetailsTest : public testing::Test
{
  protected:
    DefinitionDetailsTest()
    {
        EntityDatabase& definitions = EntityDatabase::instance();
        definitions.putDefinition({{"id", "defcard_plank"}, {"name", "plank"}, {"value", 10}});
        definitions.putDefinition({{"id", "defcard_nails"}, {"name", "nails"}});
        // The haft carries every weapon bonus the extra-item rows look for: range 3, a hit bonus
        // of 1 shown as +10%, and an attack speed of 0.5 shown as 0.50.
        definitions.putDefinition({{"id", "defcard_long_haft"},
                                   {"name", "long haft"},
                                   {"weapon", {{"range", 3}, {"hit_bonus", 1}, {"attack_speed", 0.5}}}});
        definitions.putDefinition({{"id", "defcard_charm"}, {"name", "charm"}, {"statistics", {{"willpower", {1, 1}}}}});
        // This message needs its braces, since the recipe's name is put in their place.
        texts.db.messages[286] = Kelvane::TextLabel("Teaches {}", Kelvane::WHITE, 0);
    }

    // The column begins with the same description in a fully transparent colour: it takes up the
    // same lines but shows nothing. Unequal line breaks would push the column's values beside the
    // wrong captions, so each call checks them.
    static DefinitionLines details(const json& definition, const ExtraItems& extras = {}, bool hideDurability = false)
    {
        Kelvane::TextLabel body("Desc", Kelvane::WHITE, 0);
        Kelvane::TextLabel column("[color=0,0,0,0]Desc[/color]", Kelvane::WHITE, 2);
        buildDefinitionDetails(definition, body, column, hideDurability, extras);
        EXPECT_EQ(lineBreaks(body), lineBreaks(column)) << body.text << "\n--\n" << column.text;
        return {shownLines(body), shownLines(column)};
    }

    // The lines after the description and the item header.
    static DefinitionLines section(const json& definition, const ExtraItems& extras = {}, bool hideDurability = false)
    {
        DefinitionLines all = details(definition, extras, hideDurability);
        EXPECT_GE(all.body.size(), 3u);
        const auto cut = [](std::vector<std::string>& lines) {
            // The expectation above doesn't stop the helper, so the cut is limited to the lines
            // there are; erasing three from a shorter list would run past its end.
            lines.erase(lines.begin(), lines.begin() + static_cast<long>(std::min<std::size_t>(3, lines.size())));
        };
        cut(all.body);
        cut(all.column);
        return all;
    }

    // Puts "item" at the front of the component list, then copies the entries of more over the
    // definition. A key given there replaces the default, which is how the malformed rows get ids
    // of their own.
    static json item(int type, std::vector<std::string> components, json more = json::object())
    {
        json definition = {{"id", "defcard_thing"}, {"name", "Thing"}, {"item", {{"type", type}, {"image", 0}}}};
        components.insert(components.begin(), "item");
        definition["components"] = components;
        for (const auto& [key, value] : more.items())
            definition[key] = value;
        return definition;
    }

    const CardMessages texts;
};

TEST_F(DefinitionDetailsTest, OnlyItemsAreDescribed)
{
    // Without the item component the body keeps its description and gains nothing, not even a
    // header.
    EXPECT_EQ(details({{"name", "Rock"}, {"components", {"name"}}}).body, (std::vector<std::string>{"Desc"}));
    const DefinitionLines plain = details(item(3, {}));
    EXPECT_EQ(plain.body, (std::vector<std::string>{"Desc", "", "Item3"}));
    EXPECT_EQ(plain.column, (std::vector<std::string>{"", "", "M50"}));
}

TEST_F(DefinitionDetailsTest, EachSectionOfADefinitionHasItsLines)
{
    // Two damage entries give two lines, and equal bounds are still written as a range, 3 - 3. No
    // critical value is set, so no critical line may appear.
    const json sword = {{"type", 4},
                        {"hands", 2},
                        {"attack_speed", 1.0},
                        {"damage",
                         {{{"dmg_type", "physical"}, {"dmg_min", 2}, {"dmg_max", 4}},
                          {{"dmg_type", "fire"}, {"dmg_min", 3}, {"dmg_max", 3}}}}};
    const struct
    {
        const char* name;
        json definition;
        // Extras are ids with counts, and their bonuses add to the item's own. A weapon of range 2
        // with the haft's 3 reaches 5, while one of range 1 stays at 1 but still takes the hit
        // bonus and speed. Two charms of willpower 1 give 2. A count of one is left out of the
        // ingredient line, so one haft reads "long haft" and two charms "2x charm".
        ExtraItems extras;
        bool hideDurability;
        std::vector<std::string> body;
        std::vector<std::string> column;
    } cases[] = {
        {"a weapon without a critical hit has no critical line", item(1, {"weapon"}, {{"weapon", sword}}), {}, false,
         {"Weapon4", "", "M5: 2 - 4 (Dmg0)", "M5: 3 - 3 (Dmg1)"}, {"M49", "M9: 1.00", "", ""}},
        {"a melee weapon of range 1 takes no reach from its extra items",
         item(1, {"weapon"}, {{"weapon", {{"type", 1}, {"range", 1}, {"damage", json::array()}}}}),
         {{"defcard_long_haft", 1}}, false, {"Weapon1", "M6: +10%", "", "M473: long haft"}, {"M48", "M12: 1", "M9: 0.50", ""}},
        {"a reaching weapon adds theirs",
         item(1, {"weapon"}, {{"weapon", {{"type", 1}, {"range", 2}, {"damage", json::array()}}}}),
         {{"defcard_long_haft", 1}}, false, {"Weapon1", "M6: +10%", "", "M473: long haft"}, {"M48", "M12: 5", "M9: 0.50", ""}},
        {"fire before frost, each with its sign", item(5, {"armor"}, {{"armor", {{"frost", -3}, {"fire", 5}}}}), {},
         false, {"M52 Dmg1 +5", "M52 Dmg2 -3"}, {"", ""}},
        {"an item's thorns and parry stand beside its resistances",
         item(5, {"armor"}, {{"armor", {{"fire", 5}, {"parry", 2}, {"thorns", 1}}}}), {}, false, {"M52 Dmg1 +5", ""},
         {"M503: +1", "M7: +20%"}},
        {"a material's armour follows its caption on lines of its own",
         item(16, {"resource", "armor"}, {{"resource", {{"type", 2}}}, {"armor", {{"fire", 5}, {"parry", 2}}}}), {},
         false, {"Res2", "", "M484", "Armor: M52 Dmg1 +5", "Armor: M7: +20%"}, {"", "", "", "", ""}},
        {"a material that gives nothing has no header", item(16, {"resource"}, {{"resource", {{"type", 2}}}}), {},
         false, {}, {}},
        {"a bonus of one number and one of two", item(8, {}, {{"statistics", {{"strength", {2, 2}}, {"dexterity", {0, 3}}}}}),
         {{"defcard_charm", 2}}, false, {"M117: 2", "M119: 0 - 3", "M121: 2", "M473: 2x charm"},
         {"", "", "", ""}},
        {"a trinket takes no bonus from its extra items", item(17, {}, {{"statistics", {{"strength", {2, 2}}}}}),
         {{"defcard_charm", 1}}, false, {"M117: 2"}, {""}},
        {"an endless liquid source", item(20, {"liquid_source"}, {{"liquid_source", {{"limit", -1}, {"type", 2}}}}), {},
         false, {"Liquid Source: infinite Liquid2"}, {""}},
        {"a durable item shows its durability beside a blank line", item(1, {"durability"}, {{"durability", 40}}), {},
         false, {"", ""}, {"", "M10: 40/40"}},
        {"durability as an object holding it", item(1, {"durability"}, {{"durability", {{"durability", 40}}}}), {},
         false, {"", ""}, {"", "M10: 40/40"}},
        {"hidden durability leaves no line at all", item(1, {"durability"}, {{"durability", {{"durability", 40}}}}), {},
         true, {}, {}},
        {"a recipe taught names the recipe", item(12, {}, {{"usable", {{"recipe", "defcard_plank"}}}}), {}, false,
         {"", "Teaches plank"}, {"", ""}},
        {"ingredients are listed once each, counted", item(20, {}), {{"defcard_plank", 1}, {"defcard_nails", 3}},
         false, {"M473: 3x nails, plank"}, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so a logged complaint is tied to the row that caused it.
        const LogCapture errors;
        const DefinitionLines lines = section(c.definition, c.extras, c.hideDurability);
        EXPECT_EQ(lines.body, c.body);
        EXPECT_EQ(lines.column, c.column);
        EXPECT_EQ(errors.text(), "") << "every form here is one the definitions may take";
    }
}

// Definitions are mod data: a value of the wrong type counts as absent and is logged once with the
// definition and the key; a recipe or ingredient that names no definition shows its id.
TEST_F(DefinitionDetailsTest, HostileDefinitionsDrawWhatTheyHaveAndLogOnce)
{
    const struct
    {
        const char* name;
        json definition;
        // Text the log line must contain: the path of the key with the wrong type, or the id that
        // no definition has. Each row uses its own definition id, so a problem already logged for
        // one row can't hide that of the next.
        const char* loggedKey;
        std::vector<std::string> body;
    } cases[] = {
        {"armour that is a list", item(5, {"armor"}, {{"id", "defcard_bad_armor"}, {"armor", json::array()}}), "armor", {}},
        {"a weapon range in words",
         item(1, {"weapon"}, {{"id", "defcard_bad_range"}, {"weapon", {{"type", 1}, {"range", "far"}}}}),
         "weapon.range", {"Weapon1", ""}},
        {"a taught recipe nobody defines",
         item(12, {}, {{"id", "defcard_bad_recipe"}, {"usable", {{"recipe", "defcard_nowhere"}}}}), "defcard_nowhere",
         {"", "Teaches defcard_nowhere"}},
        {"components that are no list", {{"id", "defcard_bad_components"}, {"components", "item"}}, "components", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCapture errors;
        DefinitionLines lines;
        // Builds the same card three times, as a card drawn every frame would be. The fallback has
        // to hold each time, and the newline count below shows that the repeats add nothing to the
        // log.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_NO_THROW(lines = details(c.definition));
        // The section helper isn't used here because it expects at least three lines, and
        // components that are no list leave only the description.
        if (lines.body.size() >= 3)
            lines.body.erase(lines.body.begin(), lines.body.begin() + 3);
        else
            lines.body.clear();
        EXPECT_EQ(lines.body, c.body);
        const std::string log = errors.text();
        EXPECT_NE(log.find(c.loggedKey), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line: " << log;
    }
    for (const HostileText& hostile : hostileTexts()) {
        SCOPED_TRACE(hostile.name);
        Kelvane::TextLabel body("", Kelvane::WHITE, 0);
        Kelvane::TextLabel column("", Kelvane::WHITE, 2);
        // The name reaches the card through its ingredient line. The same id is put again for each
        // text, so every round has to show the latest name, with its markup characters drawn as
        // plain text.
        EntityDatabase::instance().putDefinition({{"id", "defcard_hostile"}, {"name", hostile.text}});
        buildDefinitionDetails(item(20, {}), body, column, false, {{"defcard_hostile", 1}});
        EXPECT_TRUE(drawnAsWritten(body.text, hostile.text)) << body.text;
    }
}

} // namespace
