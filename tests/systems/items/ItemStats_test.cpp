// The numbers of crafted items, from their definition and their ingredients.

#include <gtest/gtest.h>

#include "ItemsTestSupport.h"
#include "Kelvane/log/LogCapture.h"
#include "components/Armor.h"
#include "components/LightSource.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "components/Value.h"
#include "systems/items/ItemServices.h"

namespace {

class ItemStats : public ItemWorld
{
  protected:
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
    EXPECT_EQ(weapon.hitBonus, 1 + 6);
    EXPECT_EQ(weapon.range, 1) << "a melee weapon gains no reach";
    ASSERT_EQ(weapon.damage.size(), 2u);
    EXPECT_EQ(weapon.damage[0].minimum, 2);
    EXPECT_EQ(weapon.damage[1].damageType, 1);
    EXPECT_EQ(weapon.damage[1].minimum, 3);
    EXPECT_EQ(weapon.damage[1].maximum, 12);
    EXPECT_EQ(manager.getComponent<Value>(sword).price, 10 + 15);

    const int bow = crafted("t_bow", {{"t_iron", 2}});
    ItemHelper::recomputeItemStats(manager, bow);
    EXPECT_EQ(manager.getComponent<Weapon>(bow).range, 8 + 4);
}

TEST_F(ItemStats, RebuildingTwiceGivesTheSameItem)
{
    // Boots have no value of their own: their value comes from the ingredients alone.
    for (const char* definition : {"t_sword", "t_boots", "t_helm"}) {
        const int item = crafted(definition, {{"t_iron", 2}, {"t_glass", 1}});
        ItemHelper::recomputeItemStats(manager, item);
        const int value = manager.getComponent<Value>(item).price;
        const float weight = manager.getComponent<Weight>(item).weight;
        // As a loaded item is rebuilt by the fix-up after loading.
        ItemHelper::recomputeItemStats(manager, item);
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
    EXPECT_FLOAT_EQ(manager.getComponent<Weight>(boots).weight, 0.1f) << "never lighter than a tenth";
    ASSERT_TRUE(manager.has<Moveable>(boots));
    EXPECT_FLOAT_EQ(manager.getComponent<Moveable>(boots).speed, 1.0f);

    const int helm = crafted("t_helm", {{"t_iron", 2}});
    ItemHelper::recomputeItemStats(manager, helm);
    EXPECT_FALSE(manager.has<Moveable>(helm)) << "only boots take speed";
    EXPECT_FALSE(manager.has<Armor>(helm)) << "no armour without armour to begin with";
    EXPECT_FALSE(manager.has<Weapon>(helm));

    const int resource = spawnDefined("t_stone");
    give<Craftable>(resource).ingredients = {{"t_iron", 4}};
    ItemHelper::recomputeItemStats(manager, resource);
    EXPECT_FALSE(manager.has<Value>(resource)) << "resources are left alone";
}

TEST_F(ItemStats, ABadLightOrSightInTheDefinitionLeavesTheResetValue)
{
    const int lamp = crafted("t_lamp", {});
    LightSource light;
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
    EXPECT_NE(log.find("light_source"), std::string::npos) << log;
    EXPECT_NE(log.find("\"sight\""), std::string::npos) << log;
}

TEST_F(ItemStats, AttributePairsRollWithinTheirBounds)
{
    nlohmann::json ring = EntityDatabase::instance().getDefinitionJson("t_helm");
    ring["id"] = "t_ring";
    ring["statistics"] = {{"strength", {3, 1}}, {"dexterity", {2, 4}}, {"hearing", 5}};
    std::map<std::string, nlohmann::json> definitions = EntityDatabase::instance().definitions();
    definitions["t_ring"] = ring;
    EntityDatabase::instance().loadDefinitions(definitions);
    for (int i = 0; i < 20; ++i) {
        const int item = crafted("t_ring", {});
        give<Statistics>(item);
        ItemHelper::recomputeItemStats(manager, item);
        const Statistics& s = manager.getComponent<Statistics>(item);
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
    EXPECT_EQ(manager.getComponent<Weapon>(sword).hitBonus, 7);
    EXPECT_EQ(manager.getComponent<Value>(sword).price, 25);
}

} // namespace
