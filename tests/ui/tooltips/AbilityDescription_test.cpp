/*
 * Checks the wording built for abilities and stackers, where ::placeholders in a description are
 * replaced by figures from the effects, the duration and the ranges. Each test sets up its data by
 * hand, passes it to the builder with the fixture's Manager and compares the complete string, so
 * number format and spacing count too. Weapon damage also depends on the equipment of the holder
 * entity. Damage type names come from the shared MessageDatabase, which the fixture changes and
 * restores, and stackers must be merged into the AbilityDatabase before they are looked up by id.
 */
#include "ui/tooltips/AbilityDescription.h"

#include <gtest/gtest.h>

#include "components/Ability.h"
#include "components/Equipment.h"
#include "components/Weapon.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"

namespace {

class AbilityDescriptionText : public testing::Test
{
  protected:
    AbilityDescriptionText()
    {
        manager.registerComponents();
        // Gives type 2 a known name for the tests. The database is a shared instance, so the
        // destructor puts the old map back.
        messages.damageTypes[2] = Kelvane::TextLabel("frost", Kelvane::WHITE, 0);
    }
    ~AbilityDescriptionText() override { messages.damageTypes = savedDamage; }

    static AbilityEffect modifier(EffectKind kind, EffectValue value) { return AbilityEffect{kind, value}; }

    Manager manager;
    MessageDatabase& messages = MessageDatabase::instance();
    // Copied while the members are initialised, before the constructor body changes the map. It
    // must stay declared after messages, which it reads from.
    const std::map<int, Kelvane::TextLabel> savedDamage = messages.damageTypes;
};

// A modifier fills one place, so with a single damage modifier the second ::damage stays as
// written. The order of the modifiers need not follow the text. Several figures are converted: a
// hit chance of 3 reads 30%, an area range of 3 reads 2, a bleed share of 0.25 reads 25%, and
// 0.349 is cut to 34, not rounded.
TEST_F(AbilityDescriptionText, PlaceholdersTakeTheAbilitysFigures)
{
    const struct
    {
        std::string description;
        std::vector<AbilityEffect> modifiers;
        std::string text;
    } cases[] = {
        {"Deals ::damage, then ::damage.", {modifier(EffectKind::Damage, EffectValue::ofPair(2, 5))},
         "Deals 2 - 5, then ::damage."},
        // A modifier without a placeholder of its own fills the last one's next place.
        {"::stun and ::stun", {modifier(EffectKind::Stun, EffectValue::ofFloat(1.5f))}, "1.50 and ::stun"},
        {"::stun and ::stun",
         {modifier(EffectKind::Stun, EffectValue::ofFloat(1.5f)), modifier(EffectKind::Fear, EffectValue::ofInt(1))},
         "1.50 and 1.50"},
        {"::damage then ::stun",
         {modifier(EffectKind::Stun, EffectValue::ofFloat(1.0f)), modifier(EffectKind::Damage, EffectValue::ofPair(1, 1))},
         "1 - 1 then 1.00"},
        {"::hit_chance% ::aoe_range ::bleed_per_damage ::heal ::damage_type",
         {modifier(EffectKind::HitChance, EffectValue::ofInt(3)), modifier(EffectKind::AoeRange, EffectValue::ofInt(3)),
          modifier(EffectKind::BleedPerDamage, EffectValue::ofFloat(0.25f)),
          modifier(EffectKind::Heal, EffectValue::ofPair(2, 5)), modifier(EffectKind::DamageType, EffectValue::ofInt(2))},
         "30% 2 25% 2 - 5 frost"},
        {"::damage_reduce_percent ::regeneration ::bleed", 
         {modifier(EffectKind::DamageReducePercent, EffectValue::ofFloat(0.349f)),
          modifier(EffectKind::Regeneration, EffectValue::ofFloat(0.5f)), modifier(EffectKind::Bleed, EffectValue::ofInt(4))},
         "34 0.50 4"},
        // A type 75 of value 0 takes no step and divides nothing.
        {"::damage", {modifier(EffectKind::DamageOnMissingHealth, EffectValue::ofFloat(0.0f))}, "0 - 0"},
    };
    for (const auto& c : cases) {
        Ability ability;
        ability.description = c.description;
        ability.effects = c.modifiers;
        // Entity 0 stands for no holder; none of these figures depend on equipment.
        EXPECT_EQ(buildAbilityDescription(manager, 0, ability, false), c.text) << c.description;
    }
}

// The weapon's share of the damage comes from the weapon in hand, the right before the left; what the
// other slots hold strikes no blow.
TEST_F(AbilityDescriptionText, TheWeaponShareComesFromTheWeaponInHand)
{
    Ability strike;
    strike.description = "::damage";
    // The pair of 0 and 0 adds no damage of its own, so the result is the weapon share alone. With
    // the sword that is (4 + 5) * 1.5 = 13.5 to (6 + 5) * 1.5 = 16.5, cut to 13 - 16. Bare hands
    // give 5 * 1.5 = 7.5, cut to 7.
    strike.effects = {modifier(EffectKind::Damage, EffectValue::ofPair(0, 0)),
                      modifier(EffectKind::DamageWeapon, EffectValue::ofFloat(1.5f))};
    const struct
    {
        std::vector<EquipmentSlot> held;
        std::string text;
    } cases[] = {
        // The sword's 4 - 6 and half the strength of 10, half as much again.
        {{EquipmentSlot::RightHand}, "13 - 16"},
        {{EquipmentSlot::LeftHand}, "13 - 16"},
        // Bare hands: the strength alone.
        {{EquipmentSlot::Gloves, EquipmentSlot::Ring1}, "7 - 7"},
        {{}, "7 - 7"},
    };
    for (const auto& c : cases) {
        // A new holder for each case keeps an earlier sword out of the next one. It is given no
        // strength, so the 10 in the sums is what the builder uses without one.
        const int holder = manager.createEntity();
        Equipment equipment;
        for (EquipmentSlot slot : c.held) {
            const int sword = manager.createEntity();
            Weapon weapon;
            weapon.weaponType = 1;
            weapon.damage = {WeaponDamage{4, 6, 0}};
            manager.addComponent(sword, weapon);
            equipment.slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(sword);
        }
        manager.addComponent(holder, equipment);
        EXPECT_EQ(buildAbilityDescription(manager, holder, strike, false), c.text) << c.held.size();
    }
}

// The first ::duration becomes 2.3 with one decimal, and the second stays as written even inside a
// colour tag. Stripping removes the tags but keeps the text between them, and also drops an
// opening tag that is never closed.
TEST_F(AbilityDescriptionText, DurationAndRangesAreFilledOnceAndColoursCanBeStripped)
{
    Ability ability;
    ability.description = "For ::duration min, ::min_range to ::range tiles, [color=1,2,3,255]::duration[/color].";
    ability.duration = 2.3f;
    ability.range = 4;
    ability.minRange = 1;
    EXPECT_EQ(buildAbilityDescription(manager, 0, ability, false),
              "For 2.3 min, 1 to 4 tiles, [color=1,2,3,255]::duration[/color].");
    EXPECT_EQ(buildAbilityDescription(manager, 0, ability, true), "For 2.3 min, 1 to 4 tiles, ::duration.");
    EXPECT_EQ(stripColourTags("a [color=9,9,9,9]b[/color] c [color=1,1,1,1]d"), "a b c d");
}

// Unlike an ability's, a stacker's second ::duration is filled too. ::damage without a matching
// modifier reads 0 - 0, while ::damage_type stays as written although a modifier for it is
// present.
TEST_F(AbilityDescriptionText, AStackerDescriptionFillsTwoDurationsAndNoDamage)
{
    AbilityDatabase& abilities = AbilityDatabase::instance();
    AbilityStacker stacker;
    stacker.id = "frenzy_test";
    stacker.description = "::duration and ::duration, ::damage, ::damage_type, ::strength";
    stacker.duration = 3.0f;
    stacker.effects = {modifier(EffectKind::DamageType, EffectValue::ofInt(2)),
                       modifier(EffectKind::Strength, EffectValue::ofInt(2))};
    // buildStackerDescription is given just the id, so the stacker has to be in the shared
    // database before the call.
    abilities.mergeStackers({{stacker.id, stacker}});
    EXPECT_EQ(buildStackerDescription(manager, "frenzy_test"), "3.0 and 3.0, 0 - 0, ::damage_type, 2");
}

} // namespace
