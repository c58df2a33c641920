// The numbers of crafted items, from their definition and their ingredients.

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Armor.h"
#include "components/LightSource.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "components/Statistics.h"
#include "components/Value.h"
#include "data/artifacts/ArtifactData.h"
#include "data/artifacts/ArtifactGenerator.h"
#include "systems/items/ItemServices.h"

namespace {

using nlohmann::json;

// Checks how a crafted item's numbers are built from its definition and its ingredients, and that
// building them again changes nothing. The plain tests craft an item, run recomputeItemStats and
// compare the components with sums worked out by hand. The derived fixture adds artifact rolls and
// a save and load round trip, where Craftable has to carry what the definition cannot give back.
// The entity definitions and the artifact data are shared singletons, so tests that change them do
// so before making or rebuilding the items concerned.
class ItemStats : public ItemWorld
{
  protected:
    // Only records the ingredients; the numbers do not reflect them until the caller runs a
    // recompute.
    int crafted(const std::string& definition, std::map<std::string, int> ingredients)
    {
        const int item = spawnDefined(definition);
        manager.getOrAdd<Craftable>(item).ingredients = std::move(ingredients);
        return item;
    }
};

TEST_F(ItemStats, IngredientsAddToTheWeaponTheyWentInto)
{
    const int sword = crafted("t_sword", {{"t_iron", 3}});
    ItemHelper::recomputeItemStats(manager, sword);
    const Weapon& weapon = manager.getComponent<Weapon>(sword);
    // The sword's own 1 plus 2 for each of the three irons.
    EXPECT_EQ(weapon.hitBonus, 1 + 6);
    EXPECT_EQ(weapon.range, 1) << "a melee weapon gains no reach";
    // The iron's damage has another type, so it becomes a second entry instead of raising the
    // sword's own.
    ASSERT_EQ(weapon.damage.size(), 2u);
    EXPECT_EQ(weapon.damage[0].minimum, 2);
    EXPECT_EQ(weapon.damage[1].damageType, 1);
    EXPECT_EQ(weapon.damage[1].minimum, 3);
    // The iron's share grows with the amount: three times 1 to 4 gives 3 to 12.
    EXPECT_EQ(weapon.damage[1].maximum, 12);
    // The definition's 10 plus 5 for each iron.
    EXPECT_EQ(manager.getComponent<Value>(sword).price, 10 + 15);

    const int bow = crafted("t_bow", {{"t_iron", 2}});
    ItemHelper::recomputeItemStats(manager, bow);
    // A ranged weapon does gain reach, 8 plus 2 for each of the two irons.
    EXPECT_EQ(manager.getComponent<Weapon>(bow).range, 8 + 4);
}

TEST_F(ItemStats, RebuildingTwiceGivesTheSameItem)
{
    // Boots have no value of their own: their value comes from the ingredients alone.
    for (const char* definition : {"t_sword", "t_boots", "t_helm"}) {
        const int item = crafted(definition, {{"t_iron", 2}, {"t_glass", 1}});
        ItemHelper::recomputeItemStats(manager, item);
        // Taken after the first build, as the yardstick for the two that follow.
        const int value = manager.getComponent<Value>(item).price;
        const float weight = manager.getComponent<Weight>(item).weight;
        // As a loaded item is rebuilt by the fix-up after loading.
        ItemHelper::recomputeItemStats(manager, item);
        // A build has to start from the definition each time. Adding to the present numbers would
        // count the ingredients again with every load.
        ItemHelper::recomputeItemStats(manager, item);
        EXPECT_EQ(manager.getComponent<Value>(item).price, value) << definition;
        EXPECT_FLOAT_EQ(manager.getComponent<Weight>(item).weight, weight) << definition;
        EXPECT_EQ(manager.getComponent<LightSource>(item).range, 1 + 2) << definition;
        EXPECT_EQ(manager.getComponent<Sight>(item).range, 1) << definition;
        EXPECT_TRUE(manager.getComponent<Sight>(item).infravision) << definition;
    }
}

TEST_F(ItemStats, WeightSpeedAndWhatAnItemLacks)
{
    const int boots = crafted("t_boots", {{"t_iron", 2}, {"t_feather", 2}});
    ItemHelper::recomputeItemStats(manager, boots);
    // The feathers would take the weight below the floor, so 0.1 is what remains.
    EXPECT_FLOAT_EQ(manager.getComponent<Weight>(boots).weight, 0.1f) << "never lighter than a tenth";
    ASSERT_TRUE(manager.has<Moveable>(boots));
    EXPECT_FLOAT_EQ(manager.getComponent<Moveable>(boots).speed, 1.0f);

    const int helm = crafted("t_helm", {{"t_iron", 2}});
    ItemHelper::recomputeItemStats(manager, helm);
    EXPECT_FALSE(manager.has<Moveable>(helm)) << "only boots take speed";
    EXPECT_FALSE(manager.has<Armor>(helm)) << "no armour without armour to begin with";
    // Iron does carry a weapon share, as the sword shows, but it only strengthens a weapon that is
    // already there.
    EXPECT_FALSE(manager.has<Weapon>(helm));

    const int resource = spawnDefined("t_stone");
    // Four irons would be worth 20 on an ordinary item, so a missing Value shows that the resource
    // was skipped altogether.
    give<Craftable>(resource).ingredients = {{"t_iron", 4}};
    ItemHelper::recomputeItemStats(manager, resource);
    EXPECT_FALSE(manager.has<Value>(resource)) << "resources are left alone";
}

TEST_F(ItemStats, ABadLightOrSightInTheDefinitionLeavesTheResetValue)
{
    const int lamp = crafted("t_lamp", {});
    LightSource light;
    // Range and lit are set away from their defaults first; otherwise an untouched component would
    // look just like a reset one.
    light.range = 9;
    light.lit = false;
    give(lamp, light);
    Sight sight;
    sight.range = 9;
    give(lamp, sight);
    LogCapture errors;
    ItemHelper::recomputeItemStats(manager, lamp);
    EXPECT_EQ(manager.getComponent<LightSource>(lamp), LightSource());
    EXPECT_EQ(manager.getComponent<Sight>(lamp), Sight());
    const std::string log = errors.text();
    // The log has to name the key at fault, so that whoever wrote the definition can find it.
    EXPECT_NE(log.find("light_source"), std::string::npos) << log;
    // The quotes keep a longer word that contains sight from satisfying the search.
    EXPECT_NE(log.find("\"sight\""), std::string::npos) << log;
}

TEST_F(ItemStats, AttributePairsRollWithinTheirBounds)
{
    nlohmann::json ring = EntityDatabase::instance().getDefinitionJson("t_helm");
    ring["id"] = "t_ring";
    // Three forms of an attribute: a pair whose bounds are the wrong way round, a proper range and
    // a plain number.
    ring["statistics"] = {{"strength", {3, 1}}, {"dexterity", {2, 4}}, {"hearing", 5}};
    // The ring is added to a copy of all definitions, and the complete map is loaded again.
    std::map<std::string, nlohmann::json> definitions = EntityDatabase::instance().definitions();
    definitions["t_ring"] = ring;
    EntityDatabase::instance().loadDefinitions(definitions);
    // Each item rolls anew, so one alone would say little about the bounds.
    for (int i = 0; i < 20; ++i) {
        const int item = crafted("t_ring", {});
        give<Statistics>(item);
        ItemHelper::recomputeItemStats(manager, item);
        const Statistics& s = manager.getComponent<Statistics>(item);
        // The reversed pair gives its first number and not something between 1 and 3.
        EXPECT_EQ(s.strength, 3);
        EXPECT_GE(s.dexterity, 2);
        EXPECT_LE(s.dexterity, 4);
        EXPECT_EQ(s.hearing, 5);
    }
}

TEST_F(ItemStats, ItemsBuiltFromTheirDefinitionGetTheirNumbers)
{
    installItemServices();
    const int sword =
        EntityDatabase::instance().createEntity("t_sword", {3, 3, 0}, manager, 0, 0, 0, {{"t_iron", 3}});
    ASSERT_NE(sword, 0);
    // The test itself never asks for a recompute, so creation must have done it: 1 + 3 * 2 = 7,
    // and below 10 + 3 * 5 = 25.
    EXPECT_EQ(manager.getComponent<Weapon>(sword).hitBonus, 7);
    EXPECT_EQ(manager.getComponent<Value>(sword).price, 25);
}

// What chance and the world gave a crafted item, kept through the rebuild every region load runs.
class KeptRolls : public ItemStats
{
  protected:
    void SetUp() override
    {
        ItemStats::SetUp();
        installItemServices();
        // Items and the rest of the game draw from separate generators, so both are seeded to make
        // the rolls repeatable.
        itemRandomEngine().seed(1);
        Kelvane::seedRandom(1);
    }

    void TearDown() override
    {
        // rollOnly writes to a singleton that outlives the test, so it is emptied before the next
        // one starts.
        ArtifactData::instance().data = nullptr;
        ItemStats::TearDown();
    }

    // Every roll makes the item the artifact `entry`.
    static void rollOnly(const json& entry)
    {
        const json none = {{"prefix", {{"base", 0.0}, {"per_level", 0.0}}}};
        // The first three rarity entries have a chance of 0 and the fourth a chance of 1 at any
        // level, and there is just one artifact to choose from, so nothing is left to luck.
        ArtifactData::instance().data = {
            {"rarity_roll", json::array({none, none, none, {{"artifact", {{"base", 1.0}, {"per_level", 0.0}}}}})},
            {"artifacts", json::array({entry})}};
    }

    // As crafting makes it: the numbers of its definition and ingredients, then a roll.
    int craftedArtifact(const std::string& definition, std::map<std::string, int> ingredients)
    {
        const int item = crafted(definition, std::move(ingredients));
        // The roll changes finished numbers, for instance by scaling the weight, so they have to
        // be there first.
        ItemHelper::recomputeItemStats(manager, item);
        generateArtifact(manager, item, 0);
        return item;
    }

    // The numbers a rebuild touches, by their save texts.
    std::map<std::string, std::string> numbersOf(int item)
    {
        std::map<std::string, std::string> numbers;
        // The pointer argument only tells the lambda which type to use and is never read. A
        // missing component leaves no entry, so one that a rebuild adds or loses also makes the
        // maps differ.
        const auto note = [&]<class T>(const char* name, T*) {
            if (manager.has<T>(item))
                numbers[name] = manager.getComponent<T>(item).serialize();
        };
        note("Armor", static_cast<Armor*>(nullptr));
        note("Weapon", static_cast<Weapon*>(nullptr));
        note("Statistics", static_cast<Statistics*>(nullptr));
        note("Weight", static_cast<Weight*>(nullptr));
        note("Value", static_cast<Value*>(nullptr));
        note("Sight", static_cast<Sight*>(nullptr));
        note("Moveable", static_cast<Moveable*>(nullptr));
        return numbers;
    }

    // The item as a save brings it back: each of those and its Craftable through their save texts,
    // then the fix-up a region file's load runs.
    void saveAndLoad(int item)
    {
        const auto reread = [&]<class T>(T*) {
            if (!manager.has<T>(item))
                return;
            // Reading into a fresh object means that a field missing from the save text falls back
            // to its default instead of surviving from the live item.
            T read;
            read.deserialize(manager.getComponent<T>(item).serialize());
            manager.getComponent<T>(item) = read;
        };
        reread(static_cast<Armor*>(nullptr));
        reread(static_cast<Weapon*>(nullptr));
        reread(static_cast<Statistics*>(nullptr));
        reread(static_cast<Weight*>(nullptr));
        reread(static_cast<Value*>(nullptr));
        reread(static_cast<Sight*>(nullptr));
        reread(static_cast<Moveable*>(nullptr));
        // Craftable must be read back before the fix-up below, which rebuilds from what it holds.
        reread(static_cast<Craftable*>(nullptr));
        manager.recomputeCraftedItems();
    }

    void redefine(const std::string& id, const json& changes)
    {
        std::map<std::string, json> definitions = EntityDatabase::instance().definitions();
        // The update replaces whole top-level keys: a new statistics object takes the place of the
        // old one and is not merged into it.
        definitions[id].update(changes);
        EntityDatabase::instance().loadDefinitions(definitions);
    }
};

TEST_F(KeptRolls, AnArtifactComesBackFromASaveWithWhatItRolled)
{
    struct Case
    {
        const char* what;
        const char* definition;
        std::map<std::string, int> ingredients;
        json entry;
    };
    const Case cases[] = {
        // The iron brings a weapon share, which the helm never had: the rolled weapon is the part's alone.
        {"a helm the roll armed", "t_helm", {{"t_iron", 2}},
         {{"name", "Crown of Cinders"},
          {"statistics", {{"strength", 3}}},
          {"resistances", {{"all", 2}}},
          {"weight", 0.5},
          {"damage", {{"physical", {1, 1}}}}}},
        {"a sword turned to fire", "t_sword", {{"t_iron", 3}},
         {{"name", "Dawnbreaker"},
          {"change_physical", "fire"},
          {"damage", {{"physical", {2, 2}}}},
          {"attack_speed", 0.5},
          {"resistances", {{"fire", 4}}},
          {"weight", 1.5},
          {"sight", {{"sight", 2}, {"threesixty", true}}}}},
        {"boots the roll made quick", "t_boots", {{"t_glass", 1}},
         {{"name", "Windstride"}, {"movement_speed", 0.25}, {"statistics", {{"dexterity", 1}}}, {"weight", 0.8}}},
    };
    for (const Case& c : cases) {
        // The roll table must be set before the item is made, since it decides what the item
        // becomes.
        rollOnly(c.entry);
        const int item = craftedArtifact(c.definition, c.ingredients);
        // Proves that the roll took place; without it, the comparisons below could pass on an
        // ordinary item.
        ASSERT_EQ(manager.getComponent<Name>(item).name, c.entry.at("name").get<std::string>()) << c.what;
        const auto made = numbersOf(item);
        saveAndLoad(item);
        EXPECT_EQ(numbersOf(item), made) << c.what;
        // A second load shows whether a factor is applied to its own result. A helm of weight 4
        // rolled down to 2 must not sink to 1.
        saveAndLoad(item);
        EXPECT_EQ(numbersOf(item), made) << c.what << ", loaded twice";
    }
}

TEST_F(KeptRolls, AChangedDefinitionStillReachesWhatWasMadeOfIt)
{
    rollOnly({{"name", "Crown of Cinders"}, {"statistics", {{"strength", 3}}}, {"weight", 0.5}});
    const int crown = craftedArtifact("t_helm", {{"t_iron", 1}});
    // The same helm without a roll, to tell what the definition changes from what the artifact
    // keeps.
    const int plain = crafted("t_helm", {{"t_iron", 1}});
    ItemHelper::recomputeItemStats(manager, plain);
    ASSERT_EQ(manager.getComponent<Value>(plain).price, 12 + 5);

    redefine("t_helm", {{"value", 30}, {"weight", 6.0}});
    saveAndLoad(plain);
    saveAndLoad(crown);
    EXPECT_EQ(manager.getComponent<Value>(plain).price, 30 + 5);
    EXPECT_FLOAT_EQ(manager.getComponent<Weight>(plain).weight, 6.0f);
    // The price was not rolled, so the crown follows the new definition just like the plain helm.
    EXPECT_EQ(manager.getComponent<Value>(crown).price, 30 + 5);
    EXPECT_FLOAT_EQ(manager.getComponent<Weight>(crown).weight, 6.0f * 0.5f) << "the new weight, rolled lighter";
    // The new definition says nothing of strength, so these 3 can only come from the kept roll.
    EXPECT_EQ(manager.getComponent<Statistics>(crown).strength, 3);
}

TEST_F(KeptRolls, ALoadDrawsNothingAndKeepsTheAttributesRolled)
{
    // Wide ranges make it very unlikely that a fresh roll repeats the old numbers by chance.
    redefine("t_helm", {{"statistics", {{"dexterity", {2, 400}}, {"strength", {1, 1}}}}});
    std::map<std::string, json> definitions = EntityDatabase::instance().definitions();
    definitions["t_charm"] = {{"id", "t_charm"}, {"statistics", {{"willpower", {0, 300}}}}};
    EntityDatabase::instance().loadDefinitions(definitions);
    // The charm brings a range of its own, so rolls that come from an ingredient have to be kept
    // too.
    const int helm = crafted("t_helm", {{"t_charm", 2}});
    give<Statistics>(helm);
    ItemHelper::recomputeItemStats(manager, helm);
    const Statistics rolled = manager.getComponent<Statistics>(helm);
    ASSERT_GT(rolled.dexterity + rolled.willpower, 2) << "some range rolled above its low end";

    // Seed, load and draw, then seed again and draw: the two numbers agree only if the load took
    // nothing from the stream in between.
    Kelvane::seedRandom(77);
    saveAndLoad(helm);
    const int next = Kelvane::randomInt(0, 1 << 30);
    Kelvane::seedRandom(77);
    EXPECT_EQ(next, Kelvane::randomInt(0, 1 << 30)) << "the game's random stream is untouched";
    EXPECT_EQ(manager.getComponent<Statistics>(helm), rolled);

    // Crafting the item anew (an upgrade) rolls again and keeps the new rolls.
    ItemHelper::recomputeItemStats(manager, helm);
    const Statistics again = manager.getComponent<Statistics>(helm);
    saveAndLoad(helm);
    // If the first rolls were still stored, this load would bring them back in place of the new
    // ones.
    EXPECT_EQ(manager.getComponent<Statistics>(helm), again);
}

TEST_F(KeptRolls, AnOlderSaveKeepsAnArtifactAsSavedAndRebuildsTheRest)
{
    // Saved before the rolls were kept: Craftable's text ends with the crafter.
    struct Case
    {
        const char* what;
        const char* name;
        int rarity;
        // True where the saved numbers must stand, false where the item is rebuilt from its
        // definition.
        bool keptAsSaved;
    };
    // It takes both signs to be treated as an artifact, rarity 4 and a name other than the
    // definition's; the last two cases each lack one of them.
    const Case cases[] = {
        {"an artifact", "Crown of Cinders", 4, true},
        {"a fine helm of its own name", "Helm", 4, false},
        {"a renamed helm of lower quality", "Crown of Cinders", 2, false},
    };
    for (const Case& c : cases) {
        const int helm = crafted("t_helm", {});
        // Older text with three fields, which holds one iron and no rolls.
        manager.getComponent<Craftable>(helm).deserialize("1|t_iron*1|0");
        manager.getComponent<Name>(helm).name = c.name;
        manager.getComponent<Item>(helm).rarity = c.rarity;
        // Weight, strength and price are set to numbers a rebuild would not produce, so each check
        // can tell kept from rebuilt.
        manager.getComponent<Weight>(helm).weight = 1.25f;
        manager.getOrAdd<Statistics>(helm).strength = 5;
        manager.getOrAdd<Value>(helm).price = 99;
        manager.recomputeCraftedItems();
        // Rebuilt, the helm is worth its own 12 plus 5 for the iron.
        EXPECT_EQ(manager.getComponent<Value>(helm).price, c.keptAsSaved ? 99 : 12 + 5) << c.what;
        EXPECT_FLOAT_EQ(manager.getComponent<Weight>(helm).weight, c.keptAsSaved ? 1.25f : 4.0f) << c.what;
        // The definition gives no strength, so a rebuild clears the saved 5 instead of leaving it.
        EXPECT_EQ(manager.getComponent<Statistics>(helm).strength, c.keptAsSaved ? 5 : 0) << c.what;
    }
}

TEST_F(KeptRolls, APriceGivenToACraftedItemOutlastsTheRebuild)
{
    const int reward = crafted("t_sword", {{"t_iron", 1}});
    ItemHelper::recomputeItemStats(manager, reward);
    // The price is also stored in Craftable, because Value is worked out anew on loading and would
    // otherwise return to 10 + 5.
    manager.getComponent<Craftable>(reward).price = 24000;
    manager.getComponent<Value>(reward).price = 24000;
    saveAndLoad(reward);
    EXPECT_EQ(manager.getComponent<Value>(reward).price, 24000);
}

} // namespace
