// How much damage a weapon or an ability deals, and what effects, passives and cooling-down abilities
// add to it.

#include <cmath>

#include "components/AbilityUser.h"
#include "components/Durability.h"
#include "components/Name.h"
#include "core/WorldClock.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"

namespace {

int sumLows(const std::vector<DamageEntry>& entries)
{
    int sum = 0;
    for (const DamageEntry& entry : entries)
        sum += entry.minimum;
    return sum;
}

int sumHighs(const std::vector<DamageEntry>& entries)
{
    int sum = 0;
    for (const DamageEntry& entry : entries)
        sum += entry.maximum;
    return sum;
}

// Skill percent, then the effects' percent, on both ends.
void applyPercents(int& low, int& high, int skillPercent, float percent)
{
    // skillPercent is in whole percent while percent is a fraction, and the second step works on
    // the already raised value. With low 10, skillPercent 25 and percent 0.5, floor(2.5) gives 12,
    // then 6 more gives 18.
    low += static_cast<int>(std::floor(static_cast<float>(low) * static_cast<float>(skillPercent) / 100.0f));
    high +=
        static_cast<int>(std::floor(static_cast<float>(high) * static_cast<float>(skillPercent) / 100.0f));
    // The cast cuts toward zero where the skill step rounds down, so the two differ for negative
    // amounts: -2.5 becomes -2 here and -3 above.
    low += static_cast<int>(static_cast<float>(low) * percent);
    high += static_cast<int>(static_cast<float>(high) * percent);
}

int wearPenalty(Manager& manager, int weaponEntity)
{
    const auto* durability = Combat::componentOrNull<Durability>(manager, weaponEntity);
    return durability ? durability->wearDamage() : 0;
}

// Picks the attribute whose half goes into weaponDamageRange. A type not listed here, bare hands
// included, falls to strength.
bool usesDexterity(int weaponType)
{
    return weaponType == Combat::kDagger || weaponType == Combat::kSpear || weaponType == Combat::kBow ||
           weaponType == Combat::kCrossbow;
}

// The factor is an addition to the value, not a replacement: 0.5 turns {20, 11} into {30, 16},
// since the added 5.5 is cut to 5.
void multiplyBoth(std::pair<int, int>& range, float factor)
{
    range.first += static_cast<int>(static_cast<float>(range.first) * factor);
    range.second += static_cast<int>(static_cast<float>(range.second) * factor);
}

// Adds up what one ability gives while it cools down, from its own effects and from the amplifiers
// attached to it. The caller decides whether the ability is cooling down.
int cooldownDamage(const Ability& ability)
{
    int sum = 0;
    for (const AbilityEffect& effect : ability.effects) {
        if (effect.kind == EffectKind::DmgOnCooldown)
            sum += effect.value.asInt();
    }
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const std::string& id : ability.amplifiers) {
        for (const AbilityEffect& effect : skills.getAmplifier(id).effects) {
            if (effect.kind == EffectKind::DmgOnCooldown)
                sum += effect.value.asInt();
        }
    }
    return sum;
}

} // namespace

// Appends flat bonuses to entries and adds percentages to percent, so both are in-out: the caller
// passes its starting damage and a percent it has set, usually 0. Flat bonuses get equal ends and
// therefore shift a range without widening it.
void BaseAttack::collectEffectDamage(const Effects& effects, std::vector<DamageEntry>& entries,
                                     float& percent)
{
    if (effects.activeEffects.empty())
        return;
    for (const ActiveEffect& active : effects.activeEffects) {
        // Amount and type start afresh for each active effect, so a bonus in one cannot pair with
        // a type from another.
        int amount = 0;
        int type = Combat::kNoDamageType;
        for (const AbilityEffect& effect : active.ability.effects) {
            if (effect.kind == EffectKind::DamageBonus) {
                amount = effect.value.asInt();
                // Bonus and type may come in either order, and the entry is pushed when the second
                // of them is met. A bonus of 5 before or after its type gives the same {5, 5,
                // type}.
                if (type != Combat::kNoDamageType)
                    entries.push_back({amount, amount, type});
            } else if (effect.kind == EffectKind::DamageType) {
                type = effect.value.asInt();
                if (amount != 0)
                    entries.push_back({amount, amount, type});
            } else if (effect.kind == EffectKind::DamageBonusPercent) {
                percent += effect.value.asFloat();
            }
        }
    }
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const ActiveAmplifier& timed : effects.activeAmplifiers) {
        const AbilityAmplifier& amplifier = skills.getAmplifier(timed.name);
        for (const AbilityEffect& effect : amplifier.effects) {
            int type = 0;
            // An amplifier keeps the damage type in its secondary values instead of in a
            // neighbouring effect. When it is absent, kindParameter answers false and the else
            // branch cannot match this kind either, so the bonus is dropped.
            if (effect.kind == EffectKind::DamageBonus &&
                Combat::kindParameter(amplifier.secondaryValues, EffectKind::DamageBonus, timed.name, type))
                entries.push_back({effect.value.asInt(), effect.value.asInt(), type});
            else if (effect.kind == EffectKind::DamageBonusPercent)
                percent += effect.value.asFloat();
        }
    }
}

int BaseAttack::weaponSkillPercent(Manager& manager, int entity, const Weapon& weapon)
{
    if (weapon.weaponType == Combat::kNoWeapon)
        return 0;
    // Anything but exactly two hands counts as one-handed.
    const PassivePropertyKind kind = weapon.hands == 2 ? PassivePropertyKind::BonusTwoHandedDamagePercent
                                                       : PassivePropertyKind::BonusOneHandedDamagePercent;
    for (const PassiveProperty& property :
         SkillDatabase::instance()
             .findPassiveWithEffect(manager, entity, kind, weapon.weaponType)
             .properties) {
        // The first property of the kind decides; further ones in the same passive are not added,
        // unlike in firstPassiveInt.
        if (property.kind == kind)
            return property.value.asInt();
    }
    return 0;
}

// Builds the range in a fixed order: weapon and effect entries, wear, half the attribute, then the
// percentages, which therefore raise the attribute part too. Weapon damage 4 to 8 with strength 11
// and a skill of 25 percent gives 9 to 13, then 11 to 16, returned as {16, 11}.
std::pair<int, int> BaseAttack::weaponDamageRange(Manager& manager, int entity, const Weapon& weapon,
                                                  int weaponEntity, const Effects& effects, int strength,
                                                  int dexterity)
{
    // Worked on as a copy, because effects and wear are added to the entries and must not stay on
    // the weapon.
    std::vector<DamageEntry> entries = weapon.damage;
    float percent = 0.0f;
    collectEffectDamage(effects, entries, percent);
    // back() needs at least one entry. Only the totals leave this method, so which entry takes the
    // wear makes no difference to the result.
    if (weaponEntity != 0 && !entries.empty()) {
        const int wear = wearPenalty(manager, weaponEntity);
        entries.back().minimum += wear;
        entries.back().maximum += wear;
    }
    int low = sumLows(entries);
    int high = sumHighs(entries);
    const int half = (usesDexterity(weapon.weaponType) ? dexterity : strength) / 2;
    low += half;
    high += half;
    applyPercents(low, high, weaponSkillPercent(manager, entity, weapon), percent);
    // The upper end comes first; callers must not read the pair as low to high.
    return {high, low};
}

// Like weaponDamageRange, but the caller's base stands in for the attribute half and no wear is
// applied. The weapon matters only for its skill percent, as its own damage entries are not read.
// The result is again {high, low}.
std::pair<int, int> BaseAttack::abilityDamageRange(Manager& manager, int entity, const Weapon& weapon,
                                                   const std::vector<DamageEntry>& entries,
                                                   const Effects& effects, int base)
{
    std::vector<DamageEntry> all = entries;
    float percent = 0.0f;
    collectEffectDamage(effects, all, percent);
    int low = base + sumLows(all);
    int high = base + sumHighs(all);
    applyPercents(low, high, weaponSkillPercent(manager, entity, weapon), percent);
    return {high, low};
}

// Raises a finished range in place. Multipliers compound, each working on the result of the one
// before: two of 0.5 take 100 to 150 and then to 225. Entity 0 or one without a Name leaves the
// range unchanged.
void BaseAttack::applyDamageBonuses(Manager& manager, int entity, std::pair<int, int>& range)
{
    if (entity == 0 || !manager.has<Name>(entity))
        return;
    const Effects& effects = manager.getOrAddEffects(entity);
    const SkillDatabase& skills = SkillDatabase::instance();
    for (const ActiveEffect& active : effects.activeEffects) {
        for (const AbilityEffect& effect : active.ability.effects) {
            if (effect.kind == EffectKind::AbilityDamageMultiplier)
                multiplyBoth(range, effect.value.asFloat());
        }
        // These are the amplifiers attached to the active ability itself, not the timed ones in
        // activeAmplifiers.
        for (const std::string& id : active.ability.amplifiers) {
            for (const AbilityEffect& effect : skills.getAmplifier(id).effects) {
                if (effect.kind == EffectKind::AbilityDamageMultiplier)
                    multiplyBoth(range, effect.value.asFloat());
            }
        }
    }
    const AbilityDatabase& abilities = AbilityDatabase::instance();
    for (const auto& [id, count] : effects.stacks) {
        for (const AbilityEffect& effect : abilities.getEffect(id).effects) {
            if (effect.kind != EffectKind::AbilityDamageMultiplier)
                continue;
            // Stacks of one effect are added together before multiplying, so they do not compound
            // among themselves: three stacks of 0.25 take 100 to 175.
            const float factor = static_cast<float>(count) * effect.value.asFloat();
            range.first += static_cast<int>(factor * static_cast<float>(range.first));
            range.second += static_cast<int>(factor * static_cast<float>(range.second));
        }
    }
}

// Raises the entries in place for each running effect on the defender that a passive of the
// attacker names. Matches compound: with a share of 0.5 and two matching effects, 10 to 20 becomes
// 15 to 30, then 22 to 45.
void BaseAttack::applyDamageToEffectPassives(Manager& manager, int attacker,
                                             std::vector<DamageEntry>& entries,
                                             const Effects& defenderEffects, int weaponType)
{
    const float now = WorldClock::instance().minute;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, attacker, PassivePropertyKind::DamageToEffect, weaponType)) {
        for (const PassiveProperty& property : passive.properties) {
            if (property.kind != PassivePropertyKind::DamageToEffect)
                continue;
            // The property's value is an effect kind stored as a number, and its secondary value
            // is the fraction to add.
            const auto wanted = static_cast<EffectKind>(property.value.asInt());
            const float share = property.secondaryValue.asFloat();
            for (const ActiveEffect& active : defenderEffects.activeEffects) {
                // An ended effect can still be in the list, so the end time is checked here; one
                // ending at this very minute no longer counts.
                if (active.endTime <= now)
                    continue;
                for (const AbilityEffect& effect : active.ability.effects) {
                    if (effect.kind != wanted)
                        continue;
                    for (DamageEntry& entry : entries) {
                        entry.minimum += static_cast<int>(static_cast<float>(entry.minimum) * share);
                        entry.maximum += static_cast<int>(static_cast<float>(entry.maximum) * share);
                    }
                }
            }
        }
    }
}

void BaseAttack::addCooldownDamage(Manager& manager, int attacker, std::vector<DamageEntry>& entries)
{
    const auto* user = Combat::componentOrNull<AbilityUser>(manager, attacker);
    if (!user)
        return;
    const float now = WorldClock::instance().minute;
    // Slots of both bars lie in one array, the second bar starting at kSlotsPerBar. Only abilities
    // on the bar in use can contribute.
    const std::size_t first = user->activeBar == 1 ? kSlotsPerBar : 0;
    int sum = 0;
    for (std::size_t slot = first; slot < first + 11; ++slot) {
        const int index = user->slots[slot];
        // A slot holds an index into abilities, where 0 or less means no ability. The upper check
        // keeps a stale index from reading past the list.
        if (index <= 0 || index >= static_cast<int>(user->abilities.size()))
            continue;
        const Ability& ability = user->abilities[static_cast<std::size_t>(index)];
        // An ability never used has no record, and is not cooling down.
        const auto used = user->lastUse.find(ability.id);
        // The last minute still counts: used at 100 with a cooldown of 5, the ability contributes
        // up to and including 105.
        if (used == user->lastUse.end() || now > used->second + ability.cooldown)
            continue;
        sum += cooldownDamage(ability);
    }
    // With no entry to carry the sum, one of type 0 is made, even when the sum is 0. After this
    // call entries is not empty, provided the attacker has an AbilityUser.
    if (entries.empty())
        entries.push_back({sum, sum, 0});
    else {
        entries.front().minimum += sum;
        entries.front().maximum += sum;
    }
}

int BaseAttack::missingHealthBonus(Manager&, int)
{
    // No passive kind the data files can name carries this bonus, so nothing gives one.
    return 0;
}
