/*
 * Checks how timed effects, damage over time, amplifiers and stacks are written, read back and
 * queried. A fixture installs two lookup functions that turn an id into effect kinds, because the
 * texts and entries used here name abilities and amplifiers by id. Reading and the kind queries
 * then depend on these lookups.
 */
#include "components/Effects.h"

#include <string>

#include <gtest/gtest.h>

#include "ComponentTestSupport.h"
#include "components/AbilityCopyText.h"

namespace {

Ability withEffects(std::string id, std::vector<EffectKind> kinds)
{
    Ability ability;
    ability.id = std::move(id);
    for (EffectKind kind : kinds)
        ability.effects.push_back({kind, EffectValue::ofInt(1)});
    return ability;
}

class EffectsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setAbilityDefinitionSource([](const std::string& id) {
            if (id == "vanish")
                return withEffects(id, {EffectKind::Hide});
            if (id == "scare")
                return withEffects(id, {EffectKind::Fear, EffectKind::Stun});
            // An unknown id gives an ability without effects, or an empty list below, so a lookup
            // does not fail.
            return Ability{};
        });
        Effects::setAmplifierEffectsSource([](const std::string& id) {
            return id == "dread" ? withEffects(id, {EffectKind::Fear}).effects : std::vector<AbilityEffect>{};
        });
    }
    void TearDown() override
    {
        // Both sources outlive the fixture, so they are cleared here; otherwise the lambdas would
        // stay installed for tests that run later.
        setAbilityDefinitionSource(nullptr);
        Effects::setAmplifierEffectsSource(nullptr);
    }
};

TEST_F(EffectsTest, EmptyEffectsWriteCountsAndSixDecimalTimes)
{
    // The pieces are the active effect count, an empty piece, the hide end of -1, the last minute
    // step, then counts for damage over time, amplifiers, stacks and stack end times.
    EXPECT_EQ(Effects{}.serialize(), "0||-1.000000|0.000000|0|0|0|0");
}

TEST_F(EffectsTest, WritesEveryPartInOrder)
{
    Effects effects;
    effects.activeEffects = {{withEffects("scare", {}), 90.5f}};
    effects.hideEndTime = 12.0f;
    effects.lastMinuteStep = 0.25f;
    // The map key is not written apart from the entry, whose fourth value repeats it. The eighth
    // value, 1.0, has no piece: the text goes from 3.000000 straight to 7.
    effects.damageOverTime[1] = {3, 4, "fire", 1, 1.5f, 2.0f, 3.0f, 1.0f, 7};
    effects.activeAmplifiers = {{"dread", 100.0f}};
    effects.stacks = {{"rage", 2}};
    effects.stackEndTimes = {{"x", -1.5f}};
    EXPECT_EQ(effects.serialize(), "1|scare*0*0|90.500000||12.000000|0.250000|1|3*4*fire*1*1.500000*2.000000*"
                                   "3.000000*7|1|dread|100.000000|1|rage|2|1|x|-1.500000");
}

TEST_F(EffectsTest, HideEndComesFromTheHideEffectsReadNotFromTheText)
{
    // The 999 in the text is ignored. Both vanish entries resolve to Hide through the fixture's
    // lookup, and the hide end becomes 70, the end of the second.
    const auto hidden =
        readText<Effects>("2|vanish*0*0|50.000000|vanish*0*0|70.000000||999.000000|1.500000|0");
    EXPECT_EQ(hidden.hideEndTime, 70.0f);
    EXPECT_EQ(hidden.lastMinuteStep, 1.5f);
    EXPECT_TRUE(hidden.activeEffects[0].ability.hasEffect(EffectKind::Hide));

    Effects kept;
    kept.hideEndTime = 5.0f;
    kept.deserialize("1|scare*0*0|50.000000||999.000000|0.000000|0");
    EXPECT_EQ(kept.hideEndTime, 5.0f);
}

TEST_F(EffectsTest, ReadingKeepsEntriesAlreadyHeldForTheSameKey)
{
    Effects effects;
    effects.damageOverTime[0].animation = "held";
    effects.stacks["rage"] = 5;
    effects.stackEndTimes["x"] = 9.0f;
    // The fourth piece of a damage entry is its key, so cut meets the held key 0 and is dropped,
    // while bite is added under 5. Likewise rage stays 5 rather than 1, and calm is new.
    effects.deserialize("0||-1.000000|0.000000|2|2*3*cut*0*0*0*0*1|8*9*bite*5*1.0*2.0*3.0*4294967295"
                        "|1|dread|10.000000|2|rage|1|calm|3|1|x|1.000000");
    EXPECT_EQ(effects.damageOverTime.at(0).animation, "held");
    const DamageOverTime& poison = effects.damageOverTime.at(5);
    EXPECT_EQ(poison.maxAmount, 9);
    EXPECT_EQ(poison.factor, 1.0f);
    EXPECT_EQ(poison.source, 4294967295u);
    EXPECT_EQ(effects.stacks, (std::map<std::string, int>{{"calm", 3}, {"rage", 5}}));
    EXPECT_EQ(effects.stackEndTimes.at("x"), 9.0f);
    ASSERT_EQ(effects.activeAmplifiers.size(), 1u);
    EXPECT_EQ(effects.activeAmplifiers[0].endTime, 10.0f);
}

TEST_F(EffectsTest, TailsTheTextLacksAreLeftAsTheyWere)
{
    Effects effects;
    effects.activeAmplifiers = {{"dread", 1.0f}};
    effects.deserialize("0||-1.000000|2.000000|0");
    EXPECT_EQ(effects.lastMinuteStep, 2.0f);
    EXPECT_EQ(effects.activeAmplifiers.size(), 1u);
}

TEST_F(EffectsTest, EffectKindsCountUntilAndIncludingTheirEnd)
{
    Effects effects;
    // scare carries Fear and Stun until 100, and dread prolongs Fear to 200. The unknown amplifier
    // resolves to no effects, and the damage entry under key 2 counts as Frostbite, still present
    // at 9999.
    effects.activeEffects = {{abilityDefinitionCopy("scare"), 100.0f}};
    effects.activeAmplifiers = {{"dread", 200.0f}, {"unknown", 500.0f}};
    effects.damageOverTime[2] = {};

    struct Case
    {
        EffectKind kind;
        float time;
        bool expected;
    };
    const Case cases[] = {
        {EffectKind::Stun, 100.0f, true},       {EffectKind::Stun, 101.0f, false},
        {EffectKind::Fear, 150.0f, true},       {EffectKind::Fear, 201.0f, false},
        {EffectKind::Frostbite, 9999.0f, true}, {EffectKind::Bleed, 0.0f, false},
        {EffectKind::Hide, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(effects.hasEffectKind(c.kind, c.time), c.expected);
    }

    Effects endless;
    // An end time of -1 means no end, so both kinds still hold at one million.
    endless.activeEffects = {{abilityDefinitionCopy("scare"), -1.0f}};
    endless.activeAmplifiers = {{"dread", -1.0f}};
    EXPECT_TRUE(endless.hasEffectKind(EffectKind::Stun, 1.0e6f));
    EXPECT_TRUE(endless.hasEffectKind(EffectKind::Fear, 1.0e6f));
}

TEST_F(EffectsTest, FearTimeIsTheFirstFearEffectThenTheFirstFearAmplifier)
{
    Effects effects;
    EXPECT_EQ(effects.getFearTime(), 0.0f);
    effects.activeAmplifiers = {{"dread", 300.0f}};
    EXPECT_EQ(effects.getFearTime(), 300.0f);
    // vanish has no Fear and is passed over; scare then gives 80, ahead of the amplifier although
    // that one lasts until 300.
    effects.activeEffects = {{abilityDefinitionCopy("vanish"), 50.0f}, {abilityDefinitionCopy("scare"), 80.0f}};
    EXPECT_EQ(effects.getFearTime(), 80.0f);
}

TEST_F(EffectsTest, DamageOverTimeIsFoundAndRemovedByItsEffectKind)
{
    Effects effects;
    // Keys 0, 1, 2 and 5 stand for Bleed, Burn, Frostbite and PoisonEffect. Fear has no entry and
    // reads as 0, and removing Stun takes nothing away.
    effects.damageOverTime[0].maxAmount = 11;
    effects.damageOverTime[1].maxAmount = 12;
    effects.damageOverTime[2].maxAmount = 13;
    effects.damageOverTime[5].maxAmount = 14;
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::Bleed), 11);
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::Burn), 12);
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::Frostbite), 13);
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::PoisonEffect), 14);
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::Fear), 0);
    effects.removeDamageOverTime(EffectKind::Stun);
    EXPECT_EQ(effects.damageOverTime.size(), 4u);
    effects.removeDamageOverTime(EffectKind::Burn);
    EXPECT_EQ(effects.getDamageOverTimeValue(EffectKind::Burn), 0);
    EXPECT_EQ(effects.damageOverTime.size(), 3u);
}

} // namespace
