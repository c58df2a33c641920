// What protects each hit location against a damage type, how a rolled blow becomes the damage taken,
// the type an entity is weakest against, and the damage it throws back.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Skills.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"

namespace {

using Slots = std::vector<int>;

// Both hands cover every location but the last; the body itself covers all.
const std::array<Slots, Combat::kHitLocationCount>& coveringSlots()
{
    // Rows are indexed by hit location, and the numbers in them are indexes into Equipment::slots.
    // Locations 2 and 3 share a row, as do 4 and 5. The last row is empty, so worn pieces add
    // nothing there and that location relies on the body's own armour, the attribute half and
    // effects.
    static const std::array<Slots, Combat::kHitLocationCount> slots{{
        {7, 8, 0, 1, 2},
        {7, 8, 3, 5, 6, 12},
        {7, 8, 9, 10, 11},
        {7, 8, 9, 10, 11},
        {7, 8, 13, 14, 15},
        {7, 8, 13, 14, 15},
        {},
    }};
    return slots;
}

int armorAgainst(const Armor& armor, int damageType)
{
    switch (damageType) {
    case 0:
        return armor.physical;
    case 1:
        return armor.fire;
    case 2:
        return armor.frost;
    case 3:
        return armor.electricity;
    case 4:
        return armor.death;
    case 5:
        return armor.poison;
    case 6:
        return armor.acid;
    case 7:
        return armor.holy;
    // An unlisted type gets zero from a piece of armour, so a new damage type needs its own case
    // here before equipment can protect against it.
    default:
        return 0;
    }
}

void addToAll(ArmorByLocation& armor, int amount)
{
    for (int& value : armor)
        value += amount;
}

void raiseAllByShare(ArmorByLocation& armor, float share)
{
    // Each location grows by a share of its own current value, rounded up, so the result depends
    // on what was added before this call. With a share of 0.25, 10 gains 3 (2.5 rounded up), while
    // -10 changes by -2.
    for (int& value : armor)
        value += static_cast<int>(std::ceil(static_cast<float>(value) * share));
}

void addEffectResistances(const Effects& effects, ArmorByLocation& armor, int damageType)
{
    // An ability states its amount and its type as separate entries, in either order, so both are
    // carried along the list and reset for each active effect. Against type 2, the list Resistance
    // 5, DamageType 2, Resistance 3 adds nothing at first, then 5 once the type is known, then 3,
    // which makes 8.
    for (const ActiveEffect& active : effects.activeEffects) {
        int amount = 0;
        int type = Combat::kNoDamageType;
        for (const AbilityEffect& effect : active.ability.effects) {
            if (effect.kind == EffectKind::Resistance) {
                amount = effect.value.asInt();
                if (type == damageType)
                    addToAll(armor, amount);
            } else if (effect.kind == EffectKind::DamageType) {
                type = effect.value.asInt();
                if (amount != 0 && type == damageType)
                    addToAll(armor, amount);
            }
        }
    }
}

// One amplifier or stacked effect: a flat resistance of the type ends its scan.
void addRecordResistances(const std::vector<AbilityEffect>& effects,
                          const std::map<EffectKind, EffectValue>& parameters, const std::string& owner,
                          int count, ArmorByLocation& armor, int damageType)
{
    // Here the type comes from the record's parameters under the effect's kind, not from a
    // neighbouring entry as in addEffectResistances. The order of entries matters: with a count of
    // 1 and armour of 10, a 0.5 percent entry followed by a flat 4 gives 15 and then 19, but the
    // flat entry first gives 14 and the percent entry is not reached.
    for (const AbilityEffect& effect : effects) {
        int type = 0;
        if (effect.kind == EffectKind::Resistance) {
            if (Combat::kindParameter(parameters, EffectKind::Resistance, owner, type) &&
                type == damageType) {
                addToAll(armor, effect.value.asInt() * count);
                return;
            }
        } else if (effect.kind == EffectKind::ResistancePercent) {
            // The count multiplies the share before it is applied, so three stacks of 0.1 raise
            // the armour once by about 0.3 and do not compound.
            if (Combat::kindParameter(parameters, EffectKind::ResistancePercent, owner, type) &&
                type == damageType)
                raiseAllByShare(armor, static_cast<float>(count) * effect.value.asFloat());
        }
    }
}

// Reductions replace one another and are not summed: the last matching entry decides. The result
// is negative for a positive reduction, so the caller adds it. For a damage of 20, a percent entry
// of 0.25 gives -5, and a flat 3 found after it turns that into -3.
int lastReduction(const Effects& effects, int damage)
{
    int reduction = 0;
    const auto scan = [&reduction, damage](const std::vector<AbilityEffect>& list) {
        for (const AbilityEffect& effect : list) {
            if (effect.kind == EffectKind::DamageReduce)
                reduction = -effect.value.asInt();
            else if (effect.kind == EffectKind::DamageReducePercent)
                reduction = -static_cast<int>(static_cast<float>(damage) * effect.value.asFloat());
        }
    };
    // Active effects are scanned before amplifiers, so a reduction from an amplifier overrides one
    // from an active effect.
    for (const ActiveEffect& active : effects.activeEffects)
        scan(active.ability.effects);
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const ActiveAmplifier& timed : effects.activeAmplifiers)
        scan(skills.getAmplifier(timed.name).effects);
    return reduction;
}

} // namespace

// Builds the protection of every location in a fixed order: worn pieces, the body's own armour and
// half an attribute, then the passives that scale this sum, then effects, amplifiers and stacks.
// Moving a flat bonus ahead of a scaling step would change the result, because the share would
// then apply to it too.
ArmorByLocation BaseAttack::armorByHitLocation(Manager& manager, int defender, int damageType, int endurance,
                                               int willpower, int attacker, int weaponType)
{
    ArmorByLocation armor{};
    // These two types meet no armour at all, so neither attributes nor resistances are added for
    // them.
    if (damageType == Combat::kNoDamageType || damageType == Combat::kTrueDamage)
        return armor;
    const auto* equipment = Combat::componentOrNull<Equipment>(manager, defender);
    const auto* own = Combat::componentOrNull<Armor>(manager, defender);
    // Physical damage (type 0) is resisted with endurance and every other type with willpower.
    // Integer division drops the odd point, so 17 gives 8, and the same half goes to each
    // location, the last included.
    const int attributeHalf = (damageType == 0 ? endurance : willpower) / 2;
    for (std::size_t location = 0; location < armor.size(); ++location) {
        int& value = armor[location];
        if (equipment) {
            for (int slot : coveringSlots()[location]) {
                const int item = static_cast<int>(equipment->slots[static_cast<std::size_t>(slot)]);
                if (const auto* worn = Combat::componentOrNull<Armor>(manager, item))
                    value += armorAgainst(*worn, damageType);
            }
        }
        if (own)
            value += armorAgainst(*own, damageType);
        value += attributeHalf;
    }
    // The defender's own passives scale first and the attacker's passives then scale that result,
    // so the two compound. Flat amounts from effects come later and are not scaled by either.
    applyResistancePassives(manager, defender, PassivePropertyKind::SelfResistance, armor, damageType,
                            weaponType);
    applyResistancePassives(manager, attacker, PassivePropertyKind::TargetResistance, armor, damageType,
                            weaponType);
    const Effects& effects = Combat::effectsOf(manager, defender);
    addEffectResistances(effects, armor, damageType);
    const SkillDatabase& skills = SkillDatabase::instance();
    // An amplifier counts once, whereas a stacked effect below passes its number of stacks as the
    // count.
    for (const ActiveAmplifier& timed : effects.activeAmplifiers) {
        const AbilityAmplifier& amplifier = skills.getAmplifier(timed.name);
        addRecordResistances(amplifier.effects, amplifier.secondaryValues, timed.name, 1, armor, damageType);
    }
    const AbilityDatabase& abilities = AbilityDatabase::instance();
    for (const auto& [id, count] : effects.stacks) {
        const AbilityStacker stacker = abilities.getEffect(id);
        addRecordResistances(stacker.effects, stacker.secondaryValues, id, count, armor, damageType);
    }
    return armor;
}

void BaseAttack::applyResistancePassives(Manager& manager, int entity, PassivePropertyKind kind,
                                         ArmorByLocation& armor, int damageType, int weaponType)
{
    // Entity 0 means there is nobody to read passives from. weakestDamageType relies on this when
    // it passes 0 as the attacker.
    if (entity == 0)
        return;
    for (const Passive& passive :
         SkillDatabase::instance().collectPassivesWithEffect(manager, entity, kind, weaponType)) {
        for (const PassiveProperty& property : passive.properties) {
            // The property's value names the damage type it applies to, and its secondary value
            // holds the share.
            if (property.kind != kind || property.value.asInt() != damageType)
                continue;
            const float share = property.secondaryValue.asFloat();
            // The change is cut toward zero, unlike the rounding up in raiseAllByShare: a value of
            // 7 with a share of 0.25 gains 1. A negative share lowers armour, so 10 with -0.25
            // becomes 8. Several matching properties compound.
            for (int& value : armor)
                value += static_cast<int>(static_cast<float>(value) * share);
        }
    }
}

int BaseAttack::damageAfterArmor(Manager& manager, int defender, int location,
                                 const std::vector<int>& damageTypes, int low, int high, int attacker,
                                 int weaponType)
{
    // The location is used below as an unchecked array index, so a bad one has to stop here,
    // before the roll.
    if (location < 0 || location >= Combat::kHitLocationCount)
        throw std::out_of_range("invalid map<K, T> key");
    // Data with a minimum above its maximum still rolls between the two.
    const int roll = Kelvane::randomInt(std::min(low, high), std::max(low, high));
    const int endurance = getEndurance(manager, defender);
    const int willpower = getWillpower(manager, defender);
    const bool isActor = manager.has<Actor>(defender);
    // Only the least protection among the blow's types counts, and never more than 1000. With an
    // empty type list the bound stays at 1000, which leaves no damage from any roll up to that
    // size.
    int weakest = 1000;
    for (int type : damageTypes) {
        // Things that are not actors meet true damage with their physical armour, while an actor
        // gets zero armour against it. The loop variable is a copy, so the list searched for the
        // reduction passive below keeps the original types.
        if (type == Combat::kTrueDamage && !isActor)
            type = 0;
        const ArmorByLocation armor =
            armorByHitLocation(manager, defender, type, endurance, willpower, attacker, weaponType);
        weakest = std::min(weakest, armor[static_cast<std::size_t>(location)]);
    }
    int damage = roll - weakest;
    // The empty check also protects the division by the number of types. Each matching property
    // takes its share divided by that number from the damage still left: with two types, a share
    // of 0.5 and 20 damage, one match leaves 15 and a second leaves 12.
    if (manager.has<Skills>(defender) && !damageTypes.empty()) {
        const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
            manager, defender, PassivePropertyKind::DamageTypeReduction, Combat::kNoWeapon);
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind != PassivePropertyKind::DamageTypeReduction ||
                std::find(damageTypes.begin(), damageTypes.end(), property.value.asInt()) ==
                    damageTypes.end())
                continue;
            const float share = property.secondaryValue.asFloat() / static_cast<float>(damageTypes.size());
            damage -= static_cast<int>(share * static_cast<float>(damage));
        }
    }
    // Armour above the roll makes the difference negative. It ends as 0 here, and the minimum of 1
    // is applied later by damageAfterDefences.
    return std::max(0, damage);
}

int BaseAttack::damageAfterDefences(Manager& manager, int attacker, int defender,
                                    const std::vector<DamageEntry>& entries, const Effects& defenderEffects,
                                    int location, const Weapon& weapon)
{
    std::vector<int> types;
    int low = 0;
    int high = 0;
    // The entries are merged into one range that is rolled once, so 2 to 4 and 3 to 6 become a
    // single roll from 5 to 10. The types are kept as a list, and the weakest protection among
    // them then applies to the whole roll.
    for (const DamageEntry& entry : entries) {
        types.push_back(entry.damageType);
        low += entry.minimum;
        high += entry.maximum;
    }
    const int damage = damageAfterArmor(manager, defender, location, types, std::max(0, low),
                                        std::max(0, high), attacker, weapon.weaponType);
    // A percent reduction is taken from the damage left after armour, not from the roll. The floor
    // is 1, so even a fully absorbed blow costs one point.
    return std::max(1, damage + lastReduction(defenderEffects, damage));
}

int BaseAttack::weakestDamageType(Manager& manager, int entity, int endurance, int willpower)
{
    // The order settles ties: the comparison below is strict, so of two equally weak types the
    // earlier one here is returned.
    static constexpr std::array<int, 8> order{0, 6, 4, 3, 1, 2, 7, 5};
    int weakest = Combat::kNoDamageType;
    int bound = 1000;
    for (int type : order) {
        const ArmorByLocation armor =
            armorByHitLocation(manager, entity, type, endurance, willpower, 0, Combat::kNoWeapon);
        int sum = 0;
        for (int value : armor)
            sum += value;
        // Integer division hides small differences, so types whose averages differ by less than a
        // point can tie. An average of 1000 or more never beats the starting bound, and if all
        // types reach it the result is kNoDamageType.
        const int average = sum / Combat::kHitLocationCount;
        if (average < bound) {
            bound = average;
            weakest = type;
        }
    }
    return weakest;
}

int BaseAttack::totalThorns(Manager& manager, int entity)
{
    int thorns = 0;
    if (const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity)) {
        // The loop stops at kWornSlotCount, so armour kept in later slots does not throw damage
        // back.
        for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
            if (const auto* armor =
                    Combat::componentOrNull<Armor>(manager, static_cast<int>(equipment->slots[slot])))
                thorns += armor->thorns;
        }
    }
    if (const auto* armor = Combat::componentOrNull<Armor>(manager, entity))
        thorns += armor->thorns;
    if (const auto* effects = Combat::componentOrNull<Effects>(manager, entity))
        thorns += Combat::sumEffectInt(*effects, EffectKind::Thorns);
    thorns += Combat::firstPassiveInt(manager, entity, PassivePropertyKind::Thorns, Combat::kNoWeapon);
    const auto* health = Combat::componentOrNull<Health>(manager, entity);
    // The fraction below divides by the maximum, so an entity without health, or with a maximum of
    // 0, skips this bonus.
    if (health && health->maximum > 0.0f) {
        const Passive passive = SkillDatabase::instance().findPassiveWithEffect(
            manager, entity, PassivePropertyKind::ThornsForMissingHealth, Combat::kNoWeapon);
        // The missing health is a fraction, and the passive's value is the fraction that earns one
        // point. With 40 of 100 health, 0.6 is missing, and a value of 0.25 gives 2.4, which is
        // cut to 2.
        const float missing = (health->maximum - health->current) / health->maximum;
        for (const PassiveProperty& property : passive.properties) {
            // A value of 0 would divide by zero: it adds nothing.
            if (property.kind == PassivePropertyKind::ThornsForMissingHealth &&
                property.value.asFloat() != 0.0f)
                thorns += static_cast<int>(missing / property.value.asFloat());
        }
    }
    return thorns;
}
