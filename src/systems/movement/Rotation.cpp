#include "systems/movement/Rotation.h"

#include <algorithm>
#include <cstdlib>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "components/AbilityUser.h"
#include "components/Actor.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/TurnDirection.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/movement/MovementRules.h"

namespace {

// 8 for a facing that is not one of the eight neighbours.
int ringIndexOf(const glm::ivec2& facing)
{
    const auto& ring = TileDirections::eight2D;
    return static_cast<int>(std::find(ring.begin(), ring.end(), facing) - ring.begin());
}

int signOf(int value)
{
    return (value > 0) - (value < 0);
}

// A turn called off between its eighths (a click that walks elsewhere, a target that moved ahead)
// leaves the eighth it chose unturned: the entity faces as it does, and the movement keys and the view,
// which read the eighth turned to, must read that too. Else a key the way it faces only turns, and the
// turn, already facing there, ends at once: a press that does nothing, over and over.
void settleCalledOffTurn(Sight& sight)
{
    if (sight.turnDirection == 0 && sight.desiredFacing != sight.facing)
        sight.desiredFacing = sight.facing;
}

// The eighth a called-off turn chose is let go when the turn asked for now goes the other way from
// the facing (or none at all): turned first, it sent the new turn the long way round, out and back. A
// half turn may go either way, so the eighth chosen stays.
void dropEighthTurnedAway(Sight& sight, const Kelvane::GridPosition& own, const Kelvane::GridPosition& target)
{
    if (sight.desiredFacing == sight.facing || (own.x == target.x && own.y == target.y))
        return;
    const int from = ringIndexOf(sight.facing);
    const int want = ringIndexOf({signOf(target.x - own.x), signOf(target.y - own.y)});
    if (from == 8)
        return;
    const int ahead = (want - from + 8) % 8;
    if (ahead == 4)
        return;
    const int sense = ahead == 0 ? 0 : ahead < 4 ? 1 : -1;
    const int chosen = (ringIndexOf(sight.desiredFacing) - from + 8) % 8 == 1 ? 1 : -1;
    if (sense != chosen)
        sight.desiredFacing = sight.facing;
}

// Only a turn under way, a walk or an aimed action turns an actor (the player aims at will); most
// actors stand, work or rest, and for them only a step onto their own tile is left to drop.
bool mayTurn(const Actor& actor, const Sight& sight, bool isPlayer)
{
    if (isPlayer || sight.turnDirection != 0)
        return true;
    if (actor.actionQueue.empty())
        return false;
    switch (actor.actionQueue.front().type) {
    case ActionType::Moving:
    case ActionType::MeleeAttacking:
    case ActionType::Shooting:
    case ActionType::UseAbility:
    case ActionType::Rotating:
        return true;
    default:
        return false;
    }
}

} // namespace

int Rotation::update(float elapsedMs)
{
    if (MovementRules::inputPaused(*manager))
        return 0;
    const int player = playerEntityId;
    // Every actor is looked over on every step, and most only stand: the lists are taken once here
    // and each actor's parts read straight from them.
    const Kelvane::StorageLists<const AbilityUser> users(manager->getStorage<AbilityUser>());
    const Kelvane::StorageLists sights(manager->getStorage<Sight>());
    const Kelvane::StorageLists actors(manager->getStorage<Actor>());
    const Kelvane::StorageLists<const Position2D> positions(manager->getStorage<Position2D>());
    const Kelvane::StorageLists<const Moveable> moveables(manager->getStorage<Moveable>());
    for (int entity : manager->view<Actor, Sight, Position2D>()) {
        if (users.contains(entity) && users.of(entity).inUse())
            continue;
        Sight& sight = sights.of(entity);
        Actor& actor = actors.of(entity);
        if (sight.keepFacing) {
            // Kept for the keyed step at the front of the queue. A step cleared away before it was made (a
            // blow knocks the player off balance and empties the queue) is given up here, or every turn
            // asked for after it would wait on it for ever.
            if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::Moving)
                continue;
            sight.keepFacing = false;
            if (moveables.contains(entity))
                manager->getComponent<Moveable>(entity).setGrid(Kelvane::noPosition);
        }
        const Kelvane::GridPosition own = positions.of(entity).grid();
        const bool moves = moveables.contains(entity);
        if (!mayTurn(actor, sight, entity == player)) {
            if (moves && moveables.of(entity).grid() == own)
                stopMove(entity);
            continue;
        }
        turnOne(entity, elapsedMs, player, actor, sight, own, moves);
    }
    return 1;
}

void Rotation::turnOne(int entity, float elapsedMs, int player, Actor& actor, Sight& sight,
                       const Kelvane::GridPosition& own, bool moves)
{
    const bool isPlayer = entity == player;
    settleCalledOffTurn(sight);
    queueTurnBeforeMove(actor, sight, own);
    Moveable* moveable = moves ? &manager->getComponent<Moveable>(entity) : nullptr;
    // A step of the player's that no action asks for any more (a blow emptied the queue halfway
    // through a turn) is none: the turn went on one way round towards it, a whole circle at times.
    if (isPlayer && moveable && actor.actionQueue.empty() && moveable->grid() != Kelvane::noPosition)
        moveable->setGrid(Kelvane::noPosition);
    Kelvane::GridPosition nextStep = moveable ? moveable->grid() : Kelvane::noPosition;
    if (sight.turnDirection != 0)
        sight.turnTimer += isPlayer ? elapsedMs * 3.0f : elapsedMs;
    if (moveable && nextStep == own) {
        stopMove(entity);
        nextStep = Kelvane::noPosition;
    }
    const Kelvane::GridPosition target = chooseTarget(entity, sight, actor, nextStep);
    const float timeAvailable = WorldClock::instance().minute - actor.time;
    if (sight.turnDirection != 0 && (isPlayer || timeAvailable > 0.2f)) {
        selectEntityLog(*manager, entity);
        stepDesiredFacing(entity, sight, actor, target);
    }
    turnStep(entity, sight, actor, target);
    finishRotate(entity, actor, sight, timeAvailable);
    settleCalledOffTurn(sight);
}

void Rotation::queueTurnBeforeMove(int entity)
{
    queueTurnBeforeMove(manager->getComponent<Actor>(entity), manager->getComponent<Sight>(entity),
                        manager->getComponent<Position2D>(entity).grid());
}

void Rotation::queueTurnBeforeMove(Actor& actor, const Sight& sight, const Kelvane::GridPosition& own)
{
    if (actor.actionQueue.empty() || sight.turnDirection != 0 || !sight.turnBeforeMove)
        return;
    const Action& front = actor.actionQueue.front();
    if (front.type != ActionType::Moving || front.path.empty())
        return;
    const Kelvane::GridPosition next = front.path.back();
    const Kelvane::GridPosition d = next - own;
    if (d == Kelvane::GridPosition{0, 0, 0} || glm::ivec2(d.x, d.y) == sight.facing)
        return;
    actor.actionQueue.emplace_front(ActionType::Rotating, "Rotate", 0, next);
}

Kelvane::GridPosition Rotation::chooseTarget(int entity, Sight& sight, Actor& actor,
                                             const Kelvane::GridPosition& nextStep)
{
    if (actor.actionQueue.empty())
        return nextStep;
    const bool isPlayer = entity == playerEntityId;
    const Action& front = actor.actionQueue.front();
    // A turn towards a tile or by a side (a key, a click on the ground) goes where it was asked to, not
    // towards whomever the player last picked out.
    const bool ownTurn = front.type == ActionType::Rotating && front.target == 0;
    int aim = isPlayer && !ownTurn && manager->has<Player>(entity) ? manager->getComponent<Player>(entity).aimEntity : 0;
    // Someone aimed at once and gone since (killed, left in another region) steers nothing: taken for
    // the action's own target, it dropped a rest or a blow at another with no word.
    if (aim != 0 && !(manager->has<Name>(aim) && manager->has<Position2D>(aim))) {
        manager->getComponent<Player>(entity).aimEntity = 0;
        aim = 0;
    }
    if (sight.turnDirection != 0 && front.type != ActionType::Rotating)
        return nextStep;
    switch (front.type) {
    case ActionType::MeleeAttacking:
    case ActionType::Shooting:
    case ActionType::UseAbility:
    case ActionType::Rotating:
        if (aim == 0)
            aim = front.target;
        break;
    default:
        if (aim == 0)
            return nextStep;
    }
    Kelvane::GridPosition target = front.position;
    if (aim != 0 && manager->has<Name>(aim) && manager->has<Position2D>(aim)) {
        target = manager->getComponent<Position2D>(aim).grid();
    } else if (target == Kelvane::noPosition) {
        if (selectEntityLog(*manager, entity))
            Kelvane::getLogger("")->info("Rotation: Entity {} no longer available. Dropping all actions.", aim);
        actor.actionQueue.clear();
        return nextStep;
    }
    if (isPlayer && !sight.turnBeforeMove && front.type != ActionType::Rotating)
        return target;
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    if (nextStep != Kelvane::noPosition && MovementRules::reach(own, target) > 1)
        target = nextStep;
    dropEighthTurnedAway(sight, own, target);
    const int turn = facingTurnDirection({sight.desiredFacing.x, sight.desiredFacing.y, 0}, own, target);
    if (turn != 0) {
        selectEntityLog(*manager, entity);
        sight.turnDirection = turn;
    }
    return target;
}

void Rotation::stepDesiredFacing(int entity, Sight& sight, Actor& actor, const Kelvane::GridPosition& target)
{
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const bool logging = debugLogging();
    if ((own.x + sight.facing.x == target.x && own.y + sight.facing.y == target.y) || sight.turnDirection == 0) {
        sight.turnDirection = 0;
        if (logging)
            Kelvane::getLogger("")->info("Rotation: No direction change");
    } else if (own.x == target.x && own.y == target.y) {
        sight.turnDirection = 0;
        if (logging)
            Kelvane::getLogger("")->info("Rotation: Target is in the same tile as entity, no rotation needed");
    } else if (sight.facing == sight.desiredFacing) {
        const int index = ringIndexOf(sight.facing);
        const glm::ivec2 before = sight.desiredFacing;
        // A facing off the ring starts from the ring's first entry.
        const int from = index == 8 ? 0 : index;
        sight.desiredFacing = TileDirections::eight2D[static_cast<std::size_t>((from + sight.turnDirection + 8) % 8)];
        if (logging)
            Kelvane::getLogger("")->info(
                "Rotation: Entity {} is rotating direction [{}] {}, current sight direction: {},{}, current "
                "desired sight: {},{}, next sight {},{} from {},{},{} to {},{},{}, target Entity {}",
                entity, sight.turnDirection, sight.turnDirection < 0 ? "left" : "right", sight.facing.x,
                sight.facing.y, before.x, before.y, sight.desiredFacing.x, sight.desiredFacing.y, own.x, own.y,
                own.z, target.x, target.y, target.z,
                actor.actionQueue.empty() ? 0 : actor.actionQueue.front().target);
    }
}

void Rotation::turnStep(int entity, Sight& sight, Actor& actor, const Kelvane::GridPosition& target)
{
    if (sight.desiredFacing == sight.facing || sight.turnDirection == 0)
        return;
    const bool isPlayer = entity == playerEntityId;
    if ((isPlayer || RegionMap::instance().isOpenToBelow(target)) && sight.turnTimer < 150.0f)
        return;
    sight.turnTimer = 0.0f;
    sight.facing = sight.desiredFacing;
    sight.fovDirty = true;
    actor.time += 0.2f;
    if (isPlayer)
        WorldClock::instance().advance(0.2f);

    Kelvane::GridPosition aim = target;
    if (!actor.actionQueue.empty()) {
        const Action& front = actor.actionQueue.front();
        const bool walking = front.type == ActionType::Moving || front.type == ActionType::Fleeing;
        if (manager->has<Name>(front.target) && manager->has<Position2D>(front.target) &&
            !(walking && target != Kelvane::noPosition))
            aim = manager->getComponent<Position2D>(front.target).grid();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const glm::ivec2 toward{signOf(aim.x - own.x), signOf(aim.y - own.y)};
    if (aim == Kelvane::noPosition || toward == sight.facing)
        sight.turnDirection = 0;
    if (debugLogging())
        Kelvane::getLogger("")->info("Rotation: Entity {} target sight {},{}, rotation cleared {}", entity,
                                     toward.x, toward.y, sight.turnDirection == 0);
}

void Rotation::stopMove(int entity)
{
    manager->getComponent<Moveable>(entity).setGrid(Kelvane::noPosition);
    if (selectEntityLog(*manager, entity))
        Kelvane::getLogger("")->warn("Rotation: Target position is the same as current position. Stop movement.");
}

void Rotation::finishRotate(int entity, Actor& actor, Sight& sight, float timeAvailable)
{
    if (!(entity == playerEntityId || timeAvailable > 0.2f) || sight.turnDirection != 0 ||
        actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::Rotating)
        return;
    if (debugLogging())
        Kelvane::getLogger("")->info("Rotation: Rotate action finished.");
    actor.actionQueue.pop_front();
}
