/*
 * Charges the stamina for a piece of work and decides when a worker's next minute is due. Stamina
 * counts upward from rested to maxStamina, and a cost that no longer fits either puts a rest in
 * front of the work or removes the work from the queue. The player is paced by real time gathered
 * in pendingMs and moves the world clock along; other workers follow that clock through their own
 * actor time.
 */
#include "systems/crafting/Crafting.h"

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kTooTiredMessage = 58;
// Fatigue from which resting no longer restores enough to go on.
constexpr float kWornOutFatigue = 80.0f;
} // namespace

bool Crafting::useStamina(int entity, float cost)
{
    return useStamina(entity, cost, TiredLines{});
}

bool Crafting::useStamina(int entity, float cost, const TiredLines& lines)
{
    if (!manager->has<Stamina>(entity))
        return true;
    Stamina& stamina = manager->getComponent<Stamina>(entity);
    // Costs below 1 are raised to 1: with 99.5 of 100 spent, a cost of 0.75 makes 100.5 and is
    // refused.
    const float spent = std::max(1.0f, cost) + stamina.stamina;
    if (spent <= stamina.maxStamina) {
        stamina.stamina = spent;
        return true;
    }
    if (entity == playerEntity())
        ItemHelper::postMessage(kTooTiredMessage);
    std::deque<Action>& queue = manager->getComponent<Actor>(entity).actionQueue;
    const bool logging = debugLogging();
    // Rest restores no stamina below the fatigue: when even that leaves no room for the step, resting
    // and trying again would go on for ever, the line above written each time.
    const bool restHelps = stamina.fatigue + std::max(1.0f, cost) <= stamina.maxStamina;
    // With a maximum of 100 and a cost of 1, fatigue 70 leads to a rest and fatigue 85 to giving
    // up. With a maximum of 60, fatigue 59.5 gives up too, since 60.5 would not fit.
    if (stamina.fatigue < kWornOutFatigue && restHelps) {
        queue.emplace_front(ActionType::Resting, "Rest");
        if (logging)
            Kelvane::getLogger("")->info("{}", lines.rest);
    } else {
        if (!queue.empty())
            queue.pop_front();
        if (logging)
            Kelvane::getLogger("")->info("{}", lines.giveUp);
    }
    return false;
}

bool Crafting::minuteDue(int entity, Actor& actor, float elapsedMs, bool refreshOthersSight)
{
    WorldClock& clock = WorldClock::instance();
    const bool isPlayer = entity == playerEntity();
    if (isPlayer) {
        pendingMs += elapsedMs;
        // The gathered time is not reduced here. paced takes the interval off after the step, or
        // sets it to 0 when the work is finished.
        if (pendingMs < minuteMs())
            return false;
        clock.advance(1.0f);
    } else if (clock.minute < actor.time + 1.0f) {
        return false;
    }
    actor.time += 1.0f;
    if ((isPlayer || refreshOthersSight) && manager->has<Sight>(entity))
        manager->getComponent<Sight>(entity).fovDirty = true;
    return true;
}

int Crafting::playerEntity()
{
    return MovementRules::player();
}

float Crafting::minuteMs()
{
    return WorldClock::instance().busyMinuteInterval;
}
