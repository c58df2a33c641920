#pragma once
// The fighting rules every attack shares: how hard a blow lands, what stops it, how the world answers
// it, what a shot uses up, and how good a fighter is. The attack, ability and targeting systems derive
// from BaseAttack; the rules themselves keep no state and are reachable without a system, so the
// planner, the tooltips and the screens call them the same way.
//
// Every random draw comes from the global engine, in the order the rules make them, so that a fight
// follows from its seed.

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Weapon.h"
#include "data/manager/System.h"
#include "data/skills/Passive.h"

struct AbilityUser;
struct Action;
struct Actor;
struct Effects;
struct Equipment;

// (low, high, damage type).
using DamageEntry = WeaponDamage;

namespace Combat {
// Weapon types.
inline constexpr int kAxe = 0;
inline constexpr int kSword = 1;
inline constexpr int kMace = 2;
inline constexpr int kDagger = 3;
inline constexpr int kSpear = 4;
inline constexpr int kBow = 5;
inline constexpr int kCrossbow = 7;
inline constexpr int kImprovised = 8;
inline constexpr int kNoWeapon = 9;
inline constexpr int kNatural = 10;
inline constexpr int kThrown = 11;
// Damage types that meet no armour.
inline constexpr int kNoDamageType = 8;
inline constexpr int kTrueDamage = 9;
inline constexpr int kHitLocationCount = 7;
// Hand slots in the order they attack.
inline constexpr std::array<int, 4> kWeaponSlots{8, 7, 17, 16};

// A weapon that deals nothing: for an empty hand, or a held thing that is no weapon.
Weapon defaultWeapon();
// The weapon the slot's item wields; the default weapon for an empty slot or an item without one.
Weapon weaponInSlot(Manager& manager, const Equipment& equipment, int slot);
// max(|dx|, |dy|) + |dz|.
int tileDistance(const Kelvane::GridPosition& a, const Kelvane::GridPosition& b);
} // namespace Combat

using ArmorByLocation = std::array<int, Combat::kHitLocationCount>;

// Whether `a` takes `b` for an enemy: b is in one of a's enemy sets, is controlled by such an enemy
// when a fights, or carries one of the tags a names as enemies.
bool isHostileTo(Manager& manager, int a, int b);

class BaseAttack : public System
{
  public:
    // --- Damage ranges and bonuses. Ranges come back as (high, low) unless said otherwise.
    static void collectEffectDamage(const Effects& effects, std::vector<DamageEntry>& entries,
                                    float& percent);
    static int weaponSkillPercent(Manager& manager, int entity, const Weapon& weapon);
    static std::pair<int, int> weaponDamageRange(Manager& manager, int entity, const Weapon& weapon,
                                                 int weaponEntity, const Effects& effects, int strength,
                                                 int dexterity);
    static std::pair<int, int> abilityDamageRange(Manager& manager, int entity, const Weapon& weapon,
                                                  const std::vector<DamageEntry>& entries,
                                                  const Effects& effects, int base);
    // Gives the entity an empty Effects when it has none.
    static void applyDamageBonuses(Manager& manager, int entity, std::pair<int, int>& range);
    static void applyDamageToEffectPassives(Manager& manager, int attacker, std::vector<DamageEntry>& entries,
                                            const Effects& defenderEffects, int weaponType);
    static void addCooldownDamage(Manager& manager, int attacker, std::vector<DamageEntry>& entries);
    // The bonus a passive gives for the health the entity has lost.
    static int missingHealthBonus(Manager& manager, int entity);

    // --- Hit locations, armour and final damage.
    static ArmorByLocation armorByHitLocation(Manager& manager, int defender, int damageType, int endurance,
                                              int willpower, int attacker, int weaponType);
    static void applyResistancePassives(Manager& manager, int entity, PassivePropertyKind kind,
                                        ArmorByLocation& armor, int damageType, int weaponType);
    // Throws std::out_of_range for a location outside 0..6.
    static int damageAfterArmor(Manager& manager, int defender, int location,
                                const std::vector<int>& damageTypes, int low, int high, int attacker,
                                int weaponType);
    // At least 1.
    static int damageAfterDefences(Manager& manager, int attacker, int defender,
                                   const std::vector<DamageEntry>& entries, const Effects& defenderEffects,
                                   int location, const Weapon& weapon);
    // 8 when no type is weaker than 1000.
    static int weakestDamageType(Manager& manager, int entity, int endurance, int willpower);
    static int totalThorns(Manager& manager, int entity);

    // --- How the world answers an attack.
    static bool isHostile(Manager& manager, int a, int b);
    static void registerAttack(Manager& manager, int attacker, int victim);
    // Only family members in the victim's region answer.
    static void alertFamily(Manager& manager, int attacker, int victim);
    static void wakeDefender(Manager& manager, int defender, Actor& defenderActor, int attacker);
    static void clampAttackerTime(Manager& manager, int attacker, int victim);
    static void queueHitAnimation(Manager& manager, int attacker, int target, int damage, float delay);
    static void queueParryAnimation(Manager& manager, int attacker, int defender, float delay);
    static void spillCorpseLiquid(Manager& manager, int entity);
    // True when the defender stepped aside; it has then moved to a free neighbouring tile.
    static bool tryDodge(Manager& manager, int defender);

    // --- Ammunition. The callers recompute the attacker's carried weight afterwards.
    // The entity that lies at or flies to the target, or 0.
    static int processAmmo(Manager& manager, int attacker, int item, Equipment& equipment,
                           const Weapon& weapon, const Kelvane::GridPosition& shooterTile,
                           const Action& action);
    // Never leaves the projectile alive off the map: a projectile that finds no tile is destroyed.
    static int placeProjectile(Manager& manager, int projectile, const Kelvane::GridPosition& shooterTile,
                               const Action& action);
    static int mergeIntoLyingStack(Manager& manager, int item, const Kelvane::GridPosition& tile);

    // --- Fighter ratings.
    static std::vector<int> attackSlots(Manager& manager, int entity);
    // The time of one attack, at least 0.2.
    static float attackSpeed(Manager& manager, int entity);
    // (low, high).
    static std::pair<int, int> weaponDamagePerAttackTime(Manager& manager, int entity, int weaponEntity,
                                                         const Effects& effects, int strength, int dexterity);
    // (low, high); gives the entity an empty Effects when it has none.
    static std::pair<int, int> damagePerAttackTimeTotal(Manager& manager, int entity, int strength,
                                                        int dexterity);
    // What a weapon type's hit takes of strength and of dexterity; nothing for the types that take none.
    static float weaponStrengthShare(int weaponType, int strength);
    static float weaponDexterityShare(int weaponType, int dexterity);
    // The hit bonus of the entity's race and of the effects on it, before its weapon's own.
    static int hitBonus(Manager& manager, int entity);
    // (lowest, highest).
    static std::pair<float, float> hitRating(Manager& manager, int entity, int strength, int dexterity);
    static float parryRating(Manager& manager, int entity, int strength, int dexterity);
    // At most 1.
    static float criticalChance(Manager& manager, int entity);
    static double criticalMultiplier(Manager& manager, int entity);
    // Extra damage; non-zero means a critical hit.
    static int criticalBonus(Manager& manager, int entity, int damage);

    // --- What stands between an attack action and its blow (AttackChecks.cpp). A check that stops the
    // attack drops the action itself (a hidden target drops the whole queue) and says why.
    // True when fear stops the attack.
    static bool checkFear(Manager& manager, int entity, Actor& actor);
    // False when a bow or crossbow lacks its ammunition; `equipment` may be null.
    static bool checkAmmo(Manager& manager, int entity, Actor& actor, const Weapon& weapon,
                          const Equipment* equipment);
    // True when the target hides from the attacker.
    static bool targetHidden(Manager& manager, Actor& actor, int target);
    // True when the front action's target carries a deflection effect (the test ran); the action may
    // then point back at the attacker, or at nobody when the blow flew off.
    static bool tryDeflect(Manager& manager, int attacker, Actor& actor, const Weapon& weapon);
    static void animateDeflection(Manager& manager, int attacker, Actor& actor,
                                  const Kelvane::GridPosition& from, const Kelvane::GridPosition& target,
                                  const Weapon& weapon, const std::string& effectName, bool turnedBack);
    // The weapon's flight toward the front action's place; `delay` holds back a follow-up blow's.
    static void queueAttackAnimation(Manager& manager, const Weapon& weapon, const Actor& actor,
                                     const Kelvane::GridPosition& from, int projectile, float delay);
    // The reach of the ability in use, else of the one selected, else of the default ability, with
    // the use's weapon.
    static int selectedAbilityRange(Manager& manager, const AbilityUser& user);

  protected:
    explicit BaseAttack(Manager& manager) : System(manager) {}
};

// The nearest entity in the entity's region whose mind counts the entity as an enemy; 0 when none.
int nearestEntityHostileTo(Manager& manager, int entity, const Kelvane::GridPosition& position);
// A floating number for the damage display.
void addDamageNumber(int amount, int damageType, const Kelvane::GridPosition& tile, float delay,
                     bool critical);
// The type of the longer-reaching hand weapon; 9 when neither reaches beyond melee.
int rangedWeaponType(Manager& manager, const Equipment& equipment);
// Nothing on the line from `from` (excluded) to `to` (included) blocks a shot.
bool hasClearPath(Manager& manager, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to);
