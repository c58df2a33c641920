#pragma once
// Until the walking system carries them out, the creatures' steps, walks and waits are taken here, one
// world minute each, so that scenes and the turn benchmark can run whole turns; their blows are the
// fighting system's, which runs after each round. Kept to what those systems will do for the creatures:
// nothing of the player's.

#include <chrono>
#include <cstdint>
#include <vector>

#include "ai/AIFieldOfView.h"
#include "ai/AIGoalActionPlanner.h"
#include "ai/AIMovement.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Moveable.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/combat/EntityAttack.h"
#include "systems/sight/FieldOfView.h"

struct Blow
{
    int attacker;
    int target;
};

class StandInWalker
{
  public:
    explicit StandInWalker(Manager& manager) : manager(manager) {}

    // Returns whether anyone acted.
    bool update()
    {
        const float now = WorldClock::instance().minute;
        bool acted = false;
        for (int entity : manager.view<Actor, Position2D, ArtificialIntelligence, Moveable>()) {
            Actor& actor = manager.getComponent<Actor>(entity);
            if (actor.time + 0.1f > now || actor.actionQueue.empty())
                continue;
            Action& front = actor.actionQueue.front();
            if (front.type == ActionType::MeleeAttacking || front.type == ActionType::FreeAttack) {
                // Left for the fighting system, which charges its own time.
                blows.push_back(Blow{entity, front.target});
                continue;
            }
            acted = true;
            actor.time += 1.0f;
            Moveable& moveable = manager.getComponent<Moveable>(entity);
            const Kelvane::GridPosition chosen{moveable.x, moveable.y, moveable.z};
            if (chosen != Kelvane::noPosition) {
                moveable.x = moveable.y = moveable.z = Kelvane::noPosition.x;
                const bool ontoTarget = front.target != 0 && manager.has<Position2D>(front.target) &&
                                        manager.getComponent<Position2D>(front.target).grid() == chosen;
                if (ontoTarget)
                    actor.actionQueue.pop_front();
                else
                    step(entity, chosen);
                continue;
            }
            if (front.type == ActionType::Moving && front.target == 0 && !front.path.empty()) {
                const Kelvane::GridPosition next = front.path.back();
                front.path.pop_back();
                // A walk that runs into something ends there.
                if (!step(entity, next) || front.path.empty())
                    actor.actionQueue.pop_front();
                continue;
            }
            actor.actionQueue.pop_front();
        }
        return acted;
    }

    std::vector<Blow> blows;

  private:
    bool step(int entity, const Kelvane::GridPosition& to)
    {
        RegionMap& region = RegionMap::instance();
        if (!region.isPassable(manager, to, true, true))
            return false;
        Position2D& position = manager.getComponent<Position2D>(entity);
        Sight& sight = manager.getComponent<Sight>(entity);
        sight.desiredFacing = {to.x - position.x, to.y - position.y};
        region.moveEntity(position.grid(), to, entity);
        position.x = to.x;
        position.y = to.y;
        sight.fovDirty = true;
        return true;
    }

    Manager& manager;
};

// One turn: the player waits a minute and the creatures' systems run until all have caught up.
class StandInTurn
{
  public:
    explicit StandInTurn(Manager& manager)
        : manager(manager), sight(manager), planner(manager), movement(manager), walker(manager), attack(manager)
    {
    }

    void wait(int player)
    {
        WorldClock::instance().advance(1.0f);
        manager.getComponent<Actor>(player).time += 1.0f;
        for (int round = 0; round < 16; ++round) {
            timed(sightMs, [this] { sight.update(16.0f); });
            timed(planMs, [this] { planner.update(16.0f); });
            timed(moveMs, [this] { movement.update(16.0f); });
            const bool walked = walker.update();
            timed(attackMs, [this] { attack.update(16.0f); });
            if (!walked)
                break;
        }
    }

    // Milliseconds spent in each system over all turns so far.
    double sightMs = 0.0;
    double planMs = 0.0;
    double moveMs = 0.0;
    double attackMs = 0.0;

    template <typename Run> static void timed(double& total, Run run)
    {
        const auto begun = std::chrono::steady_clock::now();
        run();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    }

    Manager& manager;
    AIFieldOfView sight;
    AIGoalActionPlanner planner;
    AIMovement movement;
    StandInWalker walker;
    EntityAttack attack;
};

// Positions and queue fronts of every creature, folded into one number: equal after runs from one seed.
// Without `mixIds` only their order counts, for scenes whose entities take new ids each run.
inline std::uint64_t standInSceneHash(Manager& manager, bool mixIds = true)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](std::int64_t value) {
        hash ^= static_cast<std::uint64_t>(value);
        hash *= 1099511628211ull;
    };
    for (int entity : manager.view<Actor, Position2D>()) {
        const Position2D& at = manager.getComponent<Position2D>(entity);
        if (mixIds)
            mix(entity);
        mix(at.x);
        mix(at.y);
        const auto& queue = manager.getComponent<Actor>(entity).actionQueue;
        mix(static_cast<std::int64_t>(queue.size()));
        if (!queue.empty())
            mix(queue.front().type);
    }
    return hash;
}
