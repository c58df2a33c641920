// Exact texts of the item components and the older or looser texts their readers accept.

#include <string>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/Armor.h"
#include "components/Consumer.h"
#include "components/Craftable.h"
#include "components/DamageApplier.h"
#include "components/Durability.h"
#include "components/Food.h"
#include "components/Fuel.h"
#include "components/Item.h"
#include "components/Tool.h"
#include "components/Usable.h"
#include "components/Value.h"
#include "components/Water.h"
#include "components/Weapon.h"

namespace {

// Each expected text pins both the piece order and the scaling, so a field added in the middle
// would break the reading of saves already written.
TEST(Weapon, WritesTheKnownText)
{
    // A fresh weapon carries one damage entry, all zeros, so the count after the empty animation
    // piece is 1 and three zeros follow it; the last two pieces are fragile and criticalHit.
    EXPECT_EQ(Weapon{}.serialize(), "9|0|0|0|0|1||1|0|0|0|0|0");
    const Weapon w = with<Weapon>([](Weapon& w) {
        w.attackSpeed = 1.25f, w.criticalHit = 0.1f, w.damage = {{2, 5, 0}, {1, 3, 1}};
    });
    // attackSpeed and criticalHit are stored as hundredths: 1.25 becomes 125 in the third piece
    // and 0.1 becomes 10 in the last. The damage entries follow their count in vector order, 2|5|0
    // before 1|3|1.
    EXPECT_EQ(w.serialize(), "9|0|125|0|0|1||2|2|5|0|1|3|1|0|10");
}

TEST(Weapon, OlderTextReadsWithoutFragileAndCriticalHit)
{
    Weapon w;
    w.fragile = true, w.criticalHit = 0.5f;
    // The text stops after its single damage entry, so fragile keeps the true set above, while the
    // damage list is replaced by the text's entry instead of growing behind the default one.
    w.deserialize("9|0|0|0|0|1|slash|1|2|5|0");
    EXPECT_TRUE(w.fragile);
    EXPECT_EQ(w.damage, (std::vector<WeaponDamage>{{2, 5, 0}}));
    EXPECT_EQ(w.attackAnimation, "slash");
    EXPECT_FALSE(readText<Weapon>("9|0|0|0|0|1||0").fragile);
    EXPECT_EQ(readText<Weapon>("9|0|0|0|0|1||0").criticalHit, 0.0f);
}

TEST(ItemComponentSaveText, OlderTextsKeepTheFieldsTheyLack)
{
    Armor armor;
    armor.thorns = 4;
    // These nine pieces hold no thorns, so the 4 set above survives; the third piece is
    // electricity.
    armor.deserialize("0|0|5|0|0|0|0|10|0");
    EXPECT_EQ(armor.electricity, 5);
    EXPECT_EQ(armor.thorns, 4);

    Food food(1, "heal");
    food.deserialize("25");
    EXPECT_EQ(food.nutrition, 25);
    EXPECT_EQ(food.onEat, "heal");

    Durability durability;
    durability.damagePerLostDurability = 3;
    // A missing tail field must be left alone, not reset to a default; the 3 set beforehand is
    // what tells the two apart.
    durability.deserialize("4|8|1");
    EXPECT_TRUE(durability.unchangeableMaximum);
    EXPECT_EQ(durability.damagePerLostDurability, 3);
}

TEST(ItemComponentSaveText, LooseNumbersReadAsZero)
{
    // These readers turn a piece that is no number into 0 instead of refusing the text. For flags,
    // "1" reads as true and a word such as "yes" as false.
    EXPECT_EQ(readText<Fuel>("soon").burnTime, 0);
    EXPECT_EQ(readText<Item>("x|73|y").image, 73);
    EXPECT_FALSE(readText<Water>("yes").swimming);
    EXPECT_TRUE(readText<Water>("1").swimming);
    EXPECT_EQ(readText<Armor>("a|1|2|3|4|5|6|7|8|9").acid, 0);
    // An unreadable count becomes 0 as well, so no entries are expected after it.
    EXPECT_TRUE(readText<Tool>("x").qualities.empty());
    EXPECT_TRUE(readText<Craftable>("none|0").ingredients.empty());
}

TEST(Usable, MinusOneMeansNoAbilityOrRecipe)
{
    // The third piece is kept as text, so it compares equal to the string "3".
    const Usable u = readText<Usable>("-1|-1|3");
    EXPECT_EQ(u, Usable("", "", "3"));
    EXPECT_EQ(readText<Usable>("cast").recipe, "");
}

TEST(DamageApplier, WritesTimesInTheirShortestForm)
{
    EXPECT_EQ(DamageApplier(1, 4, 2, 2.5f, 1.0f, "burn", true).serialize(), "1|4|2|2.5|1|burn|1");
    const DamageApplier read = readText<DamageApplier>("0|0|8|0.5|2|fire|0");
    EXPECT_EQ(read.duration, 0.5f);
    EXPECT_EQ(read.tick, 2.0f);
}

TEST(Consumer, WritesWholeValuesAndTenthsOfTimes)
{
    EXPECT_EQ(Consumer{}.serialize(), "100|100|0|100|100|0|0|0|0|156|156");
    // 99.9 is cut to 99, not rounded to 100, and shownFood comes back as 99 too although only food
    // was set. Intervals are saved in tenths, so 156 reads as 15.6.
    const Consumer c = readText<Consumer>(with<Consumer>([](Consumer& c) { c.food = 99.9f; }).serialize());
    EXPECT_EQ(c.food, 99.0f);
    EXPECT_EQ(c.shownFood, 99.0f);
    EXPECT_EQ(c.shownWater, 100.0f);
    EXPECT_FLOAT_EQ(c.foodInterval, 15.6f);
}

TEST(ItemComponentSaveText, MapsAreWrittenInKeyOrder)
{
    EXPECT_EQ(with<Tool>([](Tool& t) { t.qualities = {{9, 2}, {3, 1}}; }).serialize(), "2|3|1|9|2");
    EXPECT_EQ(with<Craftable>([](Craftable& c) {
                  c.ingredients = {{"wood", 1}, {"copper_ore", 3}}, c.crafter = 57;
              }).serialize(),
              "2|copper_ore*3|wood*1|57");
    Tool tool;
    tool.qualities = {{3, 7}, {4, 4}};
    // Tool merges into what it holds: key 3 is overwritten from 7 to 1 and key 4 stays. Craftable
    // below replaces its whole map, so stone is gone.
    tool.deserialize("1|3|1");
    EXPECT_EQ(tool.qualities, (std::map<int, int>{{3, 1}, {4, 4}}));
    Craftable craftable;
    craftable.ingredients = {{"stone", 2}};
    craftable.deserialize("1|wood*1|0");
    EXPECT_EQ(craftable.ingredients, (std::map<std::string, int>{{"wood", 1}}));
}

TEST(Craftable, WhatAnItemRolledFollowsTheCrafterAndOlderTextsKeepNothing)
{
    const Craftable kept = with<Craftable>([](Craftable& c) {
        c.ingredients = {{"wood", 1}}, c.crafter = 57;
        c.rolledParts = {R"({"weight":0.5})", "{}"};
        c.partsAdded = PartAdded::armor | PartAdded::sight;
        c.attributeRolls = {0, 2, 0, 0, -1};
        c.price = 24000;
    });
    // After the crafter 57 come the part count 2, the two parts, the combined partsAdded mask 9,
    // five attribute rolls and the price.
    EXPECT_EQ(kept.serialize(), "1|wood*1|57|2|{\"weight\":0.5}|{}|9|0|2|0|0|-1|24000");
    EXPECT_EQ(readText<Craftable>(kept.serialize()), kept);
    // One that keeps nothing writes what older saves hold; reading one over a kept item clears it.
    EXPECT_EQ(with<Craftable>([](Craftable& c) { c.crafter = 3; }).serialize(), "0|3");
    Craftable over = kept;
    over.deserialize("1|wood*1|57");
    EXPECT_FALSE(over.keepsRolls());
    // The seven zeros after the crafter are the part count, the mask and the five rolls. The text
    // ends before the price, which therefore stays unset instead of becoming 0.
    EXPECT_EQ(readText<Craftable>("1|wood*1|57|0|0|0|0|0|0|0").price, std::nullopt);
}

TEST(Value, NegativePriceSurvivesTheUnsignedText)
{
    // The 32-bit value is written as unsigned: 4294967296 - 5 = 4294967291. The reader has to wrap
    // it back to get -5.
    EXPECT_EQ(with<Value>([](Value& v) { v.price = -5; }).serialize(), "4294967291");
    EXPECT_EQ(readText<Value>("4294967291").price, -5);
}

} // namespace
