/*
 * Tests the functions that turn the effect parts of ability, amplifier and stacker JSON into kinds
 * and typed values. readAbilityEffectList handles an effects object with one key per kind.
 * addEffectEntries handles a list of entries with up to three values, and spreads them over four
 * containers. The single-value readers for names, second values and per-stack values are tested on
 * their own between the two. Throughout, an unknown name gives a default value or kind None,
 * whereas a value of the wrong JSON type throws DataReadError.
 */
#include "data/abilities/AbilityEffectReaders.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/abilities/EffectKinds.h"
#include "data/json/JsonRead.h"

using nlohmann::json;

namespace {

using K = EffectKind;

// Has the four members addEffectEntries fills, so the function can be tested without a whole
// amplifier or stacker. Renaming a member breaks the call, as the function finds them by name.
struct EffectRecord
{
    std::vector<AbilityEffect> effects;
    std::vector<NamedAbilityEffect> namedEffects;
    std::map<EffectKind, EffectValue> secondaryValues;
    std::map<EffectKind, EffectValue> stackValues;
};

TEST(AbilityEffectReaders, EffectsObjectsGiveEntriesInKeyOrder)
{
    struct Case
    {
        std::string effects;
        std::vector<AbilityEffect> expected;
    };
    // Object keys come out sorted, so fear precedes neutralize although it is written after it,
    // and a neutralize list gives one entry per name. Pairs take what they find: [5] becomes 5 and
    // 0, and the 3 of [1, 2, 3] is dropped. Whole-number kinds cut off the fraction, 2.9 becoming
    // 2, while stun keeps its 1.25. The unknown names plague and chaos give 0, and stacker, which
    // is no key for this object, leaves an entry of kind None.
    const Case cases[] = {
        {R"({"heal": [3, 8]})", {{K::Heal, EffectValue::ofPair(3, 8)}}},
        {R"({"heal": [5]})", {{K::Heal, EffectValue::ofPair(5, 0)}}},
        {R"({"damage": [1, 2, 3]})", {{K::Damage, EffectValue::ofPair(1, 2)}}},
        {R"({"neutralize": ["burn", "stun"], "fear": 2})",
         {{K::Fear, EffectValue::ofInt(2)},
          {K::Neutralize, EffectValue::ofKind(K::Burn)},
          {K::Neutralize, EffectValue::ofKind(K::Stun)}}},
        {R"({"neutralize": "plague"})", {{K::Neutralize, EffectValue::ofInt(0)}}},
        {R"({"increase_effect": "bleed"})", {{K::IncreaseEffect, EffectValue::ofKind(K::Bleed)}}},
        {R"({"stacker": "chill"})", {{K::None, {}}}},
        {R"({"movement_speed": true})", {{K::MovementSpeed, EffectValue::ofFloat(1.0f)}}},
        {R"({"aoe_shape": 2.7})", {{K::AoeShape, EffectValue::ofInt(2)}}},
        {R"({"fear": 2.9, "stun": 1.25})",
         {{K::Fear, EffectValue::ofInt(2)}, {K::Stun, EffectValue::ofFloat(1.25f)}}},
        {R"({"damage_type": "holy", "resistance_percent": 0.5})",
         {{K::DamageType, EffectValue::ofInt(7)}, {K::ResistancePercent, EffectValue::ofFloat(0.5f)}}},
        {R"({"damage_type": "chaos"})", {{K::DamageType, EffectValue::ofInt(0)}}},
        {"null", {}},
        {"{}", {}},
        {"[]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effects);
        EXPECT_EQ(readAbilityEffectList(json::parse(c.effects)), c.expected);
    }
}

TEST(AbilityEffectReaders, ValuesOfTheWrongKindAreRefused)
{
    // The border is the JSON type and not the meaning: an unknown name passes with 0, but a number
    // where a name belongs is refused. true is refused for aoe_shape although movement_speed takes
    // it as 1. 1e300 is a valid double, but far beyond what a float can hold.
    for (const char* effects :
         {R"({"increase_effect": 46})", R"({"aoe_shape": true})", R"({"heal": 4})", R"({"fear": "lots"})",
          R"({"damage_type": 1})", R"({"heal": ["a"]})", R"({"stun": 1e300})"}) {
        SCOPED_TRACE(effects);
        // The text is parsed inside the check on purpose: a slip in its syntax would throw the
        // JSON library's own exception, and the case would fail instead of passing for the wrong
        // reason.
        EXPECT_THROW(readAbilityEffectList(json::parse(effects)), DataReadError);
    }
}

TEST(AbilityEffectReaders, NamedValuesAndFurtherValuesFollowTheirColumns)
{
    EXPECT_EQ(readNamedEffectValue("stacker", "chill"), (NamedAbilityEffect{K::Stacker, "chill"}));
    // Fear takes no name, so its value is passed over and a default record returned without a look
    // at its type. Aura does take a name, and there the number 3 is an error.
    EXPECT_EQ(readNamedEffectValue("fear", 3), (NamedAbilityEffect{}));
    EXPECT_THROW(readNamedEffectValue("aura", 3), DataReadError);

    using Pair = std::pair<EffectKind, EffectValue>;
    EXPECT_EQ(readEffectKind("resistance", "fire"), (Pair{K::Resistance, EffectValue::ofInt(1)}));
    EXPECT_EQ(readEffectKind("vulnerable", "aoe_self"), (Pair{K::Vulnerable, EffectValue::ofInt(8)}));
    EXPECT_EQ(readEffectKind("consume_tick_damage", "damage"),
              (Pair{K::ConsumeTickDamage, EffectValue::ofInt(10)}));
    // An unknown second name keeps the kind and leaves the value empty. Fear further down has no
    // second value at all and loses the kind as well.
    EXPECT_EQ(readEffectKind("consume_tick_damage", "mana"), (Pair{K::ConsumeTickDamage, EffectValue{}}));
    EXPECT_EQ(readEffectKind("stacker_to_dot", "burn"),
              (Pair{K::StackerToDot, EffectValue::ofKind(K::Burn)}));
    EXPECT_EQ(readEffectKind("summon", 2), (Pair{K::Summon, EffectValue::ofFloat(2.0f)}));
    EXPECT_EQ(readEffectKind("fear", 2), (Pair{K::None, EffectValue{}}));
    EXPECT_EQ(readStackEffectKind("effect_per_stack", 0.5),
              (Pair{K::EffectPerStack, EffectValue::ofFloat(0.5f)}));
    EXPECT_EQ(readStackEffectKind("heal", 0.5), (Pair{K::None, EffectValue{}}));
}

TEST(AbilityEffectReaders, AmplifierAndStackerEntriesFillTheirFourLists)
{
    EffectRecord record;
    // Five entries cover the routes: a plain value, a value that is a name, an unknown effect, an
    // entry with all three values, and a second resistance that meets the first in the map of
    // second values.
    addEffectEntries(json::parse(R"([
        {"effect": "resistance", "value": 5, "secondary_value": "fire"},
        {"effect": "summon", "value": "wolf", "secondary_value": 2},
        {"effect": "unheard_of", "value": 1, "secondary_value": 3, "third_value": 4},
        {"effect": "consume_tick_damage", "value": "bleed", "secondary_value": "heal", "third_value": 0.25},
        {"effect": "resistance", "value": 1, "secondary_value": "frost"}
    ])"),
                     record);
    // The list keeps both resistance entries in file order, but the map has room for one value per
    // kind, so frost (2) replaces fire (1) there. Summon is missing here because its value is a
    // name and goes to namedEffects. unheard_of adds nothing to either list.
    EXPECT_EQ(record.effects,
              (std::vector<AbilityEffect>{{K::Resistance, EffectValue::ofInt(5)},
                                          {K::ConsumeTickDamage, EffectValue::ofKind(K::Bleed)},
                                          {K::Resistance, EffectValue::ofInt(1)}}));
    EXPECT_EQ(record.namedEffects, (std::vector<NamedAbilityEffect>{{K::Summon, "wolf"}}));
    // A later entry of a kind replaces the earlier value; a key naming no effect keeps its values
    // under kind None.
    EXPECT_EQ(record.secondaryValues, (std::map<EffectKind, EffectValue>{
                                          {K::None, {}},
                                          {K::Summon, EffectValue::ofFloat(2.0f)},
                                          {K::Resistance, EffectValue::ofInt(2)},
                                          {K::ConsumeTickDamage, EffectValue::ofKind(K::Heal)},
                                      }));
    // Only an entry with a third_value adds to this map; of the five, those are unheard_of and
    // consume_tick_damage.
    EXPECT_EQ(record.stackValues, (std::map<EffectKind, EffectValue>{
                                      {K::None, {}},
                                      {K::ConsumeTickDamage, EffectValue::ofFloat(0.25f)},
                                  }));
}

TEST(AbilityEffectReaders, MalformedEntriesAreRefused)
{
    // In order: a number as the effect name, no value, no effect name, a heal that is not a pair,
    // an object instead of a list, and a number where resistance needs a name.
    for (const char* entries :
         {R"([{"effect": 4, "value": 1}])", R"([{"effect": "fear"}])", R"([{"value": 1}])",
          R"([{"effect": "heal", "value": 3}])", R"({"effect": "fear"})",
          R"([{"effect": "resistance", "value": 1, "secondary_value": 1}])"}) {
        SCOPED_TRACE(entries);
        EffectRecord record;
        EXPECT_THROW(addEffectEntries(json::parse(entries), record), DataReadError);
    }
}

TEST(AbilityEffectReaders, EffectNamesForPassivesAndTheNameSet)
{
    EXPECT_EQ(effectKindFromName("stacker_to_dot"), K::StackerToDot);
    // resistance_percent is a valid key of an effects object, but this lookup does not know it.
    // Letter case counts, so Fear is unknown too.
    EXPECT_EQ(effectKindFromName("resistance_percent"), K::None);
    EXPECT_EQ(effectKindFromName("Fear"), K::None);
    // Runs one past each end of the numbering, so that 0 and the first number above the highest
    // are seen to have no entry. Number 18 is a gap inside the range, and loops over all kinds
    // have to skip it.
    for (int number = 0; number <= kHighestEffectKind + 1; ++number) {
        const auto kind = static_cast<EffectKind>(number);
        const EffectKindInfo* info = findEffectKind(kind);
        EXPECT_EQ(info == nullptr, number == 0 || number == 18 || number > kHighestEffectKind) << number;
        if (info) {
            // Looking the name up again must lead to the very same entry. Two kinds sharing a name
            // would fail here, because one of them would get the other's entry.
            EXPECT_EQ(findEffectKey(info->name), info) << number;
        }
    }
    int setSize = 0;
    // The name set covers just some of the kinds, each of which must map back to itself. The count
    // catches a kind that drops out of the set, which the round trip alone would not notice.
    for (int number = 1; number <= kHighestEffectKind; ++number) {
        const auto name = effectNameSetName(static_cast<EffectKind>(number));
        if (name) {
            ++setSize;
            EXPECT_EQ(effectNameSetKind(*name), static_cast<EffectKind>(number));
        }
    }
    EXPECT_EQ(setSize, 12);
}

} // namespace
