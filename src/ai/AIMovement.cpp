#include "ai/AIMovement.h"

#include <algorithm>
#include <cstdlib>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/map/TileDirections.h"
#include "ai/AIHooks.h"
#include "ai/AILog.h"
#include "ai/PursuitPlans.h"
#include "components/AbilityUser.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Equipment.h"
#include "components/InProgress.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Summon.h"
#include "components/Weapon.h"
#include "core/TurnDirection.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/LineOfFire.h"
#include "systems/movement/MovementRules.h"

namespace {

Kelvane::GridPosition nextStepOf(const Moveable& moveable)
{
    return {moveable.x, moveable.y, moveable.z};
}

void setNextStep(Moveable& moveable, const Kelvane::GridPosition& step)
{
    moveable.x = step.x;
    moveable.y = step.y;
    moveable.z = step.z;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

int handReach(Manager& manager, std::uint32_t item)
{
    const int entity = static_cast<int>(item);
    return entity != 0 && manager.has<Weapon>(entity) ? manager.getComponent<Weapon>(entity).range : 0;
}

} // namespace

int AIMovement::update(float)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    const float now = WorldClock::instance().minute;
    // Every creature is looked over on every step and few set out on a step: their queue and step are
    // read straight from the lists, taken once here.
    const Kelvane::StorageLists actors(manager->getStorage<Actor>());
    const Kelvane::StorageLists moveables(manager->getStorage<Moveable>());
    for (int entity : manager->view<Actor, Moveable, Position2D, Name, Sight, ArtificialIntelligence>()) {
        Actor& actor = actors.of(entity);
        const bool walking =
            !actor.actionQueue.empty() && (actor.actionQueue.front().type == ActionType::Moving ||
                                           actor.actionQueue.front().type == ActionType::Fleeing);
        Moveable& moveable = moveables.of(entity);
        // A step belongs to the walk in front. One cleared or put behind something else leaves its step
        // here, and what comes first may carry the creature off (a recoil, a side step): the next walk
        // would take that step from the wrong tile. The walk sets out afresh when it is in front again.
        if (!walking) {
            setNextStep(moveable, Kelvane::noPosition);
            continue;
        }
        if (actor.time + 0.1f > now)
            continue;
        const Action& front = actor.actionQueue.front();
        if (front.target == 0 || nextStepOf(moveable) != Kelvane::noPosition)
            continue;
        selectEntityLog(*manager, entity);
        const Kelvane::GridPosition position = manager->getComponent<Position2D>(entity).grid();
        aiInfo("AIMovement: Entity {} planning action {}, target {}, position {},{},{}", entity,
               front.type == ActionType::Moving ? "move" : "flee", front.target, front.position.x,
               front.position.y, front.position.z);
        Sight& sight = manager->getComponent<Sight>(entity);
        if (front.type == ActionType::Fleeing)
            flee(entity, actor, moveable, position);
        else
            chase(entity, actor, moveable, sight, position);
        if (nextStepOf(moveable) != Kelvane::noPosition) {
            aiInfo("AIMovement: Entity {} position exist, calculating rotation", entity);
            rotate(entity, moveable, sight, position);
        }
    }
    return 1;
}

void AIMovement::flee(int entity, Actor& actor, Moveable& moveable, const Kelvane::GridPosition& position)
{
    const Action& front = actor.actionQueue.front();
    aiInfo("AIMovement: Entity {} is fleeing from {}: position {},{},{}", entity, front.target, position.x,
           position.y, position.z);
    if (WorldClock::instance().minute >= front.timeLimit || !manager->has<Position2D>(front.target)) {
        actor.actionQueue.pop_front();
        aiInfo("AIMovement: Entity {} escape cancelled, was running too long", entity);
        return;
    }
    const Kelvane::GridPosition step = fleeStep(entity, front.target, position);
    aiInfo("AIMovement: Direction chosen to position {},{},{}", step.x, step.y, step.z);
    if (step == Kelvane::noPosition) {
        actor.actionQueue.clear();
        actor.actionQueue.emplace_back(ActionType::Standing, "Idle");
        return;
    }
    setNextStep(moveable, step);
}

void AIMovement::chase(int entity, Actor& actor, Moveable& moveable, Sight& sight,
                       const Kelvane::GridPosition& position)
{
    Action& front = actor.actionQueue.front();
    const int target = front.target;
    aiInfo("AIMovement: Entity {} is chasing entity {}", entity, target);
    if (!manager->has<Position2D>(target)) {
        aiInfo("AIMovement: Entity {} doesn't exist anymore. May be unloaded region.", target);
        actor.actionQueue.clear();
        return;
    }
    if (manager->has<Actor>(target) && !manager->has<Summon>(entity)) {
        const ArtificialIntelligence& ai = manager->getComponent<ArtificialIntelligence>(entity);
        const auto known = ai.awareness.find(static_cast<std::uint32_t>(target));
        if (known == ai.awareness.end() || WorldClock::instance().minute > known->second + 30.0f) {
            aiInfo("AIMovement: Entity {} no longer aware of entity", target);
            actor.actionQueue.clear();
            return;
        }
    }
    const int needed = static_cast<int>(front.path.size()) + 1;
    if (!front.path.empty() && inAttackRange(entity, actor, position, needed)) {
        aiInfo("AIMovement: Entity {} stopped movement, enemy {} could be in range of {}", entity, target, needed);
        actor.actionQueue.pop_front();
        if (!actor.actionQueue.empty())
            actor.actionQueue.front().path.clear();
        return;
    }
    if (!manager->has<Moveable>(target) && !front.path.empty()) {
        MovementRules::walkFromHere(*manager, entity, front);
        if (front.path.empty()) {
            aiInfo("AIMovement: Entity {} finds no way to its target from here, dropping move action.", entity);
            actor.actionQueue.pop_front();
            return;
        }
        const Kelvane::GridPosition first = front.path.back();
        if (first == position) {
            aiInfo("AIMovement: Entity already at destination, dropping move action.");
            actor.actionQueue.pop_front();
        } else {
            setNextStep(moveable, first);
            rotate(entity, moveable, sight, position);
            const Kelvane::GridPosition& end = front.path.front();
            aiInfo("AIMovement: Entity {} target is not moveable, path leads to: {},{},{}, next move {},{},{}",
                   entity, end.x, end.y, end.z, first.x, first.y, first.z);
        }
        return;
    }
    if (!front.path.empty() && debugLogging()) {
        const Kelvane::GridPosition& end = front.path.front();
        const Kelvane::GridPosition& first = front.path.back();
        const std::string name =
            manager->has<Name>(target) ? manager->getComponent<Name>(target).getFullName() : std::string();
        aiInfo("AIMovement: Entity {} [{}] target is moveable, path recalculated to: {},{},{}, next move {},{},{}",
               entity, name, end.x, end.y, end.z, first.x, first.y, first.z);
    }
    const int last = actor.actionQueue.back().type;
    if (target == playerEntityId &&
        (last == ActionType::MeleeAttacking || last == ActionType::Shooting || last == ActionType::UseAbility))
        aiHooks().playCombatMusic();
    moveTowardTarget(entity, target, actor, moveable, position);
    if (nextStepOf(moveable) == position) {
        aiInfo("AIMovement: Entity already at position {},{},{}, don't move there", position.x, position.y,
               position.z);
        actor.actionQueue.pop_front();
        setNextStep(moveable, Kelvane::noPosition);
    }
}

Kelvane::GridPosition AIMovement::fleeStep(int entity, int enemy, const Kelvane::GridPosition& position)
{
    const RegionMap& region = RegionMap::instance();
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(enemy).grid();
    const glm::ivec3 away{sign(position.x - from.x), sign(position.y - from.y), sign(position.z - from.z)};
    const bool doorsOpen = !hasTagTwo(*manager, entity);
    const auto free = [&](const Kelvane::GridPosition& candidate) {
        const LocalMap* level = region.levelAt(candidate.z);
        return level && region.isInBounds(candidate) && level->canEnter(*manager, candidate, true, doorsOpen);
    };
    if (free(position + away))
        return position + away;
    const auto& ring = TileDirections::ring3;
    int n = 0;
    if (away == glm::ivec3(0, 0, 0))
        n = 4;
    else if (const auto found = std::find(ring.begin(), ring.end(), away); found != ring.end())
        n = static_cast<int>(found - ring.begin());
    for (int i = 1; i <= 3; ++i)
        for (const int index : {(n + i) % 8, (n - i + 8) % 8}) {
            const Kelvane::GridPosition candidate = position + ring[static_cast<std::size_t>(index)];
            if (free(candidate))
                return candidate;
        }
    return Kelvane::noPosition;
}

void AIMovement::moveTowardTarget(int entity, int target, Actor& actor, Moveable& moveable,
                                  const Kelvane::GridPosition& position)
{
    const Kelvane::GridPosition goal = manager->getComponent<Position2D>(target).grid();
    if (goal == Kelvane::noPosition) {
        aiInfo("AIMovement: Target with invalid position, probably picked up.");
        actor.actionQueue.clear();
        return;
    }
    if (goal == position) {
        aiInfo("AIMovement: Entity at target position {},{},{}", goal.x, goal.y, goal.z);
        actor.actionQueue.pop_front();
        return;
    }
    if (manager->has<InProgress>(target) && MovementRules::reach(goal, position) <= 1) {
        actor.actionQueue.pop_front();
        return;
    }
    const RegionMap& region = RegionMap::instance();
    if (region.isSurrounded(*manager, goal)) {
        aiInfo("AIMovement: Target {} surrounded, can't move there. Clearing all actions.", target);
        actor.actionQueue.clear();
        return;
    }
    aiInfo("AIMovement: Still chasing from {},{},{} to {},{},{}", position.x, position.y, position.z, goal.x, goal.y,
           goal.z);
    searchStart = std::chrono::steady_clock::now();
    std::vector<Kelvane::GridPosition> path =
        region.findPath(*manager, position, goal, 1000, true, true, octileDistance, false);
    if (path.empty())
        path.push_back(position);
    if (debugLogging()) {
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - searchStart).count();
        aiInfo("AIMovement: Entity {} shortest path calculated in {} ms: {} tiles, last tile {},{},{} first tile "
               "{},{},{}",
               entity, elapsed, path.size(), path.front().x, path.front().y, path.front().z, path.back().x,
               path.back().y, path.back().z);
    }
    if (path.front() == goal) {
        setNextStep(moveable, path.back());
        return;
    }
    aiWarn("AIMovement: Entity {} path to the tile {},{},{} could not be found! Popping move action.", entity,
           goal.x, goal.y, goal.z);
    actor.actionQueue.pop_front();
    dropUnreachableChase(actor, position);
}

void AIMovement::dropUnreachableChase(Actor& actor, const Kelvane::GridPosition& position)
{
    if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::Sleeping)
        actor.actionQueue.front().position = position;
    else
        actor.time += 1.0f;
    if (!debugLogging())
        return;
    if (actor.actionQueue.empty())
        aiWarn("AIMovement: After move popped, no actions are left");
    else
        aiWarn("AIMovement: After move popped, next action is {}",
               MessageDatabase::instance().getActionType(actor.actionQueue.front().type, false));
}

void AIMovement::rotate(int entity, const Moveable& moveable, Sight& sight, const Kelvane::GridPosition& position)
{
    const Kelvane::GridPosition step = nextStepOf(moveable);
    const glm::ivec3 desired{sight.desiredFacing.x, sight.desiredFacing.y, 0};
    const int turn = facingTurnDirection(desired, position, step);
    sight.turnDirection = turn;
    aiInfo("AIMovement: Entity {} rotate direction: {},{},{} => {},{},{}, current desired sight direction = {},{}, "
           "rotate [{}] {}",
           entity, position.x, position.y, position.z, step.x, step.y, step.z, desired.x, desired.y, turn,
           turn > 0 ? "right" : turn < 0 ? "left" : "none");
}

bool AIMovement::inAttackRange(int entity, const Actor& actor, const Kelvane::GridPosition& position, int needed)
{
    if (actor.actionQueue.empty())
        return false;
    int reach = 1;
    const int last = actor.actionQueue.back().type;
    if (last == ActionType::Shooting && manager->has<Equipment>(entity)) {
        const Equipment& equipment = manager->getComponent<Equipment>(entity);
        reach = std::max({reach, handReach(*manager, equipment.slot(EquipmentSlot::RightHand)),
                          handReach(*manager, equipment.slot(EquipmentSlot::LeftHand))});
    } else if (last == ActionType::UseAbility && manager->has<AbilityUser>(entity)) {
        reach = std::max(1, BaseAttack::selectedAbilityRange(*manager, manager->getComponent<AbilityUser>(entity)));
    }
    if (reach < needed)
        return false;
    const int target = actor.actionQueue.front().target;
    if (target == 0 || !manager->has<Name>(target) || !manager->has<Position2D>(target))
        return false;
    return isLineClear(*manager, RegionMap::instance(), position, manager->getComponent<Position2D>(target).grid());
}
