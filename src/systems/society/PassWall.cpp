/*
 * Moves an actor through a wall to the tile behind it, and switches light sources on and off. A
 * pass takes two phases spread over several updates, and the queued action itself remembers which
 * one is due: an empty path means not begun, a filled one means under way. The first phase checks,
 * charges and starts a MoveAnimation; the second moves the actor on the map once that component is
 * gone. The action therefore has to stay at the front of the queue in between. Lighting is done in
 * a single step.
 */
#include "Kelvane/map/GridShapes.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/MoveAnimation.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/LightSource.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/society/SocietySystems.h"

namespace {
constexpr float kPassWallStamina = 40.0f;
constexpr int kCannotPassMessage = 541;
constexpr int kWallOutOfReachMessage = 88;
constexpr int kPassWallSound = 67;
constexpr float kPassWallMs = 200.0f;
constexpr int kPassWallSteps = 2;

int stepPast(int from, int wall)
{
    // Each axis is worked out alone: from 5, a wall at 6 gives 7, a wall at 4 gives 3, and a wall
    // at 5 leaves 5. A diagonal wall is thus passed diagonally.
    return wall > from ? from + 2 : wall < from ? from - 2 : from;
}
} // namespace

int PassWall::update(float)
{
    for (int actor : manager->view<Stamina, Actor>()) {
        std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        // An actor still being animated is left alone, which keeps the second phase from landing
        // it early.
        if (queue.empty() || queue.front().type != ActionType::PassWall || manager->has<MoveAnimation>(actor))
            continue;
        if (queue.front().path.empty())
            startPassing(actor, queue.front());
        else
            finishPassing(actor, queue.front());
    }
    return 1;
}

void PassWall::startPassing(int actor, Action& action)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
    if (!playerHasStamina(kPassWallStamina) || !manager->has<Position2D>(actor) ||
        !manager->has<Position2D>(action.target)) {
        queue.pop_front();
        return;
    }
    const Kelvane::GridPosition from = manager->getComponent<Position2D>(actor).grid();
    const Kelvane::GridPosition wall = manager->getComponent<Position2D>(action.target).grid();
    if (MovementRules::reach(from, wall) >= 2) {
        ItemHelper::postMessage(kWallOutOfReachMessage);
        queue.pop_front();
        return;
    }
    const Kelvane::GridPosition to{stepPast(from.x, wall.x), stepPast(from.y, wall.y), stepPast(from.z, wall.z)};
    RegionMap& map = RegionMap::instance();
    // The level is looked up only for a tile within bounds; null covers both a tile outside the
    // map and a height with no level.
    const LocalMap* level = map.isInBounds(to) ? map.levelAt(to.z) : nullptr;
    // Only sideways: a wall above or below leads nowhere a straight line on one level can reach.
    const Kelvane::PositionList line = Kelvane::linePositions(from, to, kPassWallSteps);
    // An empty line must be refused: stored as the path it would look like a pass not yet begun,
    // and the next update would start and charge it again.
    if (level == nullptr || !level->canEnter(*manager, to, false, true) || to.z != from.z || line.empty()) {
        ItemHelper::postMessage(kCannotPassMessage);
        queue.pop_front();
        return;
    }
    // Every refusal lies above this line, so a pass that cannot happen costs nothing.
    payDeed(actor, kPassWallStamina);
    // Filling the path is what marks the pass as begun. Its last tile is where finishPassing sets
    // the actor down.
    action.path.assign(line.begin(), line.end());
    if (TileLayer* layer = map.findLayer(actor, from))
        layer->moving = true;
    MovementRules::playSound(kPassWallSound);
    MoveAnimation animation;
    animation.kind = 1;
    animation.start = from;
    animation.end = to;
    animation.duration = kPassWallMs;
    manager->addComponent(actor, animation);
}

void PassWall::finishPassing(int actor, Action& action)
{
    // Copied before the pop, which destroys the action that the reference points to.
    const Kelvane::GridPosition to = action.path.back();
    manager->getComponent<Actor>(actor).actionQueue.pop_front();
    if (!manager->has<Position2D>(actor))
        return;
    Position2D& place = manager->getComponent<Position2D>(actor);
    // The map needs the tile being left, so this call has to come before the position is
    // overwritten.
    RegionMap::instance().moveEntity(place.grid(), to, actor);
    place.x = to.x;
    place.y = to.y;
    place.z = to.z;
    // The view was worked out from the old tile and has to be renewed.
    if (manager->has<Sight>(actor))
        manager->getComponent<Sight>(actor).fovDirty = true;
}

int LightUp::update(float)
{
    const int player = ItemHelper::playerEntity();
    if (manager->has<Player>(player)) {
        const int state = manager->getComponent<Player>(player).state;
        // Returning here leaves the queues untouched, so lighting actions wait until the player
        // leaves these states.
        if (state == PlayerState::Settings || state == PlayerState::DeathMessage)
            return 0;
    }
    const std::vector<int> actors = manager->getStorage<Actor>().direct;
    for (auto at = actors.rbegin(); at != actors.rend(); ++at) {
        const int actor = *at;
        std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() ||
            (queue.front().type != ActionType::Lighting && queue.front().type != ActionType::Extinguishing))
            continue;
        const Action& action = queue.front();
        // A target without a LightSource changes nothing, but its action is still removed below.
        // The type is read from the queue's front, so the pop must come last.
        if (manager->has<LightSource>(action.target))
            manager->getComponent<LightSource>(action.target).lit = action.type == ActionType::Lighting;
        queue.pop_front();
    }
    return 0;
}
