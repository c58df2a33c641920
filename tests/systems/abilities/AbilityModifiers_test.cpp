/*
 * Checks how two values of one effect type are folded together, and how an ability's own effects
 * and its amplifiers feed the collected modifier list and the range. The first test works on bare
 * values from a table. The others name amplifiers by id in the ability, so those ids are
 * registered before anything is asked of it.
 */
#include "systems/abilities/AbilityModifiers.h"

#include "systems/abilities/AbilityRange.h"
#include "systems/abilities/AbilityTestSupport.h"

namespace {

using AbilityModifiersTest = AbilityWorld;

TEST(CombineModifierValue, EachTypeAddsUpItsOwnWay)
{
    struct Case
    {
        const char* what;
        EffectKind type;
        EffectValue entry;
        EffectValue value;
        int times;
        EffectValue expected;
    };
    // For ranges the two ends count differently. With times 1, 5 to 8 plus 2 to 4 gives 5 to 12:
    // only the top moves. With times 2 the top gains 4 twice (8 to 16) and the bottom gains 2 once
    // (5 to 7).
    const std::vector<Case> cases{
        {"a range grows only at the top once", EffectKind::Damage, EffectValue::ofPair(5, 8), EffectValue::ofPair(2, 4), 1,
         EffectValue::ofPair(5, 12)},
        {"and at both ends from two times on", EffectKind::Heal, EffectValue::ofPair(5, 8), EffectValue::ofPair(2, 4), 2,
         EffectValue::ofPair(7, 16)},
        {"floats add times over", EffectKind::MovementSpeed, EffectValue::ofFloat(0.5f), EffectValue::ofFloat(0.25f), 2,
         EffectValue::ofFloat(1.0f)},
        {"integers add times over", EffectKind::ParryChance, EffectValue::ofInt(5), EffectValue::ofInt(3), 3,
         EffectValue::ofInt(14)},
        {"a damage type is replaced", EffectKind::DamageType, EffectValue::ofInt(1), EffectValue::ofInt(2), 1,
         EffectValue::ofInt(2)},
        {"an aura stays", EffectKind::Aura, EffectValue::ofInt(1), EffectValue::ofInt(9), 1, EffectValue::ofInt(1)},
        {"an area reach grows", EffectKind::AoeRange, EffectValue::ofInt(2), EffectValue::ofInt(1), 1, EffectValue::ofInt(3)},
        {"but not from nothing", EffectKind::AoeRange, EffectValue::ofInt(0), EffectValue::ofInt(1), 1, EffectValue::ofInt(0)},
        {"an unknown type is left alone", static_cast<EffectKind>(106), EffectValue::ofInt(1), EffectValue::ofInt(1), 1,
         EffectValue::ofInt(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call changes its first argument in place, and the row is const, so it works on a
        // copy.
        EffectValue entry = c.entry;
        combineModifierValue(entry, c.type, c.value, c.times);
        EXPECT_EQ(entry, c.expected);
    }
}

TEST_F(AbilityModifiersTest, AmplifiersMergeIntoTheFirstEntryOfTheirTypeOrAreAppended)
{
    addAmplifier("harder", {rangeModifier(EffectKind::Damage, 2, 4), modifier(EffectKind::AoeRange, 2)});
    // Two entries of the same type, so that the test can tell merging into the first from merging
    // into both.
    Ability ability = abilityWith({rangeModifier(EffectKind::Damage, 5, 8), rangeModifier(EffectKind::Damage, 1, 1)});
    ability.amplifiers = {"harder"};
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    // Two entries of the ability plus the appended one. The test stops here on a wrong size,
    // because the lines below index up to 2.
    ASSERT_EQ(modifiers.size(), 3u);
    EXPECT_EQ(modifiers[0].value, EffectValue::ofPair(5, 12));
    EXPECT_EQ(modifiers[1].value, EffectValue::ofPair(1, 1)) << "duplicates of the ability stay as they are";
    EXPECT_EQ(modifiers[2], modifier(EffectKind::AoeRange, 2)) << "a new type is appended";
    EXPECT_TRUE(hasAbilityModifier(ability, EffectKind::AoeRange));
    EXPECT_FALSE(hasAbilityModifier(ability, EffectKind::Fear));
}

TEST_F(AbilityModifiersTest, RangeOfWeaponsAndAmplifiers)
{
    AbilityAmplifier longer;
    longer.id = "longer";
    longer.range = 2;
    skills.setAmplifier(longer);
    AbilityAmplifier fixed;
    fixed.id = "fixed";
    fixed.rangeMelee = 3;
    skills.setAmplifier(fixed);
    Ability ability = abilityWith({});
    // A negative range leaves it open; without a weapon or amplifiers it comes out as 1.
    ability.range = -1;
    EXPECT_EQ(getAbilityRange(manager, ability, 0), 1);
    ability.amplifiers = {"longer"};
    EXPECT_EQ(getAbilityRange(manager, ability, 0), 1) << "a range bonus does not reach past melee";
    ability.amplifiers = {"longer", "fixed"};
    // The melee range of the second amplifier counts alone; with the bonus of 2 on top it would be
    // 5.
    EXPECT_EQ(getAbilityRange(manager, ability, 0), 3);
    const int bow = makeWeapon(Combat::kBow, {}, 2, 6);
    ability.amplifiers = {"longer"};
    // With the bow the same bonus does count: 6 + 2 = 8.
    EXPECT_EQ(getAbilityRange(manager, ability, bow), 8);
}

} // namespace
