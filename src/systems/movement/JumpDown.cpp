/*
 * Looks for actors whose front action is JumpingDown and settles each jump within the same update.
 * An accepted jump costs time, awards experience, starts the glide, and then moves the entity in
 * both the region map and its Position2D, which have to agree for later layer lookups. Refused or
 * done, the action leaves the queue.
 */
#include "systems/movement/JumpDown.h"

#include <cstdlib>

#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/Moveable.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kJumpSound = 65;
constexpr float kJumpMinutes = 0.5f;
} // namespace

bool JumpDown::isJumpTarget(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    // Counts downwards: from level 2, a target on level 2 or 1 passes, while level 3 (-1) and
    // level 0 (2) fail.
    const int dz = from.z - to.z;
    return std::abs(to.x - from.x) <= 1 && std::abs(to.y - from.y) <= 1 && (dz == 0 || dz == 1) && to != from &&
           RegionMap::instance().levelAt(to.z) != nullptr && RegionMap::instance().isInBounds(to);
}

int JumpDown::update(float)
{
    for (int entity : manager->view<Actor, Position2D>()) {
        const Actor& actor = manager->getComponent<Actor>(entity);
        if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::JumpingDown)
            jump(entity);
    }
    return 1;
}

void JumpDown::jump(int entity)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(entity).actionQueue;
    const Kelvane::GridPosition to = queue.front().position;
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(entity).grid();
    // A jump the planner got wrong must never carry anyone across the map or off it.
    if (!isJumpTarget(from, to)) {
        if (selectEntityLog(*manager, entity))
            Kelvane::getLogger("")->info("JumpDown: Can't jump from {},{},{} to {},{},{}.", from.x, from.y, from.z,
                                         to.x, to.y, to.z);
        // Without this the same impossible jump would be tried again at each update and block the
        // actions behind it.
        queue.pop_front();
        return;
    }
    // Only the player's jump moves the world clock; the jumper's own time is charged whoever
    // jumps.
    if (entity == MovementRules::player())
        WorldClock::instance().advance(kJumpMinutes);
    manager->getComponent<Actor>(entity).time += kJumpMinutes;
    SkillDatabase::instance().awardExperience(*manager, entity, ExpSourceKind::JumpDown, 9, "", "", 1);
    RegionMap& map = RegionMap::instance();
    // Has to precede moveEntity, because the jumper's layer is looked up on the tile it is
    // leaving.
    startMoveAnimation(entity, to, map.findLayer(entity, from), kStep, 1.0f);
    map.moveEntity(from, to, entity);
    Position2D& position = manager->getComponent<Position2D>(entity);
    position.x = to.x, position.y = to.y, position.z = to.z;
    // A step still set was chosen up there; the next walk sets out from the landing.
    if (manager->has<Moveable>(entity))
        manager->getComponent<Moveable>(entity).setGrid(Kelvane::noPosition);
    manager->getComponent<Actor>(entity).actionQueue.pop_front();
    MovementRules::playSound(kJumpSound);
}
