/*
 * Checks the way from a definition's JSON to the typed templates that are looked up by id. The
 * fixture loads templates.json through the database, and the tests then read the shared template
 * store or ask the database about the same ids. Loading replaces the database's set of
 * definitions, while templates already stored stay until a later definition writes over them.
 * Definitions that cannot be read are left out and named in the log, which the tests capture.
 */
#include "Kelvane/log/LogCapture.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityTestSupport.h"

namespace {

class DefinitionLoadingTest : public EntityWorld
{
  protected:
    DefinitionLoadingTest() { load({"templates.json"}); }

    // Refers to the one shared store that the database fills, so a reload inside a test is visible
    // through it at once.
    EntityTemplates& templates = EntityTemplates::instance();
};

TEST_F(DefinitionLoadingTest, KeysOfADefinitionBecomeItsTemplates)
{
    EXPECT_EQ(templates.getNameText("sword"), "Sword");
    EXPECT_EQ(templates.getDescriptionText("sword"), "Sharp.");
    EXPECT_EQ(templates.getWeight("sword").weight, 2.5f);
    EXPECT_EQ(templates.getWeight("sword").extraWeight, 10.0f);
    EXPECT_EQ(templates.getItemType("sword"), 1);
    // Each damage entry is minimum, maximum and type, so {2, 4, 1} deals 2 to 4 of type 1.
    const Weapon& sword = templates.getWeapon("sword");
    // An unknown damage type name is physical.
    EXPECT_EQ(sword.damage, (std::vector<WeaponDamage>{{2, 4, 1}, {1, 2, 0}}));
    EXPECT_EQ(sword.attackSpeed, 1.5f);
    EXPECT_EQ(sword.hitBonus, 2);
    EXPECT_EQ(sword.parryBonus, 1);
    EXPECT_EQ(sword.attackAnimation, "");
    EXPECT_FALSE(sword.fragile);

    const CraftingRecipe& anvil = templates.getCraftable("anvil");
    EXPECT_EQ(anvil.id, "anvil");
    EXPECT_EQ(anvil.magicSlots, 1);
    EXPECT_EQ(anvil.cooldown, 0);
    EXPECT_EQ(anvil.time, 90.0f);
    // Tools keep the order of the data and are not sorted.
    EXPECT_EQ(anvil.tools, (std::vector<int>{10, 6}));
    // The later entry of a resource replaces the earlier.
    EXPECT_EQ(anvil.resources, (std::map<std::string, int>{{"iron", 5}}));
    // Needs given by resource type are held apart from those given by resource id: here 6 of type
    // 4.
    EXPECT_EQ(anvil.resourceTypes, (std::map<int, int>{{4, 6}}));
    EXPECT_EQ(templates.craftableNames().at("anvil"), "Anvil");

    const ArtificialIntelligence& guard = templates.getArtificialIntelligence("guard_mind");
    EXPECT_EQ(guard.enemies, std::vector<std::string>{"bandits"});
    EXPECT_EQ(guard.allowProduction, std::set<std::string>{"chop"});
    EXPECT_EQ(templates.getSkills("guard_mind"), (SkillsTemplate{{"swords"}, {"swords_1"}}));
    EXPECT_EQ(templates.getDisabledSlots("guard_mind"), (std::vector<int>{3, 4}));
    EXPECT_EQ(templates.getCustomSlots("guard_mind"), std::vector<std::string>{"tail"});

    EXPECT_EQ(templates.getResource("ore").magicIngredient, 1);
    EXPECT_EQ(templates.getResource("ore").quality, 0);
    EXPECT_EQ(templates.getRandomResource("spot").entities, std::vector<std::string>{"mushroom"});

    const Openable& door = templates.getOpenable("door");
    EXPECT_EQ(door.height, 1);
    EXPECT_TRUE(door.glyph.randomStart);
    // An assertion that ends the test, because the next check reads the first frame.
    ASSERT_EQ(door.glyph.frames.size(), 1u);
    // Delays beyond a day are cut, to the figure the data has always been cut to.
    EXPECT_EQ(door.glyph.frames[0].delay, 8650000);
}

TEST_F(DefinitionLoadingTest, ProductsKeepTheirGroupsInKeyOrder)
{
    // Groups come back sorted by name, so "bake" is first. An entry holds id, minimum, maximum and
    // percent chance.
    const ProductTable products = templates.getProducts("mill");
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products.begin()->first, "bake");
    EXPECT_EQ(products.at("grind"), (std::vector<ProductEntry>{{"flour", 1, 3, 50}}));
    // A definition without products gives an empty table and does not throw.
    EXPECT_TRUE(templates.getProducts("sword").empty());
}

TEST_F(DefinitionLoadingTest, CorpseTableAnswersByDamageType)
{
    // Each case is an id, a damage type and the corpse expected. "burnable" answers for types 1
    // and 8 alike, while "twice_burned" answers for type 1 only. An empty string means that
    // nothing replaces the entity, and an unknown id gives the same.
    const std::vector<std::tuple<std::string, int, std::string>> cases{
        {"burnable", 1, "ashes"}, {"burnable", 8, "ashes"}, {"twice_burned", 1, "embers"},
        {"twice_burned", 0, ""},  {"twice_burned", 8, ""},  {"sword", 1, ""},
        {"never_defined", 8, ""},
    };
    for (const auto& [id, damageType, corpse] : cases)
        EXPECT_EQ(templates.getReplacement(id, damageType), corpse) << id << " " << damageType;
}

TEST_F(DefinitionLoadingTest, MinimapColoursOfDarkGroundAreBrightened)
{
    // The expected colour is the one after brightening, not the one in the data.
    EXPECT_EQ(templates.getMinimapColor("dark_ground"), Kelvane::Color(70, 140, 149, 255));
    EXPECT_EQ(templates.getMinimapColor("pale_ground"), Kelvane::Color(20, 90, 100, 255));
    // An unknown id gets opaque white, with all four channels at 255.
    EXPECT_EQ(templates.getMinimapColor("never_defined").packed(), 0xFFFFFFFFu);
}

TEST_F(DefinitionLoadingTest, UnknownIdsGetTheDefaults)
{
    templates.start();
    const Weapon& unarmed = templates.getWeapon("never_defined");
    EXPECT_EQ(unarmed.weaponType, 9);
    EXPECT_EQ(unarmed.range, 1);
    EXPECT_EQ(unarmed.attackSpeed, 1.0f);
    // The default weapon has two damage entries, {0, 0, 0} and {0, 1, 0}, so it can deal at most
    // 1.
    EXPECT_EQ(unarmed.damage, (std::vector<WeaponDamage>{{0, 0, 0}, {0, 1, 0}}));
    // The name is optional, so an unknown id can be told from one whose name is empty.
    EXPECT_FALSE(templates.getNameText("never_defined").has_value());
    EXPECT_EQ(templates.getItemType("never_defined"), 0);
    EXPECT_EQ(templates.getCraftable("never_defined").magicSlots, 1);
    EXPECT_EQ(templates.getRandomResource("never_defined").minAmount, 1);
    EXPECT_EQ(templates.getBackground("never_defined").color, Kelvane::Color(0, 0, 0, 0));
    EXPECT_TRUE(templates.getGlyph("never_defined").frames.empty());
}

TEST_F(DefinitionLoadingTest, ReloadKeepsTemplatesOfDefinitionsNoLongerLoaded)
{
    // Loading an empty set clears the definitions and the layer definitions, but the sword's
    // weight can still be looked up.
    database().loadDefinitions({});
    EXPECT_TRUE(database().definitions().empty());
    EXPECT_TRUE(database().layerDefinitions().empty());
    EXPECT_EQ(templates.getWeight("sword").extraWeight, 10.0f);

    auto reloaded = entityFixtures({"templates.json"});
    // The reloaded sword has no "weapon" key, so nothing writes over its old weapon and the speed
    // of 1.5 stays. Its "weight" key is present, so 2.5 becomes 4.
    reloaded["sword"].erase("weapon");
    reloaded["sword"]["weight"] = 4;
    database().loadDefinitions(reloaded);
    EXPECT_EQ(templates.getWeapon("sword").attackSpeed, 1.5f);
    EXPECT_EQ(templates.getWeight("sword").weight, 4.0f);
}

TEST_F(DefinitionLoadingTest, PredicatesLookAtListedComponentsOrDataKeys)
{
    struct Case
    {
        std::string id;
        // The cases below fill these flags by position, so their order must match the rows.
        bool stackable, openableOrConnector, craftable, resource, food, water;
    };
    const std::vector<Case> cases{
        {"door", true, true, false, false, false, false},
        {"anvil", false, false, true, false, false, false},
        {"ore", false, false, false, true, false, false},
        {"plain_item", false, false, false, true, false, false},
        {"well", false, true, false, false, true, true},
        {"never_defined", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Adds the id to a failure message, as the checks in this loop are the same for each case.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(database().isStackable(c.id), c.stackable);
        EXPECT_EQ(database().isOpenableOrConnector(c.id), c.openableOrConnector);
        EXPECT_EQ(database().isCraftable(c.id), c.craftable);
        EXPECT_EQ(database().isResource(c.id), c.resource);
        EXPECT_EQ(database().isFood(c.id), c.food);
        EXPECT_EQ(database().hasWater(c.id), c.water);
    }
}

TEST_F(DefinitionLoadingTest, DefinitionWithABadValueIsLeftOutAndNamed)
{
    LogCapture errors;
    load({"bad_templates.json"});

    // The fixture's definitions are gone after this load, and only the one readable definition of
    // the new file is kept.
    EXPECT_EQ(database().definitions().size(), 1u);
    EXPECT_TRUE(database().definitions().count("fine"));
    // Each message gives the id, the path of the key and the reason. Elements of a list are
    // counted from 0, as in chop[0].
    for (const char* expected :
         {"handless: weapon.hands: missing", "corpseless: corpse: missing",
          "short_amount: producer.products.chop[0].amount: expected [minimum, maximum]",
          "nameless: name: missing"})
        EXPECT_NE(errors.text().find(std::string("Unable to load entity definition ") + expected),
                  std::string::npos)
            << expected << "\n"
            << errors.text();
    // Nothing of a left-out definition reaches the templates.
    EXPECT_FALSE(templates.getNameText("handless").has_value());
    EXPECT_EQ(templates.getNameText("fine"), "Fine");
}

// Only the worn slots up to the boots and the backpack are filled from a definition: a list under any
// other key (the bag, a spare weapon, a misspelt slot) is named at load, and the definition still loads.
TEST_F(DefinitionLoadingTest, EquipmentUnderAKeyNoSlotIsFilledFromIsNamed)
{
    // Works on a copy of the whole loaded set, because loading "packed" alone would drop the
    // others.
    std::map<std::string, nlohmann::json> definitions = database().definitions();
    definitions["packed"] = nlohmann::json::parse(R"({
        "id": "packed", "name": "Packed", "description": "", "components": ["name", "equipment"],
        "equipment": {"right_hand": [{"id": "fine", "chance": 1.0}], "backpack": [{"id": "fine", "chance": 1.0}],
                      "bag": [{"id": "fine", "chance": 1.0}], "ring_1": [{"id": "fine", "chance": 1.0}],
                      "disabled_slots": [3], "custom_slots": []}})");
    LogCapture errors;
    database().loadDefinitions(definitions);

    EXPECT_TRUE(database().definitions().count("packed"));
    // The keys are reported in sorted order and joined. With "bag, ring_1:" as the full list,
    // "backpack", "right_hand", "disabled_slots" and "custom_slots" are shown to be accepted.
    EXPECT_NE(errors.text().find("packed gives nothing listed under \"equipment\" bag, ring_1:"), std::string::npos)
        << errors.text();
}

} // namespace
