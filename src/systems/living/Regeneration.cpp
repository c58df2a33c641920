#include "systems/living/Regeneration.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Kelvane/ecs/StorageLists.h"
#include "components/Actor.h"
#include "components/ExperienceGainer.h"
#include "components/Health.h"
#include "components/Stamina.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"

namespace {

constexpr float kRegenerationStepMs = 50.0f;
constexpr float kStaminaStepMinutes = 10.0f;
constexpr float kLowHealthTutorialBelow = 40.0f;
constexpr int kLowHealthTutorial = 9;
constexpr int kMendingRestAction = 5;
constexpr int kMendingSleepAction = 6;

// Resting or sleeping adds up to a tenth of endurance, one point per ten minutes of it so far.
float restingBonus(Manager& manager, int entity, float now)
{
    if (!manager.has<ExperienceGainer>(entity))
        return 0.0f;
    const Actor& actor = manager.getComponent<Actor>(entity);
    if (actor.actionQueue.empty())
        return 0.0f;
    const Action& front = actor.actionQueue.front();
    if (front.type != kMendingRestAction && front.type != kMendingSleepAction)
        return 0.0f;
    const float endurance = static_cast<float>(getEndurance(manager, entity)) / 10.0f;
    return std::min(endurance, std::floor((now - front.startTime) / 10.0f));
}

} // namespace

float easeTowards(float shown, float real, float maximum, float ms)
{
    if (shown == real)
        return shown;
    const float step = maximum * 0.25f * ms / 1000.0f;
    if (std::abs(real - shown) <= step)
        return real;
    return shown < real ? shown + step : shown - step;
}

int Regeneration::update(float elapsedMs)
{
    accumulator += elapsedMs;
    if (accumulator < kRegenerationStepMs)
        return 0;
    const float steps = std::floor(accumulator / kRegenerationStepMs);
    accumulator -= kRegenerationStepMs * steps;
    regainHealth(kRegenerationStepMs * steps);
    recoverStamina();
    return 0;
}

void Regeneration::regainHealth(float stepMs)
{
    const float now = WorldClock::instance().minute;
    // Mending reads the statistics and adds or drops no component, so every body of the list is taken
    // in place, by its place, on every step.
    const Kelvane::StorageLists bodies(manager->getStorage<Health>());
    const Kelvane::StorageLists<const Actor> actors(manager->getStorage<Actor>());
    for (std::size_t n = bodies.direct().size(); n > 0; --n) {
        const int entity = bodies.direct()[n - 1];
        if (!actors.contains(entity))
            continue;
        Health& health = bodies.components()[n - 1];
        health.previousCurrent = easeTowards(health.previousCurrent, health.current, health.maximum, stepMs);
        if (health.current >= health.maximum) {
            health.lastRegeneration = now;
            continue;
        }
        if (entity == playerEntityId && health.current < kLowHealthTutorialBelow)
            Tutorial::instance().activateSubject(kLowHealthTutorial, false);
        if (health.current <= 0.0f)
            continue;
        if (health.lastRegeneration <= 0.0f)
            health.lastRegeneration = now;
        const float interval = getHealthRegenInterval(*manager, entity);
        const float since = now - health.lastRegeneration;
        if (since < 1.0f || since < interval)
            continue;
        float amount = getHealthRegeneration(*manager, entity);
        if (amount > 0.0f)
            amount += restingBonus(*manager, entity, now);
        health.lastRegeneration += interval;
        health.current += amount;
        if (health.current >= health.maximum) {
            health.current = health.maximum;
            health.lastRegeneration = 0.0f;
        }
        health.current = std::max(health.current, 0.0f);
        if (health.current <= 0.0f)
            manager->deathCandidates.insert(entity);
    }
}

void Regeneration::recoverStamina()
{
    const float now = WorldClock::instance().minute;
    const Kelvane::StorageLists bodies(manager->getStorage<Stamina>());
    for (std::size_t n = bodies.direct().size(); n > 0; --n) {
        const int entity = bodies.direct()[n - 1];
        Stamina& stamina = bodies.components()[n - 1];
        if (stamina.fatigue >= stamina.stamina) {
            stamina.lastRegeneration = now;
            continue;
        }
        if (stamina.lastRegeneration <= 0.0f)
            stamina.lastRegeneration = now;
        if (now - stamina.lastRegeneration < kStaminaStepMinutes)
            continue;
        const float amount = getStaminaRegeneration(*manager, entity);
        if (amount <= 0.0f)
            continue;
        stamina.lastRegeneration += kStaminaStepMinutes;
        stamina.stamina -= amount;
        if (stamina.stamina < stamina.fatigue) {
            stamina.stamina = stamina.fatigue;
            stamina.lastRegeneration = now;
        }
    }
}
