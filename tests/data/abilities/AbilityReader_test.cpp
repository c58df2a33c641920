/*
 * Tests readAbility on whole ability files, along with the name tables for targets and amplifier
 * slots. Two fixtures mark the ends: one with just the required keys, which shows the defaults,
 * and one with the optional keys filled in. The remaining tests alter a copy of the small fixture
 * to separate what is tolerated from what fails. An unknown target or slot name is read as 0,
 * while a missing required key or a value of the wrong type throws DataReadError and gives no
 * ability at all.
 */
#include "data/abilities/AbilityReader.h"

#include <functional>

#include <gtest/gtest.h>

#include "AbilityFixtures.h"
#include "data/abilities/AbilityTarget.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

TEST(AbilityReader, OnlyTheRequiredKeysGiveTheDefaultsForTheRest)
{
    const Ability spark = readAbility(abilityFixture("minimal_ability.json"));
    EXPECT_EQ(spark.id, "spark");
    EXPECT_EQ(spark.name, "Spark");
    EXPECT_EQ(spark.costStamina, 4);
    EXPECT_EQ(spark.target, static_cast<int>(AbilityTarget::Health));
    EXPECT_EQ(spark.range, 3);
    EXPECT_EQ(spark.castTime, 1.5f);
    EXPECT_EQ(spark.image, 0);
    EXPECT_EQ(spark.cooldown, 0.0f);
    EXPECT_EQ(spark.minRange, 0);
    EXPECT_TRUE(spark.requireOneOf.empty() && spark.requireAlways.empty());
    EXPECT_TRUE(spark.slots.empty() && spark.effects.empty() && spark.namedEffects.empty());
    EXPECT_TRUE(spark.skill.empty() && spark.animation.empty() && spark.costItem.empty());
    // These two defaults are not zero, so a record cannot simply be zeroed. The database hands out
    // the same values for an unknown id.
    EXPECT_EQ(spark.count, 1);
    EXPECT_EQ(spark.unsetTime, -1000.0f);
    EXPECT_EQ(spark.effectCount, 0);
}

TEST(AbilityReader, EveryOptionalKeyIsRead)
{
    const Ability lance = readAbility(abilityFixture("full_ability.json"));
    EXPECT_EQ(lance.skill, "sorcery");
    EXPECT_EQ(lance.costHealth, 2);
    EXPECT_EQ(lance.costItem, "ice_shard");
    EXPECT_EQ(lance.costItemType, 16);
    EXPECT_EQ(lance.costAmmo, 1);
    EXPECT_EQ(lance.target, static_cast<int>(AbilityTarget::Line));
    EXPECT_EQ(lance.minRange, 2);
    EXPECT_EQ(lance.duration, 30.0f);
    EXPECT_EQ(lance.cooldown, 12.5f);
    EXPECT_EQ(lance.animation, "ice_bolt");
    EXPECT_EQ(lance.image, 41);
    EXPECT_EQ(lance.requireOneOf, (std::vector<int>{1, 4}));
    EXPECT_EQ(lance.requireAlways, (std::vector<int>{7}));
    // Maps slot number to count. Offensive is 1 and utility is 3, so this is two offensive slots
    // and one utility slot.
    EXPECT_EQ(lance.slots, (std::map<int, int>{{1, 2}, {3, 1}}));
    // Keys in byte order, neutralize giving one entry per name.
    const std::vector<AbilityEffect> effects{
        {EffectKind::Damage, EffectValue::ofPair(4, 9)},
        {EffectKind::DamageType, EffectValue::ofInt(2)},
        {EffectKind::MovementSpeed, EffectValue::ofFloat(-0.5f)},
        {EffectKind::Neutralize, EffectValue::ofKind(EffectKind::Burn)},
        {EffectKind::Neutralize, EffectValue::ofKind(EffectKind::Fear)},
        {EffectKind::Pierce, EffectValue::ofInt(1)},
    };
    EXPECT_EQ(lance.effects, effects);
    // Counts entries and not keys: the five keys give six effects because neutralize adds two. The
    // two named effects are not part of the number.
    EXPECT_EQ(lance.effectCount, 6);
    EXPECT_EQ(lance.namedEffects, (std::vector<NamedAbilityEffect>{{EffectKind::Stacker, "chill"},
                                                                   {EffectKind::Summon, "ice_wisp"}}));
}

TEST(AbilityReader, NamesOfTargetsAndSlotsAreExact)
{
    json file = abilityFixture("minimal_ability.json");
    // Names must match in letter case too. With a capital H the target is unknown and becomes 0,
    // and reading goes on without an error.
    file["target"] = "Health";
    file["slots"] = {{"defensive", 2}, {"offensive", 1}, {"Zeta", 7}, {"alpha", 5}};
    // A cost item that is not text is read as no item. The ability's name is stricter, as a number
    // there fails the whole file.
    file["cost"]["item"] = 17;
    const Ability ability = readAbility(file);
    EXPECT_EQ(ability.target, 0);
    // Unknown slot names all map to 0, and the first in key order ("Zeta" sorts before "alpha") wins.
    EXPECT_EQ(ability.slots, (std::map<int, int>{{0, 7}, {1, 1}, {2, 2}}));
    EXPECT_TRUE(ability.costItem.empty());
}

TEST(AbilityReader, TargetAndSlotNamesMapBothWays)
{
    // Goes from number to name and back, so a name that is missing or used twice shows up. 0 and
    // 19 lie just outside the range and have an empty name, which leaves 0 free to mean an unknown
    // target.
    for (int target = 1; target <= 18; ++target)
        EXPECT_EQ(abilityTargetFromName(abilityTargetName(target)), target) << target;
    EXPECT_EQ(abilityTargetName(0), "");
    EXPECT_EQ(abilityTargetName(19), "");
    EXPECT_EQ(abilityTargetFromName("random"), 18);
    EXPECT_EQ(amplifierSlotFromName("utility"), 3);
    EXPECT_EQ(amplifierSlotFromName("Utility"), 0);
}

TEST(AbilityReader, MissingOrMistypedValuesFailTheWholeAbility)
{
    const json base = abilityFixture("minimal_ability.json");
    struct Case
    {
        std::string label;
        std::function<void(json&)> change;
    };
    // Each change breaks one thing in a file that otherwise reads well, so the exception can only
    // come from that change. The cases cover required keys, lists and their elements, slot counts,
    // and the values of effects and effects_keys.
    const Case cases[] = {
        {"no id", [](json& f) { f.erase("id"); }},
        {"no cost", [](json& f) { f.erase("cost"); }},
        {"no stamina cost", [](json& f) { f["cost"].erase("stamina"); }},
        {"no cast time", [](json& f) { f.erase("cast_time"); }},
        {"numeric name", [](json& f) { f["name"] = 3; }},
        {"text range", [](json& f) { f["range"] = "far"; }},
        {"requirements not a list",
         [](json& f) {
             f["requirements"] = {{"one_of", 2}};
         }},
        {"text in requirements",
         [](json& f) {
             f["requirements"] = {{"always", {"x"}}};
         }},
        {"slot count text",
         [](json& f) {
             f["slots"] = {{"offensive", "two"}};
         }},
        {"damage not a pair",
         [](json& f) {
             f["effects"] = {{"damage", 5}};
         }},
        {"effects a list", [](json& f) { f["effects"] = json::array({1}); }},
        {"numeric increase_effect",
         [](json& f) {
             f["effects"] = {{"increase_effect", 46}};
         }},
        {"named effect not text",
         [](json& f) {
             f["effects_keys"] = {{"summon", 2}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy for each case; changes made to base itself would pile up, and later cases
        // would throw because of earlier ones.
        json file = base;
        c.change(file);
        EXPECT_THROW(readAbility(file), DataReadError);
    }
}

} // namespace
