// Harm that lasts or unsettles: bleeding, burning, poison and frostbite ticking over time, fear, and
// armour broken by a blow.

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Controlled.h"
#include "components/Durability.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Party.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/combat/BaseAttack.h"
#include "systems/items/ItemHelper.h"

namespace {

// Each key is both the place of its kind in a target's damageOverTime map, so a creature carries
// at most one entry per kind, and the damage type stored in that entry. The numbers must match
// those damageOverTimeKeyOf answers with.
constexpr int kBleedKey = 0;
constexpr int kBurnKey = 1;
constexpr int kFrostbiteKey = 2;
constexpr int kPoisonKey = 5;
// A bleed laid on directly runs for the first length, one drawn from a blow's damage for the
// second. The other kinds have no constant because their own value serves as the length.
constexpr float kBleedLength = 5.0f;
constexpr float kBleedFromDamageLength = 10.0f;
constexpr int kAnyWeapon = 9;

struct DamageOverTimeKind
{
    EffectKind type;
    int key;
    const char* animation;
    // Burning reaches anything with health; the others only what acts.
    bool healthTargets;
    bool logSuccess;
};

constexpr DamageOverTimeKind kBleedKind{EffectKind::Bleed, kBleedKey, "120", false, true};
constexpr DamageOverTimeKind kBurnKind{EffectKind::Burn, kBurnKey, "37", true, false};
constexpr DamageOverTimeKind kPoisonKind{EffectKind::PoisonEffect, kPoisonKey, "34", false, true};
constexpr DamageOverTimeKind kFrostbiteKind{EffectKind::Frostbite, kFrostbiteKey, "163", false, true};

// The clock starts when the cast ends: at time 100, a cast time of 2 and a length of 5 give a
// lastTick of 102 and an endTime of 107.
DamageOverTime makeDamageOverTime(const char* animation, int key, int amount, int caster, float castTime, float length)
{
    const float now = abilityNow();
    DamageOverTime entry;
    entry.minAmount = amount;
    entry.maxAmount = amount;
    entry.animation = animation;
    entry.damageType = key;
    entry.tick = 1.0f;
    entry.endTime = now + castTime + length;
    entry.lastTick = now + castTime;
    entry.factor = 1.0f;
    entry.source = static_cast<std::uint32_t>(caster);
    return entry;
}

// A lasting effect rolls no hit location, so the torso entry stands for the whole body.
int torsoArmor(Manager& manager, int target, int caster, int damageType)
{
    return BaseAttack::armorByHitLocation(manager, target, damageType, 0, getWillpower(manager, target), caster,
                                          kAnyWeapon)[kTorsoLocation];
}

// Magic power 4, value 3, bonus 2 and torso armour 5 give 4 * 3 + 2 - 5 = 9. The last branch takes
// whatever is neither burn nor poison, so a new kind needs a branch of its own; bleed is worked
// out by the caller.
int magicDamageOverTime(Manager& manager, int caster, int target, const DamageOverTimeKind& kind, float x)
{
    int bonus = 0;
    if (kind.type == EffectKind::Burn)
        bonus = getBurnTotal(manager, caster);
    else if (kind.type == EffectKind::PoisonEffect)
        bonus = getPoisonTotal(manager, caster);
    else
        bonus = getFrostbiteTotal(manager, caster);
    return getMagicPower(manager, caster) * static_cast<int>(x) + bonus - torsoArmor(manager, target, caster, kind.key);
}

// Shared by all four kinds. The answer is true even when the filters leave no target, so a caller
// cannot read it as a hit.
bool applyDamageOverTime(Manager& manager, int caster, const Ability& ability, int target,
                         const std::vector<Kelvane::GridPosition>& targetPositions, float castTime,
                         const DamageOverTimeKind& kind)
{
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    // When an ability collects several modifiers of the kind, the last one counts.
    const AbilityEffect* value = lastModifierOf(modifiers, kind.type);
    const bool bleed = kind.type == EffectKind::Bleed;
    // The values are whole numbers; only the defaults differ.
    const float x = static_cast<float>(value ? value->value.asInt() : (bleed ? 0 : 1));
    const bool ignoreParty = hasAbilityModifier(ability, EffectKind::IgnoreParty);
    const std::set<int> targets = kind.healthTargets
                                      ? collectHealthTargets(manager, caster, target, targetPositions, ability)
                                      : collectActorTargets(manager, caster, target, targetPositions, ability);
    const int player = abilityPlayerEntity();
    for (const int entity : targets) {
        if (!manager.has<Health>(entity))
            continue;
        // An area around the caster does not harm its own caster; with other target modes a
        // collected caster is affected like anyone else.
        if (entity == caster && ability.target == static_cast<int>(AbilityTarget::AoeSelf))
            continue;
        // The player is also tested by entity number, so being spared does not depend on a Party
        // component.
        if (ignoreParty && (manager.has<Party>(entity) || entity == player))
            continue;
        if (isImmuneToEffect(manager, entity, kAnyWeapon, static_cast<int>(kind.type))) {
            logEffectOutcome(kind.type, false, coloredName(manager, entity));
            continue;
        }
        // Armour plays no part in bleeding; half the target's endurance, as a whole number, takes
        // its place. Value 3, bonus 1, strength 8 and endurance 7 give 3 + 1 + 8 - 3 = 9.
        const int amount = bleed ? static_cast<int>(x) + getBleedTotal(manager, caster) + getStrength(manager, caster) -
                                       getEndurance(manager, entity) / 2
                                 : magicDamageOverTime(manager, caster, entity, kind, x);
        // For the magical kinds the value counts twice: a 3 multiplies the magic power by 3 and
        // also sets a length of 3.
        const float length = bleed ? kBleedLength : x;
        // A running entry of the same kind is left as it is.
        manager.getOrAddEffects(entity).damageOverTime.try_emplace(
            kind.key, makeDamageOverTime(kind.animation, kind.key, amount, caster, castTime, length));
        if (kind.logSuccess)
            logEffectOutcome(kind.type, true, coloredName(manager, entity));
    }
    return true;
}

// The armour piece a blow at the location meets: the first slot, else the second.
int armorPieceAt(const Equipment& equipment, int location)
{
    // A slot holding 0 is empty; when both are, the result is 0, which the caller reads as no
    // armour at that location.
    const auto pick = [&equipment](std::size_t first, std::size_t second) {
        return static_cast<int>(equipment.slots[first] != 0 ? equipment.slots[first] : equipment.slots[second]);
    };
    switch (location) {
    case 0: return pick(0, 1);
    case 1: return pick(5, 6);
    case 2:
    case 3: return static_cast<int>(equipment.slots[9]);
    default: return pick(13, 14);
    }
}

} // namespace

namespace AbilityProcessor {

bool applyBleed(Manager& manager, int caster, const Ability& ability, int target,
                const std::vector<Kelvane::GridPosition>& targetPositions, float castTime)
{
    return applyDamageOverTime(manager, caster, ability, target, targetPositions, castTime, kBleedKind);
}

bool applyBurn(Manager& manager, int caster, const Ability& ability, int target,
               const std::vector<Kelvane::GridPosition>& targetPositions, float castTime)
{
    return applyDamageOverTime(manager, caster, ability, target, targetPositions, castTime, kBurnKind);
}

bool applyPoison(Manager& manager, int caster, const Ability& ability, int target,
                 const std::vector<Kelvane::GridPosition>& targetPositions, float castTime)
{
    return applyDamageOverTime(manager, caster, ability, target, targetPositions, castTime, kPoisonKind);
}

bool applyFrostbite(Manager& manager, int caster, const Ability& ability, int target,
                    const std::vector<Kelvane::GridPosition>& targetPositions, float castTime)
{
    return applyDamageOverTime(manager, caster, ability, target, targetPositions, castTime, kFrostbiteKind);
}

// Repeated blows build this bleeding up, unlike applyBleed, which leaves a running entry alone.
// Only damage type 0 and true damage draw blood.
bool addBleedFromDamage(Manager& manager, int caster, int target, const Ability& ability, int damage, int damageType,
                        float castTime)
{
    if (damageType != 0 && damageType != Combat::kTrueDamage)
        return false;
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const AbilityEffect* perDamage = firstModifierOf(modifiers, EffectKind::BleedPerDamage);
    // The share is cut to a whole number: damage 7 at 0.3 per point gives 2, damage 3 gives 0.
    const int n = static_cast<int>(static_cast<float>(damage) * (perDamage ? perDamage->value.asFloat() : 0.0f));
    // Tested before the bonus is added, so a caster's bleed bonus cannot start a bleeding by
    // itself.
    if (n == 0 || !manager.has<Health>(target))
        return false;
    const int amount = n + getBleedTotal(manager, caster);
    auto& entries = manager.getOrAddEffects(target).damageOverTime;
    const auto running = entries.find(kBleedKey);
    if (running == entries.end()) {
        entries.emplace(kBleedKey, makeDamageOverTime(kBleedKind.animation, kBleedKey, amount, caster, castTime,
                                                      kBleedFromDamageLength));
        return true;
    }
    // The new amount joins the old one and the end is counted afresh from now, while lastTick
    // stays, so the current tick is not restarted. With 4 running, a share of 2 and a bonus of 1
    // make it 7, credited wholly to the latest caster.
    running->second.minAmount += amount;
    running->second.maxAmount += amount;
    running->second.source = static_cast<std::uint32_t>(caster);
    running->second.endTime = abilityNow() + kBleedFromDamageLength;
    return true;
}

bool applyFear(Manager& manager, int caster, const Ability& ability, int target,
               const std::vector<Kelvane::GridPosition>& targetPositions, float castTime, const std::string& text)
{
    const std::string label = casterLabel(manager, caster, text);
    // Without a caster the ability's use count stands for the will behind it.
    const int will = caster != 0 ? getWillpower(manager, caster) : 6 * ability.count + 4;
    const int player = abilityPlayerEntity();
    const bool sparesParty = caster != 0 && (caster == player || manager.has<Party>(caster));
    for (const int entity : collectActorTargets(manager, caster, target, targetPositions, ability)) {
        if (entity == 0 || entity == caster)
            continue;
        // The check for a caster matters: in a use without one, a creature whose controller is 0
        // would otherwise pass as the caster's own and be spared.
        if (manager.has<Controlled>(entity) && manager.getComponent<Controlled>(entity).controller == caster &&
            caster != 0)
            continue;
        if (sparesParty && (entity == player || manager.has<Party>(entity)))
            continue;
        const int r1 = Kelvane::randomInt(1, 10);
        const int r2 = Kelvane::randomInt(1, 10);
        // Equal wills and equal dice give 80 percent, and each point of difference shifts it by 3.
        // Will 10 against 14, with r2 at 6 and r1 at 3, gives (10 + 6 - 14 - 3) * 3 + 80 = 77.
        const int chance = std::clamp((will + r2 - getWillpower(manager, entity) - r1) * 3 + 80, 0, 100);
        const int roll = Kelvane::randomInt(1, 100);
        const bool success = roll <= chance && !isImmuneToEffect(manager, entity, kAnyWeapon, static_cast<int>(EffectKind::Fear));
        if (success) {
            // A frightened creature loses whatever it had planned.
            if (manager.has<Actor>(entity))
                manager.getComponent<Actor>(entity).actionQueue.clear();
            addEffect(manager, caster, ability, entity, castTime, 0.0f, false, 0);
        }
        logEffectOutcome(EffectKind::Fear, success, chance, label, coloredName(manager, entity));
    }
    return true;
}

// Each target is harmed in one of two ways: a piece with durability at the rolled location wears
// down, otherwise the same value strikes health as true damage.
bool applyBreakArmor(Manager& manager, int caster, const Ability& ability, int target,
                     const std::vector<Kelvane::GridPosition>& targetPositions, const std::string& sourceText)
{
    const std::string label = casterLabel(manager, caster, sourceText);
    const std::vector<AbilityEffect> modifiers = collectAbilityModifiers(ability);
    const AbilityEffect* last = lastModifierOf(modifiers, EffectKind::BreakArmor);
    const int v = last ? last->value.asInt() : 0;
    for (const int entity : collectActorTargets(manager, caster, target, targetPositions, ability)) {
        if (!manager.has<Health>(entity))
            continue;
        const int location = rollHitLocation();
        const int piece = manager.has<Equipment>(entity) ? armorPieceAt(manager.getComponent<Equipment>(entity), location) : 0;
        if (piece != 0 && manager.has<Durability>(piece)) {
            logEffectOutcome(EffectKind::BreakArmor, true, label, ItemHelper::itemDisplayName(manager, piece),
                             coloredName(manager, entity), v);
            Durability& durability = manager.getComponent<Durability>(piece);
            durability.current -= v;
            // The piece is not taken off here; its slot is noted in unequipSlotIndex. That field
            // holds one slot, so for a piece filling several the highest remains.
            if (durability.current <= 0) {
                Equipment& equipment = manager.getComponent<Equipment>(entity);
                for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
                    if (equipment.slots[slot] == static_cast<std::uint32_t>(piece))
                        equipment.unequipSlotIndex = static_cast<int>(slot);
                }
            }
            // The armour took the blow, so health is left alone however far the durability fell.
            continue;
        }
        // A negative value would heal past the maximum.
        const int d = std::max(
            0, BaseAttack::damageAfterArmor(manager, entity, location, {Combat::kTrueDamage}, v, v, 0, kAnyWeapon));
        Health& health = manager.getComponent<Health>(entity);
        health.current -= static_cast<float>(d);
        if (health.current <= 0.0f)
            killEntity(manager, caster, entity, 0);
        logEffectOutcome(EffectKind::BreakArmor, false, label, coloredName(manager, entity), d);
    }
    return true;
}

} // namespace AbilityProcessor
