// How good a fighter is: which slots attack, how long a blow takes, how well it hits and parries, and
// how often and how hard it strikes critically.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "Kelvane/util/Random.h"
#include "components/Armor.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "core/WorldClock.h"
#include "data/character/CharacterDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"

namespace {

// Points of rating that one point of each attribute is worth with a given weapon type.
struct AttributeWeights
{
    float strength = 0.0f;
    float dexterity = 0.0f;
};

// Each listed pair sums to 2, so a fighter with equal strength and dexterity gets the same total
// from each of them before rounding. Keep that sum when adding a type, or it will outrate the
// others at equal attributes.
AttributeWeights weightsOf(int weaponType)
{
    switch (weaponType) {
    case Combat::kAxe:
        return {1.3f, 0.7f};
    case Combat::kSword:
    case 6:
    case Combat::kImprovised:
    case Combat::kNatural:
        return {1.0f, 1.0f};
    case Combat::kMace:
        return {1.5f, 0.5f};
    case Combat::kDagger:
        return {0.5f, 1.5f};
    case Combat::kSpear:
        return {0.8f, 1.2f};
    case Combat::kBow:
    case Combat::kCrossbow:
        return {0.25f, 1.75f};
    case Combat::kThrown:
        return {1.2f, 0.8f};
    // An unlisted type gets nothing from either attribute, which makes any rating built on
    // attributeTerm zero.
    default:
        return {0.0f, 0.0f};
    }
}

// Each share is rounded down on its own before adding. An axe with strength 13 and dexterity 13
// gives 16.9 and 9.1, so 16 + 9 = 25, not 26.
float attributeTerm(int weaponType, int strength, int dexterity)
{
    return std::floor(BaseAttack::weaponStrengthShare(weaponType, strength)) +
           std::floor(BaseAttack::weaponDexterityShare(weaponType, dexterity));
}

// The slot must be a valid index, since nothing is checked here. The callers treat 0 as an empty
// slot.
int itemIn(const Equipment& equipment, int slot)
{
    return static_cast<int>(equipment.slots[static_cast<std::size_t>(slot)]);
}

bool isHandSlot(std::size_t slot)
{
    return slot == 7 || slot == 8 || slot == 16 || slot == 17;
}

float speedBonus(Manager& manager, int entity)
{
    float bonus =
        Combat::firstPassiveFloat(manager, entity, PassivePropertyKind::AttackSpeed, Combat::kNoWeapon);
    if (const auto* effects = Combat::componentOrNull<Effects>(manager, entity))
        bonus += Combat::sumEffectFloat(*effects, EffectKind::AttackSpeed);
    return bonus;
}

// Asked about one hand to learn whether the other may strike: true when this slot holds a
// two-handed weapon that ItemHelper does not let the entity dual wield. An empty slot or a
// one-handed weapon blocks nothing.
bool blocksOtherHand(Manager& manager, const Equipment& equipment, int slot)
{
    const int item = itemIn(equipment, slot);
    const auto* weapon = Combat::componentOrNull<Weapon>(manager, item);
    return weapon && weapon->hands == 2 && !ItemHelper::mayDualWield(manager, equipment, item, slot);
}

} // namespace

std::vector<int> BaseAttack::attackSlots(Manager& manager, int entity)
{
    std::vector<int> slots;
    if (const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity)) {
        for (int slot : Combat::kWeaponSlots) {
            if (manager.has<Weapon>(itemIn(*equipment, slot)))
                slots.push_back(slot);
        }
    }
    // The result is never empty: a fighter without a weapon still gets one blow, from the right
    // hand. Callers must therefore expect a slot that holds no weapon.
    if (slots.empty())
        slots.push_back(ItemHelper::kRightHand);
    return slots;
}

// The result is a duration, so a higher number is slower and the slowest hand sets the pace. Hand
// weapons of 1.2 and 0.8 with a bonus of -0.1 and a penalty of 0.2 give 1.1 - 0.2 = 0.9.
float BaseAttack::attackSpeed(Manager& manager, int entity)
{
    std::map<int, float> speeds;
    float penalty = 0.0f;
    if (const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity)) {
        for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
            const auto* weapon =
                Combat::componentOrNull<Weapon>(manager, static_cast<int>(equipment->slots[slot]));
            if (!weapon)
                continue;
            // A weapon worn outside the hand slots does not compete for the slowest; its speed
            // value is summed and taken off the final time.
            if (!isHandSlot(slot)) {
                penalty += weapon->attackSpeed;
                continue;
            }
            speeds[static_cast<int>(slot)] = weapon->attackSpeed;
            // The hand a two-handed weapon also occupies is entered as 0, so it counts only
            // through the bonus. Slots are walked upwards, so a weapon found later in that hand
            // replaces the 0.
            if (weapon->hands == 2)
                speeds[slot == 8 ? 7 : 8] = 0.0f;
        }
    }
    // A Weapon component on the entity itself overrides what the hands hold: slot 8 in any case,
    // slot 7 unless that weapon is two-handed.
    if (const auto* own = Combat::componentOrNull<Weapon>(manager, entity)) {
        speeds[8] = own->attackSpeed;
        if (own->hands != 2)
            speeds[7] = own->attackSpeed;
    }
    // With no hand entry the time is a flat 1, and neither the bonus nor the penalty is applied.
    if (speeds.empty())
        return 1.0f;
    const float bonus = speedBonus(manager, entity);
    float highest = -std::numeric_limits<float>::max();
    for (const auto& [slot, speed] : speeds)
        highest = std::max(highest, speed + bonus);
    // The floor of 0.2 keeps the time positive however large the penalty, which
    // weaponDamagePerAttackTime relies on when it divides by it.
    return std::max(0.2f, highest - penalty);
}

// Divides by the time of the entity's whole action, not by the speed of this one weapon. Returns
// the low end first.
std::pair<int, int> BaseAttack::weaponDamagePerAttackTime(Manager& manager, int entity, int weaponEntity,
                                                          const Effects& effects, int strength, int dexterity)
{
    const float speed = attackSpeed(manager, entity);
    const auto* held = Combat::componentOrNull<Weapon>(manager, weaponEntity);
    // Id 0 means a bare hand and falls through to the default weapon; a real item without a Weapon
    // component deals nothing.
    if (weaponEntity != 0 && !held)
        return {0, 0};
    const Weapon weapon = held ? *held : Combat::defaultWeapon();
    // The range is unpacked high end first, the reverse of what this function returns. Swapping
    // the names here would turn every displayed range around.
    const auto [high, low] =
        weaponDamageRange(manager, entity, weapon, weaponEntity, effects, strength, dexterity);
    // The list is seeded with a zero entry so that front() has something to read. Its minimum goes
    // onto both ends: low 4, high 9, cooldown 1 and time 2 give 5 / 2 = 2 and 10 / 2 = 5,
    // fractions dropped.
    std::vector<DamageEntry> cooldown{{0, 0, 0}};
    addCooldownDamage(manager, entity, cooldown);
    const int c = cooldown.front().minimum;
    return {static_cast<int>(static_cast<float>(c + low) / speed),
            static_cast<int>(static_cast<float>(c + high) / speed)};
}

// Picks the items that can strike together and sums their ranges, each already rounded down. Needs
// an Equipment component, and adds Effects to the entity if it has none.
std::pair<int, int> BaseAttack::damagePerAttackTimeTotal(Manager& manager, int entity, int strength,
                                                         int dexterity)
{
    const Effects& effects = manager.getOrAddEffects(entity);
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    const int right = itemIn(equipment, ItemHelper::kRightHand);
    const int left = itemIn(equipment, ItemHelper::kLeftHand);
    std::vector<int> counted;
    // An empty right hand counts as a bare-handed blow only when the left is empty too; beside a
    // left-hand item it adds nothing.
    if (!blocksOtherHand(manager, equipment, ItemHelper::kLeftHand) && (right != 0 || left == 0))
        counted.push_back(right);
    if (left != 0 && !blocksOtherHand(manager, equipment, ItemHelper::kRightHand))
        counted.push_back(left);
    for (int slot : {ItemHelper::kFirstExtraWeapon, ItemHelper::kSecondExtraWeapon}) {
        if (itemIn(equipment, slot) != 0)
            counted.push_back(itemIn(equipment, slot));
    }
    std::set<int> seen;
    std::pair<int, int> total{0, 0};
    for (int item : counted) {
        // One item may fill several slots, so its id is counted once.
        if (!seen.insert(item).second)
            continue;
        const auto [low, high] =
            weaponDamagePerAttackTime(manager, entity, item, effects, strength, dexterity);
        total.first += low;
        total.second += high;
    }
    return total;
}

float BaseAttack::weaponStrengthShare(int weaponType, int strength)
{
    return static_cast<float>(strength) * weightsOf(weaponType).strength;
}

float BaseAttack::weaponDexterityShare(int weaponType, int dexterity)
{
    return static_cast<float>(dexterity) * weightsOf(weaponType).dexterity;
}

// Adds up the race's passive, the running effects and the stacked effects. hitRating turns each
// point into a tenth of the attribute term.
int BaseAttack::hitBonus(Manager& manager, int entity)
{
    int bonus = 0;
    if (const auto* humanoid = Combat::componentOrNull<Humanoid>(manager, entity);
        humanoid && !humanoid->race.empty())
        bonus += CharacterDatabase::instance()
                     .getRaceById(humanoid->race)
                     .findPassiveProperty(PassivePropertyKind::HitBonus)
                     .value.asInt();
    if (const auto* effects = Combat::componentOrNull<Effects>(manager, entity)) {
        for (const ActiveEffect& active : effects->activeEffects) {
            for (const AbilityEffect& effect : active.ability.effects) {
                if (effect.kind == EffectKind::HitChance)
                    bonus += effect.value.asInt();
            }
        }
        const AbilityDatabase& abilities = AbilityDatabase::instance();
        // Stacks hold only an id and a count, so the effect is looked up and multiplied: three
        // stacks of a +2 effect add 6.
        for (const auto& [id, count] : effects->stacks) {
            for (const AbilityEffect& effect : abilities.getEffect(id).effects) {
                if (effect.kind == EffectKind::HitChance)
                    bonus += effect.value.asInt() * count;
            }
        }
    }
    return bonus;
}

// Returns the lowest and the highest rating among the slots that can strike. Without Equipment
// both are simply strength plus dexterity.
std::pair<float, float> BaseAttack::hitRating(Manager& manager, int entity, int strength, int dexterity)
{
    const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity);
    const auto bare = static_cast<float>(strength + dexterity);
    if (!equipment)
        return {bare, bare};
    const int bonus = hitBonus(manager, entity);
    std::map<int, float> ratings;
    for (int slot : Combat::kWeaponSlots) {
        const int item = itemIn(*equipment, slot);
        const auto* held = Combat::componentOrNull<Weapon>(manager, item);
        // Armor that is not also a weapon, such as a shield, gets no hit rating, whereas an empty
        // slot is rated with the default weapon.
        if (!held && manager.has<Armor>(item))
            continue;
        const Weapon weapon = held ? *held : Combat::defaultWeapon();
        // A total bonus of 3 multiplies the attribute term by 1.3, so a sword with strength 12 and
        // dexterity 8 rates 20 * 1.3 = 26.
        float rating = weapon.weaponType == Combat::kNoWeapon
                           ? 0.0f
                           : (static_cast<float>(bonus + weapon.hitBonus) * 0.1f + 1.0f) *
                                 attributeTerm(weapon.weaponType, strength, dexterity);
        // Each hand gains a fifth of the other's rating: right 30 and left 20 become 34 and 26.
        // The old right-hand value is saved first so the left does not profit from its own share.
        // This needs the right hand to be rated before the left.
        if (slot == ItemHelper::kLeftHand && item != 0 && ratings.contains(ItemHelper::kRightHand)) {
            const float mainHand = ratings[ItemHelper::kRightHand];
            ratings[ItemHelper::kRightHand] += rating / 5.0f;
            rating += mainHand / 5.0f;
        }
        if (weapon.hands == 2 && weapon.weaponType != Combat::kBow && weapon.weaponType != Combat::kCrossbow)
            rating += static_cast<float>(strength);
        // Zero ratings are left out, otherwise they would pull the low end of the range down to 0.
        if (rating != 0.0f)
            ratings[slot] = rating;
    }
    // With no weapon in either hand the right hand gets the plain attribute sum, replacing
    // whatever the loop stored for it.
    if (!manager.has<Weapon>(itemIn(*equipment, ItemHelper::kLeftHand)) &&
        !manager.has<Weapon>(itemIn(*equipment, ItemHelper::kRightHand)))
        ratings[ItemHelper::kRightHand] = bare;
    std::pair<float, float> range{1000.0f, 0.0f};
    for (const auto& [slot, rating] : ratings) {
        range.first = std::min(range.first, rating);
        range.second = std::max(range.second, rating);
    }
    return range;
}

// The best single slot counts; slots are not added together. Empty slots are skipped, so a fighter
// with nothing in the weapon slots has a parry rating of 0.
float BaseAttack::parryRating(Manager& manager, int entity, int strength, int dexterity)
{
    const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity);
    if (!equipment)
        return 0.0f;
    const int effectBonus =
        manager.effectParryChance(entity, WorldClock::instance().minute);
    float best = 0.0f;
    for (int slot : Combat::kWeaponSlots) {
        const int item = itemIn(*equipment, slot);
        if (item == 0)
            continue;
        const auto* held = Combat::componentOrNull<Weapon>(manager, item);
        const Weapon weapon = held ? *held : Combat::defaultWeapon();
        // Worked out per slot because the passive parry bonus depends on the weapon type. A guard
        // of 5 raises the attribute term by half.
        const int guard =
            weapon.parryBonus +
            Combat::firstPassiveInt(manager, entity, PassivePropertyKind::Parry, weapon.weaponType) +
            effectBonus;
        float rating = weapon.weaponType == Combat::kNoWeapon
                           ? 0.0f
                           : (static_cast<float>(guard) * 0.1f + 1.0f) *
                                 attributeTerm(weapon.weaponType, strength, dexterity);
        if (weapon.weaponType == Combat::kBow || weapon.weaponType == Combat::kCrossbow)
            rating /= 10.0f;
        // For an item that is also armor, the weapon part drops to a third and the shield part is
        // added. Strength 10, dexterity 10 and parry 2 make that part (15 + 5) * 1.2 = 24.
        if (const auto* shield = Combat::componentOrNull<Armor>(manager, item))
            rating =
                rating / 3.0f + (static_cast<float>(strength) * 1.5f + static_cast<float>(dexterity) * 0.5f) *
                                    (static_cast<float>(shield->parry) * 0.1f + 1.0f);
        best = std::max(best, rating);
    }
    return best;
}

// A fraction, where 1 is certain. Weapons in all worn slots add up, not only those in the hands. A
// weapon's 0.05 and dexterity 15 at 0.01 a point give 0.2.
float BaseAttack::criticalChance(Manager& manager, int entity)
{
    float chance = 0.0f;
    if (const auto* equipment = Combat::componentOrNull<Equipment>(manager, entity)) {
        for (std::size_t slot = 0; slot < kWornSlotCount; ++slot) {
            if (const auto* weapon =
                    Combat::componentOrNull<Weapon>(manager, static_cast<int>(equipment->slots[slot])))
                chance += weapon->criticalHit;
        }
    }
    if (const auto* own = Combat::componentOrNull<Weapon>(manager, entity))
        chance += own->criticalHit;
    // Passives count only for entities with Skills; effects count for everyone.
    if (manager.has<Skills>(entity)) {
        chance +=
            Combat::firstPassiveFloat(manager, entity, PassivePropertyKind::CriticalHit, Combat::kNoWeapon);
        const float perDexterity = Combat::firstPassiveFloat(
            manager, entity, PassivePropertyKind::CriticalHitFromDex, Combat::kNoWeapon);
        if (perDexterity != 0.0f)
            chance += static_cast<float>(getDexterity(manager, entity)) * perDexterity;
    }
    if (const auto* effects = Combat::componentOrNull<Effects>(manager, entity))
        chance += Combat::sumEffectFloat(*effects, EffectKind::CriticalHitChance);
    return std::min(chance, 1.0f);
}

double BaseAttack::criticalMultiplier(Manager& manager, int entity)
{
    return 0.5 + static_cast<double>(Combat::firstPassiveFloat(
                     manager, entity, PassivePropertyKind::CriticalDamage, Combat::kNoWeapon));
}

// Returns only the extra damage, 0 when the blow is not critical. With a passive of 0.25 the
// multiplier is 0.75, so 15 damage yields 11.25, cut to 11.
int BaseAttack::criticalBonus(Manager& manager, int entity, int damage)
{
    const double draw = Kelvane::randomDouble();
    if (draw > static_cast<double>(criticalChance(manager, entity)))
        return 0;
    return static_cast<int>(criticalMultiplier(manager, entity) * damage);
}
