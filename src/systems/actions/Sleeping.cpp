/*
 * Runs the sleep actions at the front of actors' queues, lowering fatigue and stamina until the
 * sleep ends. Each update passes the due sleepers to sleepStep, which decides whether they wake;
 * if not, reduceFatigue applies the rest gained, scaled by restingFactor. The player's step moves
 * the world clock, while other sleepers follow that clock through their own actor time. A true
 * result travels back to update, which takes the finished action off the queue.
 */
#include <algorithm>
#include <deque>

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/RestingPlace.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kSleptEnoughMessage = 64;
constexpr int kWokenByNeedsMessage = 148;
constexpr int kWokeUpMessage = 149;
// A sleep that ends must say why: rested from the start, or cut short before the fatigue was gone.
constexpr int kNotTiredMessage = 776;
constexpr int kStillTiredMessage = 777;
constexpr int kPressingNeedStage = 9;
// Fatigue from which hunger and thirst no longer wake a sleeper: at 89 they can, at 90 the sleep
// goes on.
constexpr float kTooTiredToWake = 90.0f;
constexpr float kPlainRestingPlace = 100.0f;

// Sleep till evening ends from late evening to the small hours, sleep till early morning from early
// morning to evening.
bool sleepConditionMet(int type, const Stamina& stamina, int phase)
{
    if (type == ActionType::Sleeping)
        return stamina.fatigue == 0.0f;
    // The range wraps: phases from 9 up and 0 to 2 are evening, so phase 10 ends a sleep till dusk
    // and phase 5 ends the other timed sleep.
    const bool evening = phase >= 9 || phase <= 2;
    if (type == ActionType::SleepingUntilDusk)
        return evening;
    return !evening;
}
} // namespace

int Sleeping::update(float elapsedMs)
{
    const int player = MovementRules::player();
    const float now = WorldClock::instance().minute;
    for (const int entity : manager->view<Actor, Stamina, Name>()) {
        Actor& actor = manager->getComponent<Actor>(entity);
        if (actor.actionQueue.empty() || !ActionType::isSleep(actor.actionQueue.front().type))
            continue;
        // With the clock at 500.5 an actor at 500 still waits. One update gives a sleeper one
        // minute at most, so an actor ten minutes behind needs ten updates.
        if (entity != player && now - actor.time < 1.0f)
            continue;
        const bool logging = selectEntityLog(*manager, entity);
        if (logging)
            Kelvane::getLogger("")->info("Sleeping: Time available {}", now - actor.time);
        if (entity == player && manager->componentCount(Kelvane::componentTypeId<Party>) > 0)
            putPartyToSleep();
        if (sleepStep(entity, elapsedMs, actor, manager->getComponent<Stamina>(entity))) {
            if (logging)
                Kelvane::getLogger("")->info("Sleeping: Finished sleeping");
            actor.actionQueue.pop_front();
        }
    }
    return 1;
}

// Returns true when the sleep is over. Needs are tested first, then the wake-up condition, and
// only then does time pass, so a sleep that is already over costs no minutes.
bool Sleeping::sleepStep(int sleeper, float elapsedMs, Actor& actor, Stamina& stamina)
{
    const int player = MovementRules::player();
    const bool isPlayer = sleeper == player;
    if (stamina.fatigue < kTooTiredToWake && manager->has<Consumer>(sleeper) && (!isPlayer || gameDifficulty != 0)) {
        const Consumer& consumer = manager->getComponent<Consumer>(sleeper);
        if (consumer.thirstStage >= kPressingNeedStage || consumer.hungerStage >= kPressingNeedStage) {
            if (isPlayer)
                ItemHelper::postMessage(kWokenByNeedsMessage);
            return true;
        }
    }
    WorldClock& clock = WorldClock::instance();
    const int type = actor.actionQueue.front().type;
    if (sleepConditionMet(type, stamina, clock.phase)) {
        if (isPlayer)
            ItemHelper::postMessage(type == ActionType::Sleeping ? kNotTiredMessage : kWokeUpMessage);
        return true;
    }
    if (!isPlayer) {
        if (clock.minute >= actor.time + 1.0f)
            return reduceFatigue(sleeper, actor, stamina, 1.0f);
        return false;
    }
    if (!playerClockStepDue(*manager, gathered, elapsedMs))
        return false;
    const float minutes = restClockStep(*manager);
    // The clock moves before reduceFatigue, which compares the new minute with the action's time
    // limit and adds the same minutes to the player's own time.
    clock.advance(minutes);
    if (manager->has<Sight>(sleeper))
        manager->getComponent<Sight>(sleeper).fovDirty = true;
    gathered = 0.0f;
    return reduceFatigue(sleeper, actor, stamina, minutes);
}

// A factor of 1, willpower 25 and 10 minutes take 5 off fatigue and 10 off stamina. Returns true
// only for a plain sleep that has ended; the timed kinds end by the clock's phase in sleepStep.
bool Sleeping::reduceFatigue(int sleeper, Actor& actor, Stamina& stamina, float minutes)
{
    // A bad place or a negative bonus never tires the sleeper further.
    const float reduction =
        std::max(0.0f, restingFactor(sleeper) * static_cast<float>(getWillpower(*manager, sleeper)) / 50.0f * minutes);
    stamina.fatigue -= reduction;
    stamina.stamina = std::max(0.0f, stamina.stamina - 2.0f * reduction);
    actor.time += minutes;
    if (debugLogging())
        Kelvane::getLogger("")->info("Sleeping: Reduced fatigue {}, current fatigue {}", reduction, stamina.fatigue);
    stamina.fatigue = std::max(0.0f, stamina.fatigue);
    // Stamina may not fall below the fatigue left: from fatigue 30 and stamina 35, a reduction of
    // 10 gives 20 and 15, so stamina is raised to 20.
    stamina.stamina = std::max(stamina.stamina, stamina.fatigue);
    const Action& sleep = actor.actionQueue.front();
    if (sleep.type != ActionType::Sleeping)
        return false;
    // A sleep that removes nothing would never end: on the easiest difficulty hunger does not wake the
    // player either, and the clock would run for ever.
    if (stamina.fatigue == 0.0f || WorldClock::instance().minute >= sleep.timeLimit || reduction <= 0.0f) {
        if (sleeper == MovementRules::player())
            ItemHelper::postMessage(stamina.fatigue == 0.0f ? kSleptEnoughMessage : kStillTiredMessage);
        return true;
    }
    return false;
}

// Gives the quality of the place as a multiplier: a bed of 150 with a bonus of 0.2 gives 1.2 * 150
// / 100 = 1.8. The call has a side effect, since a member may claim the bed it lies on.
float Sleeping::restingFactor(int sleeper)
{
    float place = kPlainRestingPlace;
    if (manager->has<Position2D>(sleeper)) {
        for (const TileLayer& layer : RegionMap::instance().tileAt(manager->getComponent<Position2D>(sleeper).grid())) {
            if (layer.entityId == 0 || !manager->has<RestingPlace>(layer.entityId))
                continue;
            // The first resting place on the tile replaces the plain 100 even when it is worse; a
            // carried one below counts only when better.
            place = static_cast<float>(manager->getComponent<RestingPlace>(layer.entityId).value);
            claimRestingPlace(sleeper, layer.entityId);
            break;
        }
    }
    if (manager->has<Equipment>(sleeper)) {
        for (const std::uint32_t item : manager->getComponent<Equipment>(sleeper).backpack) {
            const int carried = static_cast<int>(item);
            if (carried == 0 || !manager->has<RestingPlace>(carried))
                continue;
            const int value = manager->getComponent<RestingPlace>(carried).value;
            if (value > static_cast<int>(place))
                place = static_cast<float>(value);
        }
    }
    // The bonus is the player's whoever sleeps.
    const Passive bonus = SkillDatabase::instance().findPassiveWithEffect(*manager, MovementRules::player(),
                                                                          PassivePropertyKind::RestingBonus, 9);
    for (const PassiveProperty& property : bonus.properties) {
        if (property.kind == PassivePropertyKind::RestingBonus)
            return (1.0f + property.value.asFloat()) * place / 100.0f;
    }
    return place / 100.0f;
}

// Ownership is recorded on both sides, in the place's owner and the member's value1. A member
// whose value1 is set claims nothing more, so the repeated calls during a sleep change nothing.
void Sleeping::claimRestingPlace(int sleeper, int place)
{
    if (sleeper == MovementRules::player() || !manager->has<Member>(sleeper) ||
        manager->getComponent<Member>(sleeper).value1 != 0 || !manager->has<Ownership>(place))
        return;
    Ownership& ownership = manager->getComponent<Ownership>(place);
    // An owner that no longer has an Actor does not keep the place.
    if (ownership.owner != 0 && manager->has<Actor>(ownership.owner))
        return;
    ownership.owner = sleeper;
    manager->getComponent<Member>(sleeper).value1 = static_cast<std::uint32_t>(place);
}

void Sleeping::putPartyToSleep()
{
    for (const int member : manager->view<Actor, Party>()) {
        std::deque<Action>& queue = manager->getComponent<Actor>(member).actionQueue;
        // Runs on each update of the player's sleep: a member whose last action is already
        // Sleeping keeps its queue, or its sleep would be started anew every time.
        if (queue.empty() || queue.back().type == ActionType::Sleeping)
            continue;
        queue.clear();
        const Kelvane::GridPosition at =
            manager->has<Position2D>(member) ? manager->getComponent<Position2D>(member).grid() : Kelvane::noPosition;
        // A plain sleep without fatigue would end in sleepStep at once, so a rested member stands
        // idle instead.
        const bool tired = manager->has<Stamina>(member) && manager->getComponent<Stamina>(member).fatigue > 0.0f;
        if (tired)
            queue.emplace_back(ActionType::Sleeping, "Sleep", 0, at, 0.0f);
        else
            queue.emplace_back(ActionType::Standing, "Idle", 0, at, 0.0f);
    }
}
