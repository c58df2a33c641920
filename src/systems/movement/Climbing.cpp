#include "systems/movement/Climbing.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kCannotClimbMessage = 353;
constexpr int kClimbSound = 64;
constexpr float kClimbMinutes = 2.0f;
} // namespace

float Climbing::climbCost(int endurance)
{
    // Endurance below 1 counts as 1: no climb is ever free or without end.
    return static_cast<float>(std::max(1, 30 / std::max(1, endurance)));
}

int Climbing::update(float)
{
    const int player = MovementRules::player();
    for (int entity : manager->view<Name, Actor>()) {
        const Actor& actor = manager->getComponent<Actor>(entity);
        if (actor.actionQueue.empty() || actor.actionQueue.front().type != ActionType::Climbing)
            continue;
        if (entity != player && WorldClock::instance().minute - actor.time < 1.0f)
            continue;
        climb(entity);
    }
    return 1;
}

void Climbing::climb(int entity)
{
    const bool logging = selectEntityLog(*manager, entity);
    const Action action = manager->getComponent<Actor>(entity).actionQueue.front();
    Kelvane::GridPosition climbed = action.position;
    if (climbed == Kelvane::noPosition && manager->has<Position2D>(action.target))
        climbed = manager->getComponent<Position2D>(action.target).grid();
    const Kelvane::GridPosition destination{climbed.x, climbed.y, climbed.z + 1};
    if (!useStamina(entity, climbCost(getEndurance(*manager, entity))))
        return;

    RegionMap& map = RegionMap::instance();
    const LocalMap* above = map.levelAt(destination.z);
    const bool placed = manager->has<Position2D>(entity);
    const Kelvane::GridPosition at = placed ? manager->getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
    const bool possible = climbed != Kelvane::noPosition && placed && above != nullptr &&
                          map.layerCount(destination) > 0 && above->canEnter(*manager, destination, true, true) &&
                          !map.hasFloorMark(at) && MovementRules::reach(at, climbed) == 1;
    std::deque<Action>& queue = manager->getComponent<Actor>(entity).actionQueue;
    queue.pop_front();
    if (!possible) {
        if (logging)
            Kelvane::getLogger("")->info("Climbing: Can't climb to {},{},{}.", destination.x, destination.y,
                                         destination.z);
        ItemHelper::postMessage(kCannotClimbMessage);
        return;
    }
    if (manager->has<Moveable>(entity))
        manager->getComponent<Moveable>(entity).setGrid(destination);
    queue.emplace_front(ActionType::Moving, "Move", 0, destination);
    SkillDatabase::instance().awardExperience(*manager, entity, ExpSourceKind::Climb, 9, "", "", 1);
    MovementRules::playSound(kClimbSound);
    if (entity == MovementRules::player())
        WorldClock::instance().advance(kClimbMinutes);
    manager->getComponent<Actor>(entity).time += kClimbMinutes;
    if (logging)
        Kelvane::getLogger("")->info("Climbing: Climbing to {},{},{}.", destination.x, destination.y, destination.z);
}
