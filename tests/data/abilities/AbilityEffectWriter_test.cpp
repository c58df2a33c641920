/*
 * Holds writeAbilityEffect to the reader: what it writes, readAbility must read back as the same
 * effect. The first test does this for each kind in the table, with a value from sampleEffect that
 * fits the kind's form. The others fix the exact JSON, which references may be written at all, and
 * that a refused effect leaves the file untouched. The writer adds to the JSON it is given, so
 * several calls on one object build up a whole ability.
 */
#include "data/abilities/AbilityEffectWriter.h"

#include <string>

#include <gtest/gtest.h>

#include "AbilityFixtures.h"
#include "data/abilities/AbilityReader.h"
#include "data/abilities/EffectKinds.h"

using nlohmann::json;

namespace {

using K = EffectKind;

// A value of the form each kind takes, different from 0 so that a lost value shows.
AbilityEffect sampleEffect(const EffectKindInfo& info)
{
    switch (info.value) {
    case EffectValueForm::Int:
    case EffectValueForm::Number:
        return {info.kind, EffectValue::ofInt(-7)};
    case EffectValueForm::Float:
        // 2.375 has an exact binary form, so it survives the way through JSON and back unchanged
        // and can be compared with ==.
        return {info.kind, EffectValue::ofFloat(2.375f)};
    case EffectValueForm::Pair:
        return {info.kind, EffectValue::ofPair(3, 11)};
    case EffectValueForm::DamageType:
        return {info.kind, EffectValue::ofInt(9)};
    case EffectValueForm::EffectName:
        // Only damage left ticking can be consumed.
        return {info.kind, EffectValue::ofKind(info.kind == K::ConsumeTickDamage ? K::Bleed : K::SummonOnMove)};
    case EffectValueForm::None:
        break;
    }
    // Reached for the form None. The result has kind None too, so callers must take the kind from
    // the info and not from this effect.
    return {};
}

// Reading, writing and reading again gives the same ability, for every kind of effect.
TEST(AbilityEffectWriter, EveryKindReadsBackAsWritten)
{
    // Supplies the keys without which readAbility throws, and has no effects of its own, so
    // whatever is read back was written by the loop.
    const json base = abilityFixture("minimal_ability.json");
    for (int number = 1; number <= kHighestEffectKind; ++number) {
        const EffectKindInfo* info = findEffectKind(static_cast<K>(number));
        if (!info)
            continue;
        SCOPED_TRACE(std::string(info->name));
        json file = base;
        const AbilityEffect effect = sampleEffect(*info);
        // The name is passed for every kind. Kinds that take one must store it, and the others
        // must ignore it, which the empty namedEffects below confirms.
        writeAbilityEffect(info->kind, effect.value, "wolf_pup", file);
        const Ability read = readAbility(file);
        if (info->named) {
            ASSERT_EQ(read.namedEffects.size(), 1u);
            EXPECT_EQ(read.namedEffects[0], (NamedAbilityEffect{info->kind, "wolf_pup"}));
            EXPECT_TRUE(read.effects.empty());
        } else {
            EXPECT_EQ(read.effects, std::vector<AbilityEffect>{effect});
            EXPECT_TRUE(read.namedEffects.empty());
        }

        // Comparing the JSON as well as the ability catches a writer that turns a value it has
        // read into another spelling, which would change files merely by loading and saving them.
        json again = base;
        for (const AbilityEffect& e : read.effects)
            writeAbilityEffect(e.kind, e.value, "", again);
        for (const NamedAbilityEffect& e : read.namedEffects)
            writeAbilityEffect(e.kind, {}, e.name, again);
        EXPECT_EQ(again, file);
    }
}

TEST(AbilityEffectWriter, WritesTheFormsTheReaderTakes)
{
    json file = json::object();
    writeAbilityEffect(K::Damage, EffectValue::ofPair(2, 6), "", file);
    writeAbilityEffect(K::DamageType, EffectValue::ofInt(3), "", file);
    writeAbilityEffect(K::Neutralize, EffectValue::ofKind(K::Burn), "", file);
    // Neutralize gathers its names in a list, and a repeated name is added once. Fear holds a
    // single value, so there the second call, with 4, replaces the 2.
    writeAbilityEffect(K::Neutralize, EffectValue::ofKind(K::Burn), "", file);
    writeAbilityEffect(K::Neutralize, EffectValue::ofKind(K::Stun), "", file);
    writeAbilityEffect(K::ConsumeTickDamage, EffectValue::ofKind(K::Frostbite), "", file);
    // Sense takes a name and no value, which puts it under effects_keys instead of effects.
    writeAbilityEffect(K::Sense, {}, "undead", file);
    writeAbilityEffect(K::Fear, EffectValue::ofInt(2), "", file);
    writeAbilityEffect(K::Fear, EffectValue::ofInt(4), "", file);
    EXPECT_EQ(file, json::parse(R"({
        "effects": {"damage": [2, 6], "damage_type": "electricity", "neutralize": ["burn", "stun"],
                    "consume_tick_damage": "frostbite", "fear": 4},
        "effects_keys": {"sense": "undead"}
    })"));
}

// The game consumes only the damage over time that poison, burn, bleed and frostbite leave; any
// other referenced name failed on every target at each use, so it is not written.
TEST(AbilityEffectWriter, ConsumedTickDamageNamesOnlyDamageThatTicks)
{
    const struct {
        K referenced;
        const char* written;
    } cases[] = {
        {K::PoisonEffect, "poison_effect"}, {K::Burn, "burn"}, {K::Bleed, "bleed"}, {K::Frostbite, "frostbite"},
        {K::Fear, nullptr},    {K::Immobilize, nullptr},   {K::Corrupt, nullptr},     {K::Stun, nullptr},
        {K::Summon, nullptr},  {K::SummonOnMove, nullptr}, {K::LightSource, nullptr}, {K::Hide, nullptr},
        {K::Strength, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.referenced));
        json file = {{"name", "Cash In"}};
        // The expected file is a copy taken before the write. For a refused kind it stays as it
        // is, so even an empty effects object left behind would fail the comparison.
        json expected = file;
        if (c.written)
            expected["effects"]["consume_tick_damage"] = c.written;
        writeAbilityEffect(K::ConsumeTickDamage, EffectValue::ofKind(c.referenced), "", file);
        EXPECT_EQ(file, expected);
    }
}

TEST(AbilityEffectWriter, KindsWithoutAFormWriteNothing)
{
    json file = json::object();
    writeAbilityEffect(K::None, EffectValue::ofInt(1), "x", file);
    writeAbilityEffect(static_cast<K>(18), EffectValue::ofInt(1), "x", file);
    writeAbilityEffect(static_cast<K>(106), EffectValue::ofInt(1), "x", file);
    // The effect kind is fine in these two calls, but the value is not one that can be written as
    // a name: strength for neutralize, and a plain 0 for increase_effect. The whole effect is left
    // out rather than written with a blank.
    writeAbilityEffect(K::Neutralize, EffectValue::ofKind(K::Strength), "", file);
    writeAbilityEffect(K::IncreaseEffect, EffectValue::ofInt(0), "", file);
    EXPECT_EQ(file, json::object());

    // The reader also takes a single name for neutralize. Adding a second one must turn that text
    // into a list with the old name first, or fear would be lost.
    json single = json::parse(R"({"effects": {"neutralize": "fear"}})");
    writeAbilityEffect(K::Neutralize, EffectValue::ofKind(K::Hide), "", single);
    EXPECT_EQ(single["effects"]["neutralize"], json::parse(R"(["fear", "hide"])"));
}

} // namespace
