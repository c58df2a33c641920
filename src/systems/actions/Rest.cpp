#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "Kelvane/ecs/StorageLists.h"
#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/actions/RacePassives.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/movement/MovementRules.h"
#include "systems/sight/PlayerSight.h"

namespace {
constexpr int kRestMessage = 61;
constexpr int kHealedMessage = 63;
constexpr int kCollapseMessage = 87;
constexpr int kAlreadyRestedMessage = 782;
constexpr int kOnlySleepHelpsMessage = 783;
constexpr int kRestSound = 36;
constexpr int kRestWithFoodSound = 53;
constexpr int kFatigueTutorial = 11;
constexpr int kNoFatigueOption = 6;
constexpr float kCollapseSleepMinutes = 120.0f;
constexpr float kShownStaminaPerSecond = 0.25f;

bool restPaysWithFood(Manager& manager, int rester)
{
    return manager.has<Consumer>(rester) && hasRacePassive(manager, rester, RacePassive::EatsResources);
}

bool restIsTireless(Manager& manager, int rester)
{
    if (RegionMap::instance().worldChanges.fatigueDisabled)
        return true;
    if (!manager.has<Tags>(rester))
        return false;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    for (const std::string& tag : manager.getComponent<Tags>(rester).tags) {
        if (characters.tagHasOption(tag, kNoFatigueOption))
            return true;
    }
    return false;
}

// Whether the player sees where the rester stands: its ground, not its own layer, which keeps the seen
// flag it had when it walked out of view.
bool restLayerVisible(Manager& manager, int entity)
{
    if (!manager.has<Position2D>(entity))
        return false;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(entity).grid();
    return std::as_const(RegionMap::instance()).findLayer(entity, at) != nullptr &&
           PlayerSight::seenOnLevelInView(manager, at);
}

// The line is the rester's name before the text, so the text has no placeholder.
void postRestLine(Manager& manager, int rester)
{
    const Kelvane::TextLabel& message = MessageDatabase::instance().getMessage(kRestMessage);
    const std::string name = manager.has<Name>(rester) ? manager.getComponent<Name>(rester).getFullName() : "";
    MessageLog::instance().add(Kelvane::TextLabel(name + " " + message.text, message.color, message.alignment));
}
} // namespace

float restClockStep(Manager& manager)
{
    const int player = MovementRules::player();
    if (!manager.has<Position2D>(player))
        return 10.0f;
    const std::string playerTag = CharacterDatabase::instance().getPlayerTag();
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    int nearest = std::numeric_limits<int>::max();
    for (const int entity : manager.view<Position2D, ArtificialIntelligence>()) {
        const std::vector<std::string>& enemies = manager.getComponent<ArtificialIntelligence>(entity).enemies;
        if (std::find(enemies.begin(), enemies.end(), playerTag) == enemies.end())
            continue;
        nearest = std::min(nearest, MovementRules::reach(at, manager.getComponent<Position2D>(entity).grid()));
    }
    if (nearest <= 20)
        return 1.0f;
    return nearest <= 30 ? 3.0f : 10.0f;
}

bool playerClockStepDue(Manager& manager, float& gathered, float elapsedMs)
{
    const WorldClock& clock = WorldClock::instance();
    gathered += elapsedMs;
    const float interval = clock.busyMinuteInterval;
    if (gathered < interval)
        return false;
    return gathered >= 5.0f * interval || manager.actorsCaughtUp(clock.minute);
}

int Rest::update(float elapsedMs)
{
    const int player = MovementRules::player();
    WorldClock& clock = WorldClock::instance();
    // Every actor is looked over on every step and few rest: their parts are read straight from the
    // lists, taken once here.
    const Kelvane::StorageLists staminas(manager->getStorage<Stamina>());
    const Kelvane::StorageLists actors(manager->getStorage<Actor>());
    for (const int entity : manager->view<Health, Stamina, Name, Actor>()) {
        if (entity == player && manager->has<Player>(player) &&
            manager->getComponent<Player>(player).state == PlayerState::DeathMessage)
            continue;
        Stamina& stamina = staminas.of(entity);
        if (entity == player || manager->has<Party>(entity))
            smoothShownStamina(stamina, elapsedMs);
        Actor& actor = actors.of(entity);
        if (actor.actionQueue.empty())
            continue;
        const int type = actor.actionQueue.front().type;
        if (type != ActionType::Resting && type != ActionType::RestingUntilHealed)
            continue;
        if (entity != player && !(clock.minute - 1.0f > actor.time))
            continue;
        const bool logging = selectEntityLog(*manager, entity);
        const Health& health = manager->getComponent<Health>(entity);
        if (type == ActionType::RestingUntilHealed && health.current >= health.maximum) {
            actor.actionQueue.pop_front();
            if (logging)
                Kelvane::getLogger("")->info("Rest: Finished resting");
            if (entity == player) {
                ItemHelper::postMessage(kHealedMessage);
                gathered = 0.0f;
            }
            continue;
        }
        if (entity == player && !pacePlayer(elapsedMs, type == ActionType::RestingUntilHealed
                                                            ? restClockStep(*manager)
                                                            : 1.0f))
            continue;
        restStep(entity, stamina, actor);
        if (type == ActionType::Resting || health.current >= health.maximum) {
            if (logging)
                Kelvane::getLogger("")->info("Rest: Finished resting");
            actor.actionQueue.pop_front();
        }
        checkCollapse(entity, stamina, actor);
        announceRest(entity, actor);
    }
    return 1;
}

bool Rest::pacePlayer(float elapsedMs, float minutes)
{
    if (!playerClockStepDue(*manager, gathered, elapsedMs))
        return false;
    WorldClock::instance().advance(minutes);
    const int player = MovementRules::player();
    if (manager->has<Sight>(player))
        manager->getComponent<Sight>(player).fovDirty = true;
    gathered = 0.0f;
    return true;
}

void Rest::smoothShownStamina(Stamina& stamina, float elapsedMs)
{
    const float most = stamina.maxStamina * kShownStaminaPerSecond * elapsedMs / 1000.0f;
    const float gap = stamina.stamina - stamina.previousStamina;
    if (std::abs(gap) <= most)
        stamina.previousStamina = stamina.stamina;
    else
        stamina.previousStamina += gap > 0.0f ? most : -most;
}

void Rest::restStep(int rester, Stamina& stamina, Actor& actor)
{
    const bool logging = debugLogging();
    const int player = MovementRules::player();
    if (stamina.fatigue >= stamina.stamina) {
        if (logging)
            Kelvane::getLogger("")->info("Rest: Unable to rest because of fatigue.");
        // A rest that can win nothing back says why, rather than pass for one that worked.
        if (rester == player)
            ItemHelper::postMessage(stamina.fatigue > 0.0f ? kOnlySleepHelpsMessage : kAlreadyRestedMessage);
        return;
    }
    const bool paysWithFood = restPaysWithFood(*manager, rester);
    if (rester == player) {
        const int last = actor.actionQueue.empty() ? 0 : actor.actionQueue.back().type;
        // No rest sound in the middle of fishing or crafting.
        if (last != ActionType::Production && last != ActionType::Creating)
            MovementRules::playSound(paysWithFood ? kRestWithFoodSound : kRestSound);
    }
    const float regain = static_cast<float>(getWillpower(*manager, rester)) * 1.5f + 10.0f;
    stamina.stamina -= regain;
    float fraction = 1.0f;
    if (stamina.stamina < stamina.fatigue) {
        fraction = (stamina.stamina - stamina.fatigue) / regain + 1.0f;
        stamina.stamina = stamina.fatigue;
    }
    if (logging)
        Kelvane::getLogger("")->info("Rest: regained stamina {}", regain);
    if (!restIsTireless(*manager, rester)) {
        const float endurance = static_cast<float>(getEndurance(*manager, rester));
        float gain = std::max(0.1f, 1.0f - endurance / 100.0f) * 3.0f * fraction + 0.1f;
        if (gain < 0.1f)
            gain = 0.0f;
        stamina.fatigue = std::min(stamina.fatigue + gain, stamina.maxFatigue);
        stamina.stamina = std::max(stamina.stamina, stamina.fatigue);
        if (logging)
            Kelvane::getLogger("")->info("Rest: gained fatigue {}", gain);
        if (rester == player)
            Tutorial::instance().activateSubject(kFatigueTutorial, false);
    }
    if (paysWithFood)
        consumeFoodForRest(*manager, rester, regain, fraction);
}

void Rest::checkCollapse(int rester, Stamina& stamina, Actor& actor)
{
    if (stamina.fatigue < stamina.maxFatigue)
        return;
    stamina.fatigue = stamina.maxFatigue;
    if (debugLogging())
        Kelvane::getLogger("")->info("Rest: dropped unconscious, adding sleep action.");
    const float now = WorldClock::instance().minute;
    Action sleep(ActionType::Sleeping, "Sleep");
    sleep.startTime = now;
    sleep.timeLimit = now + kCollapseSleepMinutes;
    actor.actionQueue.push_front(std::move(sleep));
    if (rester == MovementRules::player() || restLayerVisible(*manager, rester))
        ItemHelper::postMessage(kCollapseMessage, ItemHelper::creatureDisplayName(*manager, rester));
}

void Rest::announceRest(int rester, Actor& actor)
{
    const bool resting = !actor.actionQueue.empty() && (actor.actionQueue.front().type == ActionType::Resting ||
                                                        actor.actionQueue.front().type == ActionType::RestingUntilHealed);
    if (rester == MovementRules::player()) {
        if (!actor.actionQueue.empty() && actor.actionQueue.front().type == ActionType::Resting)
            postRestLine(*manager, rester);
        return;
    }
    actor.time += 1.0f;
    if (!resting && restLayerVisible(*manager, rester))
        postRestLine(*manager, rester);
}
