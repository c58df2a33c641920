/*
 * Turns an attack goal into an Action against one enemy, together with the goals that must be met
 * first. Each evaluate checks that the creature can fight, lists what is wrong with its weapon as
 * preconditions, and lets chooseTarget score the candidates. A shortcoming such as distance or a
 * hidden enemy seldom rules a target out: it forfeits points and adds a goal. Weapon goals go into
 * the list ahead of the enemy's, and attackOn packs the result. Only melee falls back on an enemy
 * that is remembered but not among the candidates.
 */
#include "ai/FightingPlans.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/GoalPriorities.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Fighter.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "components/Weapon.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/LineOfFire.h"
#include "systems/movement/MovementRules.h"

namespace {

constexpr int kWeaponItemType = 13;
constexpr int kNoWeaponType = 9;

// Enemy 0 stands for no choice. The score starts at -1 because a usable candidate can score 0 and
// must still beat the empty start value.
struct ScoredTarget
{
    int enemy = 0;
    int score = -1;
    std::vector<PlanGoal> preconditions;
};

// The shooter's reach and whether the scoring is the shooter's; melee plans leave `shooting` off.
struct ScoringRules
{
    // A view only, so the text has to outlive the scoring; the callers pass string literals.
    std::string_view prefix;
    bool shooting = false;
    // Read only when shooting is set, so the melee plans can leave it at 1.
    int range = 1;
};

// The target is an entity id and need not be an enemy: the weapon plans pass item ids for wielding
// and unequipping.
PlanGoal goalAbout(int goal, int enemy)
{
    PlanGoal precondition(goal);
    precondition.target = enemy;
    return precondition;
}

// An empty slot or an item that is no weapon counts as range 1, so a result above 1 is proof of a
// ranged weapon.
int weaponRange(Manager& manager, std::uint32_t item)
{
    const int entity = static_cast<int>(item);
    return entity != 0 && manager.has<Weapon>(entity) ? manager.getComponent<Weapon>(entity).range : 1;
}

// Every candidate that can be aimed at is scored; the best wins, ties going to a later one on a coin flip.
ScoredTarget chooseTarget(Manager& manager, int entity, const std::set<std::uint32_t>& candidates,
                          const ScoringRules& rules)
{
    ScoredTarget best;
    // Position2D and ArtificialIntelligence of the attacker are read without a test, so callers
    // have to make sure of both.
    const Position2D& own = manager.getComponent<Position2D>(entity);
    const ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(entity);
    const float now = WorldClock::instance().minute;
    const std::string_view plan = rules.prefix;
    for (std::uint32_t candidate : candidates) {
        const int enemy = static_cast<int>(candidate);
        // This filter runs before the candidate's position is read below, and is the one place
        // where a candidate is dropped altogether.
        if (!manager.isTargetReachable(own, enemy, plan))
            continue;
        const Position2D& at = manager.getComponent<Position2D>(enemy);
        const int distance = MovementRules::reach(at.grid(), own.grid());
        std::vector<PlanGoal> needs;
        int score = 0;
        // Both ways of scoring reach at most 10: in melee 5 for being adjacent, when shooting 3 +
        // 1 + 1, and then for both 2 for awareness, 1 for not being hidden and 2 for being weak
        // and near. In melee, a known, unhidden, healthy enemy 3 tiles away scores 0 + 2 + 1 = 3
        // and brings a PathAvailable goal.
        if (!rules.shooting) {
            if (distance <= 1) {
                score += 5;
            } else {
                aiInfo("{}: Enemy {} away.", plan, enemy);
                needs.push_back(goalAbout(AIGoal::PathAvailable, enemy));
            }
        } else {
            // A shooter is marked down for an enemy at distance exactly 1 and asks to step back
            // first; that goal is the one ARetreat answers with a neighbouring tile.
            if (distance != 1) {
                score += 3;
            } else {
                aiInfo("{}: Enemy {} away.", plan, enemy);
                needs.push_back(goalAbout(AIGoal::KeepDistance, enemy));
            }
            // Reach counts only on the same level; an enemy one level up needs a new position
            // however near it is.
            if (rules.range >= distance && at.z == own.z) {
                score += 1;
            } else {
                aiInfo("{}: Enemy {} is too far away.", plan, enemy);
                needs.push_back(goalAbout(AIGoal::PositionShootingRange, enemy));
            }
            // Without Sight the shooter sees one tile far, so anything more distant asks for a
            // better position.
            const int sight = manager.has<Sight>(entity)
                                  ? getSightRange(manager, entity, manager.getComponent<Sight>(entity), now)
                                  : 1;
            if (isLineClear(manager, RegionMap::instance(), own.grid(), at.grid()) && sight >= distance) {
                score += 1;
            } else {
                aiInfo("{}: Enemy {} not in sight", plan, enemy);
                needs.push_back(goalAbout(AIGoal::PositionShootingRange, enemy));
            }
        }
        const auto known = ai.awareness.find(candidate);
        // The stored value is the minute the enemy was noticed and the limit is inclusive: noticed
        // at 100, it is still known at 130 and needs tracking at 131.
        if (known != ai.awareness.end() && now <= known->second + 30.0f) {
            score += 2;
        } else {
            aiInfo("{}: Unaware of enemy {}.", plan, enemy);
            needs.push_back(goalAbout(AIGoal::Track, enemy));
        }
        // Hiding ends at the very minute stored: once now equals hideEndTime the enemy counts as
        // plain to see.
        if (manager.has<Effects>(enemy) && manager.getComponent<Effects>(enemy).hideEndTime > now) {
            aiInfo("{}: Enemy {} is hidden.", plan, enemy);
            needs.push_back(goalAbout(AIGoal::BreakingHidden, enemy));
        } else {
            score += 1;
        }
        if (manager.has<Health>(enemy) && distance <= 4) {
            const Health& health = manager.getComponent<Health>(enemy);
            // The maximum is tested first to keep the division from dividing by zero. 5 of 20 is
            // 0.25 and earns the bonus, 8 of 20 is 0.4 and does not. No goal is added when it is
            // missing, since it is a preference and not an obstacle.
            if (health.maximum > 0.0f && health.current / health.maximum <= 0.3f)
                score += 2;
        }
        // The coin is tossed only on a tie. Of three equal candidates the last wins half the time
        // and the first two a quarter each, so the choice is not even.
        if (score > best.score || (score == best.score && Kelvane::randomBool()))
            best = ScoredTarget{enemy, score, std::move(needs)};
    }
    return best;
}

// The position stays unset because the target id says where the blow goes; getting there is left
// to the preconditions.
Action attackOn(const AIPlan& plan, int enemy, std::vector<PlanGoal> preconditions)
{
    Action action(plan.actionType, plan.name, enemy, Kelvane::noPosition, plan.cost);
    action.preconditions = std::move(preconditions);
    return action;
}

} // namespace

// A missing melee weapon does not refuse the plan but adds a goal to wield one. A creature without
// Equipment skips the weapon question and fights as it is.
Action AMelee::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Fighter>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AMelee: Not a Fighter.");
        return makeAction();
    }
    std::vector<PlanGoal> preconditions;
    if (manager->has<Equipment>(entity)) {
        const Equipment& equipment = manager->getComponent<Equipment>(entity);
        const auto meleeWeapon = [&](EquipmentSlot slot) {
            const int item = static_cast<int>(equipment.slot(slot));
            // Range 1 is what makes a weapon a melee weapon here, so a bow in hand does not count.
            // One suitable hand is enough.
            return item != 0 && manager->has<Weapon>(item) && manager->getComponent<Weapon>(item).range == 1;
        };
        if (!meleeWeapon(EquipmentSlot::RightHand) && !meleeWeapon(EquipmentSlot::LeftHand)) {
            aiInfo("AMelee: Melee weapon unavailable");
            PlanGoal wield(AIGoal::ItemWielded);
            wield.itemType = kWeaponItemType;
            wield.meleeOnly = true;
            preconditions.push_back(wield);
        }
    } else {
        aiInfo("AMelee: No Equipment, weapon not required");
    }
    const std::set<std::uint32_t> candidates = manager->getComponent<ArtificialIntelligence>(entity).getEnemies();
    ScoredTarget chosen = chooseTarget(*manager, entity, candidates, {"AMelee"});
    if (chosen.enemy == 0) {
        aiInfo("AMelee: No Enemies detected.");
        // Reached with no candidates or none that can be aimed at. A remembered enemy out of sight
        // can still be attacked, on condition that it is brought into sight first.
        chosen.enemy = findAwareEnemyId(*manager, entity, "AMelee");
        if (chosen.enemy == 0) {
            aiInfo("AMelee: No possible targets for enemies.");
            return makeAction();
        }
        chosen.preconditions.clear();
        preconditions.push_back(goalAbout(AIGoal::EnemyInSight, chosen.enemy));
    }
    aiInfo("AMelee: Available, matched enemy {}, requires {} preconditions.", chosen.enemy,
           chosen.preconditions.size());
    preconditions.insert(preconditions.end(), chosen.preconditions.begin(), chosen.preconditions.end());
    return attackOn(*this, chosen.enemy, std::move(preconditions));
}

// The opposite of the melee weapon check: weapons in the hands stand in the way. Without
// candidates it gives up at once.
Action AUnarmed::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Fighter>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AUnarmed: Not a Fighter.");
        return makeAction();
    }
    const std::set<std::uint32_t> candidates = manager->getComponent<ArtificialIntelligence>(entity).getEnemies();
    if (candidates.empty()) {
        aiInfo("AUnarmed: No Enemies detected.");
        return makeAction();
    }
    std::vector<PlanGoal> preconditions;
    if (manager->has<Equipment>(entity)) {
        const Equipment& equipment = manager->getComponent<Equipment>(entity);
        for (EquipmentSlot slot : {EquipmentSlot::RightHand, EquipmentSlot::LeftHand}) {
            const int item = static_cast<int>(equipment.slot(slot));
            // Each hand holding a weapon adds its own goal, so two weapons mean two goals; other
            // things held, without a Weapon component, may stay.
            if (item != 0 && manager->has<Weapon>(item))
                preconditions.push_back(goalAbout(AIGoal::ItemUnequipped, item));
        }
    }
    ScoredTarget chosen = chooseTarget(*manager, entity, candidates, {"AUnarmed"});
    if (chosen.enemy == 0) {
        aiInfo("AUnarmed: Didn't match any enemy.");
        return makeAction();
    }
    aiInfo("AUnarmed: Available, matched enemy {}, requires {} preconditions.", chosen.enemy,
           chosen.preconditions.size());
    preconditions.insert(preconditions.end(), chosen.preconditions.begin(), chosen.preconditions.end());
    return attackOn(*this, chosen.enemy, std::move(preconditions));
}

// Weapon types other than 5 and 7 need nothing. For those two, an empty slot, a used-up stack and
// the wrong kind all count as missing: type 5 with items of type 21 loaded returns 15.
int ARanged::ammunitionNeeded(const Equipment& equipment, int weaponType)
{
    if (weaponType != 5 && weaponType != 7) {
        aiInfo("ARanged: Throwing weapon, ammo not required.");
        return 0;
    }
    const int wanted = weaponType == 5 ? 15 : 21;
    const int ammo = static_cast<int>(equipment.slot(EquipmentSlot::Ammo));
    if (ammo != 0 && manager->has<Stackable>(ammo) && manager->getComponent<Stackable>(ammo).count > 0 &&
        manager->has<Item>(ammo) && manager->getComponent<Item>(ammo).itemType == wanted) {
        aiInfo("ARanged: Ammunition available");
        return 0;
    }
    aiInfo("ARanged: No ammunition");
    return wanted;
}

// Works for a creature with Equipment and for one that carries a Weapon component itself. In the
// second case there is no backpack to search and no ammunition to check.
Action ARanged::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Fighter>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("ARanged: Not a Fighter.");
        return makeAction();
    }
    const bool equipped = manager->has<Equipment>(entity);
    if (!equipped && !manager->has<Weapon>(entity)) {
        aiInfo("ARanged: No Equipment or Weapon.");
        return makeAction();
    }
    const std::set<std::uint32_t> candidates = manager->getComponent<ArtificialIntelligence>(entity).getEnemies();
    if (candidates.empty()) {
        aiInfo("ARanged: No Enemies detected.");
        return makeAction();
    }
    std::vector<PlanGoal> preconditions;
    // 0 means not yet known. A weapon found in the backpack sets it, and otherwise it is read from
    // the hands or from the creature itself.
    int range = 0;
    const int weaponType = equipped ? rangedWeaponType(*manager, manager->getComponent<Equipment>(entity))
                                    : manager->getComponent<Weapon>(entity).weaponType;
    if (weaponType == kNoWeaponType) {
        aiInfo("ARanged: Missing ranged weapon.");
        int carried = 0;
        if (equipped)
            for (std::uint32_t item : manager->getComponent<Equipment>(entity).backpack)
                if (item != 0 && weaponRange(*manager, item) > 1) {
                    carried = static_cast<int>(item);
                    break;
                }
        if (carried == 0) {
            aiInfo("ARanged: Entity has no ranged weapons in backpack.");
            return makeAction();
        }
        range = weaponRange(*manager, static_cast<std::uint32_t>(carried));
        preconditions.push_back(goalAbout(AIGoal::ItemWielded, carried));
    }
    if (equipped) {
        const Equipment& equipment = manager->getComponent<Equipment>(entity);
        if (const int ammo = ammunitionNeeded(equipment, weaponType); ammo != 0) {
            aiInfo("ARanged: Missing ammo.");
            PlanGoal wield(AIGoal::ItemWielded);
            wield.itemType = ammo;
            preconditions.push_back(wield);
        }
        if (range == 0)
            range = std::max(weaponRange(*manager, equipment.slot(EquipmentSlot::RightHand)),
                             weaponRange(*manager, equipment.slot(EquipmentSlot::LeftHand)));
    } else if (range == 0) {
        range = manager->getComponent<Weapon>(entity).range;
    }
    ScoredTarget chosen = chooseTarget(*manager, entity, candidates, {"ARanged", true, range});
    if (chosen.enemy == 0) {
        aiInfo("ARanged: Didn't match any enemy.");
        return makeAction();
    }
    aiInfo("ARanged: Available, matched enemy {}, requires {} preconditions.", chosen.enemy,
           chosen.preconditions.size());
    preconditions.insert(preconditions.end(), chosen.preconditions.begin(), chosen.preconditions.end());
    return attackOn(*this, chosen.enemy, std::move(preconditions));
}
