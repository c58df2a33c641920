/*
 * Lowers food and water with world time and turns an empty need into a worse stage, and the last
 * stage into death. Real time only sets how often this is looked at; how far a need falls follows
 * from the whole intervals of clock time since its last step. For each player entity progress
 * first tries to eat and drink, then eases the shown values, then takes off hunger and thirst. An
 * empty need goes to overflow, which raises the stage and calls starve at the last one. Death is
 * only marked here, by health 0 and an entry among the death candidates.
 */
#include "systems/living/ProgressNeeds.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/GameDifficulty.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/living/Regeneration.h"

namespace {

constexpr float kNeedsStepMs = 50.0f;
// Stages rise by 2, so a need that starts at 0 has to run empty five times to get here.
constexpr int kLastNeedStage = 10;
constexpr float kFreshUnit = 100.0f;
constexpr int kHungerDeathMessage = 55;
constexpr int kThirstDeathMessage = 56;
constexpr int kNeedsTutorial = 15;
constexpr float kNeedsTutorialBelow = 20.0f;
// Also eats or drinks at exactly this value.
constexpr float kInNeedAtOrBelow = 10.0f;
constexpr int kNeedsSleepingAction = 6;
constexpr int kAutoEatAction = 1;
constexpr int kAutoDrinkAction = 2;
constexpr int kUndrinkableLiquid = 4;
constexpr int kHungerCause = 1;

// Race traits that change the needs.
struct NeedTraits
{
    bool noNeeds = false;          // 18 and 22
    bool fastThirstNoHunger = false; // 6
    bool noHunger = false;         // 9
    bool foodStaysEmpty = false;   // 20, which also stops thirst
};

// An empty race has no traits, so all needs apply. The entity must have a Humanoid component.
NeedTraits needTraitsOf(Manager& manager, int entity)
{
    NeedTraits traits;
    const std::string& race = manager.getComponent<Humanoid>(entity).race;
    if (race.empty())
        return traits;
    const Race& record = CharacterDatabase::instance().getRaceById(race);
    traits.noNeeds = record.hasPassiveEffect(18) || record.hasPassiveEffect(22);
    traits.fastThirstNoHunger = record.hasPassiveEffect(6);
    traits.noHunger = record.hasPassiveEffect(9);
    traits.foodStaysEmpty = record.hasPassiveEffect(20);
    return traits;
}

bool isSleeping(Manager& manager, int entity)
{
    if (!manager.has<Actor>(entity))
        return false;
    const Actor& actor = manager.getComponent<Actor>(entity);
    // Only the action at the front counts; sleep that is still waiting in the queue does not slow
    // the needs.
    return !actor.actionQueue.empty() && actor.actionQueue.front().type == kNeedsSleepingAction;
}

// Whole intervals passed since `last`; none for an interval of 0 or less, which would make them endless.
int intervalsPassed(float now, float last, float interval)
{
    // Exactly one interval does not count yet. With an interval of 5, a gap of 5 gives 0 and a gap
    // of 12 gives 2.
    if (interval <= 0.0f || now - last <= interval)
        return 0;
    return static_cast<int>(std::floor((now - last) / interval));
}

// Both callers check for an Actor first, and the entity comes from the Player storage, so neither
// component is tested here. A set target position counts as busy, even with an empty queue.
bool idleForAutoAction(Manager& manager, int entity)
{
    const Actor& actor = manager.getComponent<Actor>(entity);
    return actor.actionQueue.empty() && manager.getComponent<Player>(entity).targetPosition == Kelvane::noPosition;
}

} // namespace

int ProgressNeeds::update(float elapsedMs)
{
    accumulator += elapsedMs;
    if (accumulator < kNeedsStepMs)
        return 0;
    // Keeps the part of a step left over: 130 ms leaves 30, so the pace does not drift with the
    // frame rate.
    accumulator -= kNeedsStepMs * std::floor(accumulator / kNeedsStepMs);
    const std::vector<int> players = manager->getStorage<Player>().direct;
    for (std::size_t n = players.size(); n > 0; --n) {
        const int entity = players[n - 1];
        // progress and what it calls fetch Consumer, Health, Humanoid and Name without asking, so
        // an entity lacking one must be left out here.
        if (manager->has<Consumer>(entity) && manager->has<Health>(entity) && manager->has<Glyph>(entity) &&
            manager->has<Humanoid>(entity) && manager->has<Position2D>(entity) && manager->has<Name>(entity))
            progress(entity, elapsedMs);
    }
    return 0;
}

// Does one step for one entity. The auto actions and the shown values come before the exit for
// races without needs, so both still work for them.
void ProgressNeeds::progress(int entity, float frameMs)
{
    const bool isPlayer = entity == playerEntityId;
    if (!isPlayer) {
        // Stages of entities other than the player are put back to 0 each step, so an empty need
        // is only refilled for them and does not build up to starving.
        Consumer& consumer = manager->getComponent<Consumer>(entity);
        consumer.hungerStage = 0;
        consumer.thirstStage = 0;
    }
    const NeedTraits traits = needTraitsOf(*manager, entity);
    autoEat(entity, manager->getComponent<Consumer>(entity));
    autoDrink(entity, manager->getComponent<Consumer>(entity));
    {
        Consumer& consumer = manager->getComponent<Consumer>(entity);
        consumer.shownFood = easeTowards(consumer.shownFood, consumer.food, consumer.maxFood, frameMs);
        consumer.shownWater = easeTowards(consumer.shownWater, consumer.water, consumer.maxWater, frameMs);
    }
    if (traits.noNeeds)
        return;
    const float now = WorldClock::instance().minute;
    // Stretches the intervals, so needs fall ten times slower asleep and three times slower in a
    // region with a negative index. Sleep wins where both hold.
    const float multiplier = isSleeping(*manager, entity) ? 10.0f : RegionMap::instance().regionIndex < 0 ? 3.0f : 1.0f;
    const float willpower = static_cast<float>(getWillpower(*manager, entity));
    // Willpower softens each fall: 30 gives 0.7 per interval. From 90 upwards it stays at 0.1, so
    // needs never stop falling altogether.
    const float fall = std::max(1.0f - willpower / 100.0f, 0.1f);

    Consumer& consumer = manager->getComponent<Consumer>(entity);
    const float hungerInterval = consumer.foodInterval * multiplier;
    if (const int n = intervalsPassed(now, consumer.lastFoodStep, hungerInterval);
        n > 0 && !traits.fastThirstNoHunger && !traits.noHunger) {
        consumer.food -= fall * static_cast<float>(n);
        if (consumer.food <= 0.0f)
            overflow(entity, true, traits.foodStaysEmpty);
        // Moves on by the counted intervals and not to now, which keeps the remainder. After a gap
        // of 12 with an interval of 5, it advances by 10 and the other 2 count towards the next
        // fall. The component is fetched again because overflow may have moved it.
        manager->getComponent<Consumer>(entity).lastFoodStep += static_cast<float>(n) * hungerInterval;
    }
    Consumer& drinker = manager->getComponent<Consumer>(entity);
    float thirstInterval = drinker.waterInterval * multiplier;
    // Half the interval means twice the thirst.
    if (traits.fastThirstNoHunger)
        thirstInterval /= 2.0f;
    if (const int n = intervalsPassed(now, drinker.lastWaterStep, thirstInterval); n > 0 && !traits.foodStaysEmpty) {
        drinker.water -= fall * static_cast<float>(n);
        if (drinker.water <= 0.0f)
            overflow(entity, false, false);
        manager->getComponent<Consumer>(entity).lastWaterStep += static_cast<float>(n) * thirstInterval;
    }
    const Consumer& after = manager->getComponent<Consumer>(entity);
    if (isPlayer && (after.food < kNeedsTutorialBelow || after.water < kNeedsTutorialBelow))
        Tutorial::instance().activateSubject(kNeedsTutorial, false);
}

// Handles a need that has fallen to 0 or below: a fresh measure and a worse stage while stages are
// left, otherwise starving.
void ProgressNeeds::overflow(int entity, bool hunger, bool keepsFoodEmpty)
{
    const bool isPlayer = entity == playerEntityId;
    if (isPlayer)
        ItemHelper::refreshInventoryState(*manager, entity);
    // Refreshing the inventory may have moved the storage; write through fresh references.
    Consumer& consumer = manager->getComponent<Consumer>(entity);
    float& need = hunger ? consumer.food : consumer.water;
    int& level = hunger ? consumer.hungerStage : consumer.thirstStage;
    // For this trait empty food has no consequence: the stage does not rise and nobody starves.
    if (hunger && keepsFoodEmpty) {
        need = 0.0f;
        return;
    }
    // From stage 0 the need goes to stage 2 with 100 again, and what it fell below 0 is forgotten.
    // From 8 the step lands exactly on 10, which passes both checks below and reaches starve at
    // once.
    if (level < kLastNeedStage) {
        level += 2;
        if (level < kLastNeedStage) {
            need = kFreshUnit;
            return;
        }
        if (level > kLastNeedStage) {
            if (!isPlayer)
                level = 9;
            return;
        }
    } else {
        // Already at the last stage: the need is held at 0 instead of sinking further, and starve
        // is called again each time.
        need = 0.0f;
        level = kLastNeedStage;
    }
    starve(entity, hunger);
}

void ProgressNeeds::starve(int entity, bool hunger)
{
    if (entity != playerEntityId) {
        Consumer& consumer = manager->getComponent<Consumer>(entity);
        (hunger ? consumer.hungerStage : consumer.thirstStage) = 9;
        return;
    }
    // At difficulty 0 the player stays at the last stage with an empty need, but does not die of
    // it.
    if (gameDifficulty == 0)
        return;
    Health& health = manager->getComponent<Health>(entity);
    health.current = std::clamp(health.current - 10000.0f, 0.0f, health.maximum);
    health.deathCause = kHungerCause;
    ItemHelper::postMessage(hunger ? kHungerDeathMessage : kThirstDeathMessage,
                            manager->getComponent<Name>(entity).getFullName());
    // Health at 0 does not carry out the death; the systems that handle dying find the entity
    // through this set.
    manager->deathCandidates.insert(entity);
}

// Only for the player, and only once food is down to 10 or a hunger stage has been reached. The
// first item in backpack order with nutrition above 0 is taken, not the best one.
void ProgressNeeds::autoEat(int entity, Consumer& consumer)
{
    if (entity != playerEntityId || (consumer.food > kInNeedAtOrBelow && consumer.hungerStage == 0) ||
        !manager->has<Equipment>(entity))
        return;
    int meal = 0;
    for (std::uint32_t item : manager->getComponent<Equipment>(entity).backpack) {
        const int id = static_cast<int>(item);
        if (id != 0 && manager->has<Food>(id) && manager->getComponent<Food>(id).nutrition > 0) {
            meal = id;
            break;
        }
    }
    if (meal == 0)
        return;
    // Without an Actor there is no queue to act through, so the meal is eaten on the spot and
    // handed over as used up.
    if (!manager->has<Actor>(entity)) {
        feedEntity(*manager, entity, manager->getComponent<Food>(meal).nutrition);
        manager->getComponent<Equipment>(entity).usedUpItems.push_back(static_cast<std::uint32_t>(meal));
        return;
    }
    // The eating system carries it out.
    if (idleForAutoAction(*manager, entity))
        manager->getComponent<Actor>(entity).actionQueue.push_front(Action(kAutoEatAction, "Eat", meal));
}

// The counterpart of autoEat for water: the same threshold and the same choice of the first
// fitting item.
void ProgressNeeds::autoDrink(int entity, Consumer& consumer)
{
    if (entity != playerEntityId || (consumer.water > kInNeedAtOrBelow && consumer.thirstStage == 0) ||
        !manager->has<Equipment>(entity))
        return;
    int drink = 0;
    for (std::uint32_t item : manager->getComponent<Equipment>(entity).backpack) {
        const int id = static_cast<int>(item);
        if (id == 0 || !manager->has<LiquidSource>(id))
            continue;
        const LiquidSource& source = manager->getComponent<LiquidSource>(id);
        // A covered vessel is not drunk from, as production does not draw on one.
        if (!source.open && source.liquidType != kUndrinkableLiquid && (source.amount > 0 || source.amount == -1)) {
            drink = id;
            break;
        }
    }
    if (drink == 0)
        return;
    if (manager->has<Actor>(entity)) {
        // The drinking system carries it out.
        if (idleForAutoAction(*manager, entity))
            manager->getComponent<Actor>(entity).actionQueue.push_front(Action(kAutoDrinkAction, "Drink", drink));
        return;
    }
    const int amount = manager->getComponent<LiquidSource>(drink).amount;
    const float taken = quenchThirst(*manager, entity, amount);
    ItemQueue& usedUp = manager->getComponent<Equipment>(entity).usedUpItems;
    if (manager->has<Stackable>(drink)) {
        usedUp.push_back(static_cast<std::uint32_t>(drink));
        return;
    }
    // An amount of -1 marks a source that does not run dry, so nothing is taken off it.
    if (amount == -1)
        return;
    // Rounded up, so a part of a unit costs a whole one: 2.3 taken spends 3.
    const int spent = static_cast<int>(std::ceil(taken));
    manager->getComponent<LiquidSource>(drink).amount -= spent;
    // A vessel that is also a Container stays in the backpack when emptied; another source is used
    // up with its last unit.
    if (spent == amount && !manager->has<Container>(drink))
        usedUp.push_back(static_cast<std::uint32_t>(drink));
}
