/*
 * Takes eating and drinking actions off the front of actors' queues and carries them out, at most
 * one of each kind per actor in an update. The action is removed before anything is checked, so a
 * failed attempt is not repeated. Race passives decide what an entity may consume, and the effect
 * on hunger and thirst is left to feedEntity and quenchThirst. Consumed things are not deleted
 * here but listed in the user's Equipment as used up, and a drinker killed by blood is likewise
 * only entered among the death candidates.
 */
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Food.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/character/CharacterDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "platform/AchievementTable.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/actions/EatAndDrink.h"
#include "systems/actions/RacePassives.h"
#include "systems/items/ItemHelper.h"
#include "systems/items/NeedsAndWear.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kBloodHurtMessage = 34;
constexpr int kRottingBodyMessage = 40;
constexpr int kOutOfRangeMessage = 88;
constexpr int kAteMessage = 98;
constexpr int kDrankMessage = 172;
constexpr int kEmptySourceMessage = 173;
constexpr int kDrankDeeplyMessage = 174;
constexpr int kEatSound = 30;
constexpr int kEatResourceSound = 51;
constexpr int kDrinkSound = 31;
constexpr int kDrinkBloodSound = 32;
constexpr int kBloodType = 4;
constexpr int kBloodTrueDamage = 9;
constexpr int kBloodAchievement = 51;
constexpr const char* kBloodAchievementRace = "0";

void eatLog(const char* line)
{
    if (debugLogging())
        Kelvane::getLogger("")->info(line);
}

// Counts both the backpack and the worn slots. Ids are stored unsigned there, hence the cast.
bool isCarriedBy(Manager& manager, int carrier, int item)
{
    if (!manager.has<Equipment>(carrier))
        return false;
    const Equipment& equipment = manager.getComponent<Equipment>(carrier);
    const auto id = static_cast<std::uint32_t>(item);
    return std::find(equipment.backpack.begin(), equipment.backpack.end(), id) != equipment.backpack.end() ||
           std::find(equipment.slots.begin(), equipment.slots.end(), id) != equipment.slots.end();
}

// Everyone starts with the same five kinds, and an entity without a race keeps just those, even
// when the world makes blood drinkable.
std::vector<int> drinkableKinds(Manager& manager, int drinker)
{
    std::vector<int> kinds{1, 7, 3, 2, 8};
    if (!manager.has<Humanoid>(drinker) || manager.getComponent<Humanoid>(drinker).race.empty())
        return kinds;
    if (hasRacePassive(manager, drinker, RacePassive::DrinksBlood) ||
        RegionMap::instance().worldChanges.bloodDrinkable)
        kinds.push_back(kBloodType);
    // Comes last so that it overrides the blood rule: an entity with either passive can drink
    // nothing at all.
    if (hasRacePassive(manager, drinker, RacePassive::EatsResources) ||
        hasRacePassive(manager, drinker, RacePassive::RottingBody))
        kinds.clear();
    return kinds;
}

std::string eatFullName(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).getFullName() : std::string();
}

// Adds one entry per use to the list of used-up items. For a user without Equipment nothing is
// recorded.
void useUpEaten(Manager& manager, int user, int item)
{
    if (manager.has<Equipment>(user))
        manager.getComponent<Equipment>(user).usedUpItems.push_back(static_cast<std::uint32_t>(item));
}
} // namespace

// An entity without Humanoid data or with an empty race has no passives; testing for the empty
// race first keeps it from being looked up in the database.
bool hasRacePassive(Manager& manager, int entity, int kind)
{
    if (!manager.has<Humanoid>(entity))
        return false;
    const std::string& race = manager.getComponent<Humanoid>(entity).race;
    return !race.empty() && CharacterDatabase::instance().getRaceById(race).hasPassiveEffect(kind);
}

void playDrinkSound(int actionType, int liquidType)
{
    MovementRules::playSound(actionType == ActionType::DrinkingFromMap && liquidType == kBloodType ? kDrinkBloodSound
                                                                                                  : kDrinkSound);
}

// Walks a copy of the actor list from last to first. The queue is only looked at here; drink()
// removes the action.
int Drink::update(float)
{
    const std::vector<int> actors = manager->getStorage<Actor>().direct;
    for (auto next = actors.rbegin(); next != actors.rend(); ++next) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(*next).actionQueue;
        if (!queue.empty() && (queue.front().type == ActionType::Drinking ||
                               queue.front().type == ActionType::DrinkingFromMap))
            drink(*next);
    }
    return 1;
}

void Drink::drink(int drinker)
{
    std::deque<Action>& queue = manager->getComponent<Actor>(drinker).actionQueue;
    // Copied, because the next line destroys the element in the queue while the action is needed
    // to the end.
    const Action action = queue.front();
    queue.pop_front();
    // A target must still have a Name, even where the liquid is then found on the tile instead.
    if (action.target == 0 || !manager->has<Name>(action.target)) {
        eatLog("Drink: Drink impossible, target no longer available.");
        return;
    }
    const int liquid = findLiquid(action);
    if (liquid == 0) {
        eatLog("Drink: Unable to find liquid entity.");
        return;
    }
    // Anything not carried must be within reach, whatever queued the drink.
    const bool mustReach = action.type == ActionType::DrinkingFromMap || !isCarriedBy(*manager, drinker, liquid);
    // A placed liquid must be at most one step away by MovementRules::reach: a distance of 1 is
    // accepted, 2 is refused. A drinker without a position reaches nothing. Only the player is
    // told.
    if (mustReach && manager->has<Position2D>(liquid) && manager->getComponent<Position2D>(liquid).grid() != Kelvane::noPosition) {
        const bool inReach = manager->has<Position2D>(drinker) &&
                             MovementRules::reach(manager->getComponent<Position2D>(drinker).grid(),
                                                  manager->getComponent<Position2D>(liquid).grid()) <= 1;
        if (!inReach) {
            eatLog("Drink: Liquid source out of range.");
            if (drinker == MovementRules::player())
                ItemHelper::postMessage(kOutOfRangeMessage);
            return;
        }
    } else if (mustReach && action.type == ActionType::Drinking) {
        // A Drinking action whose liquid is neither carried nor placed on the map ends here.
        eatLog("Drink: Liquid source out of range.");
        return;
    }
    drinkFrom(drinker, liquid, action);
    eatLog("Drink: Drink performed.");
}

// The target itself is preferred. Otherwise the tile named by the action is searched from its last
// layer to its first, so the liquid latest in the stack wins.
int Drink::findLiquid(const Action& action)
{
    if (manager->has<LiquidSource>(action.target))
        return action.target;
    if (action.position == Kelvane::noPosition)
        return 0;
    const LayerStack& stack = RegionMap::instance().tileAt(action.position);
    for (auto layer = stack.rbegin(); layer != stack.rend(); ++layer) {
        if (layer->entityId != 0 && manager->has<LiquidSource>(layer->entityId))
            return layer->entityId;
    }
    return 0;
}

// The amount is read for messages and thirst before it is reduced, and the item is marked as used
// up last, since that depends on what is left.
void Drink::drinkFrom(int drinker, int liquid, const Action& action)
{
    LiquidSource& source = manager->getComponent<LiquidSource>(liquid);
    const std::vector<int> kinds = drinkableKinds(*manager, drinker);
    // A liquid this drinker cannot take ends the action without sound, message or loss.
    if (std::find(kinds.begin(), kinds.end(), source.liquidType) == kinds.end())
        return;
    const bool isPlayer = drinker == MovementRules::player();
    const std::string liquidName = MessageDatabase::instance().getLiquidType(source.liquidType).text;
    const std::string drinkerName = ItemHelper::creatureDisplayName(*manager, drinker);
    const std::string sourceName = ItemHelper::creatureDisplayName(*manager, action.target);
    // An endless source reports the drink only for the player, while the other two cases post
    // their message for any drinker.
    if (source.amount == -1) {
        playDrinkSound(action.type, source.liquidType);
        if (isPlayer)
            ItemHelper::postMessage(kDrankDeeplyMessage, drinkerName, liquidName, sourceName);
    } else if (source.amount < 1) {
        ItemHelper::postMessage(kEmptySourceMessage, sourceName);
    } else {
        playDrinkSound(action.type, source.liquidType);
        ItemHelper::postMessage(kDrankMessage, drinkerName, liquidName, sourceName);
    }
    // A drinker without needs takes nothing rather than reading needs it does not have.
    const float taken = manager->has<Consumer>(drinker) ? quenchThirst(*manager, drinker, source.amount) : 0.0f;
    const bool stackable = manager->has<Stackable>(liquid);
    // The amount is whole, so the quantity taken is rounded up: 2.3 taken from 10 leaves 7.
    // Endless sources keep their -1, and stackable drinks keep their amount because a whole piece
    // is used up below.
    if (source.amount != -1 && !stackable)
        source.amount = std::max(0, source.amount - static_cast<int>(std::ceil(taken)));
    // A drinker without the passive gets this far with blood only when the world changes make
    // blood drinkable, and then it does harm.
    if (source.liquidType == kBloodType && !hasRacePassive(*manager, drinker, RacePassive::DrinksBlood))
        harmByBlood(drinker, taken, source.liquidType);
    // A stackable drink is spent with each use. Other liquids are spent at 0, except in a
    // container, which stays behind empty and can be refilled.
    if (stackable || (source.amount == 0 && !manager->has<Container>(liquid)))
        useUpEaten(*manager, drinker, liquid);
}

// A fifth of the amount taken is lost as health: 25 taken cost 5. A drinker without Consumer takes
// 0 and so loses nothing.
void Drink::harmByBlood(int drinker, float taken, int liquidType)
{
    if (!manager->has<Health>(drinker))
        return;
    Health& health = manager->getComponent<Health>(drinker);
    const float lost = taken / 5.0f;
    health.current -= lost;
    if (health.current >= health.maximum) {
        health.current = health.maximum;
        health.savedValue = 0;
    }
    // Health is kept from going below 0 before the test for death, which sets the damage type that
    // killed and registers the drinker.
    health.current = std::max(0.0f, health.current);
    if (health.current <= 0.0f) {
        health.killingDamageType = kBloodTrueDamage;
        manager->deathCandidates.insert(drinker);
    }
    if (drinker != MovementRules::player())
        return;
    // The message shows whole points, cut off rather than rounded: 7 taken cost 1.4 health and are
    // reported as 1.
    ItemHelper::postMessage(kBloodHurtMessage, MessageDatabase::instance().getLiquidType(liquidType).text,
                            static_cast<int>(lost));
    if (manager->has<Humanoid>(drinker) && manager->getComponent<Humanoid>(drinker).race == kBloodAchievementRace)
        AchievementTable::instance().unlock(kBloodAchievement);
}

// The view guarantees the Equipment that eat() reads without checking. An actor lacking Consumer
// or Equipment keeps its Eating action in the queue.
int Eat::update(float)
{
    for (const int eater : manager->view<Actor, Consumer, Equipment>()) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(eater).actionQueue;
        if (!queue.empty() && queue.front().type == ActionType::Eating)
            eat(eater);
    }
    return 1;
}

void Eat::eat(int eater)
{
    // Taken off first: the meal's ability may change the queue, and no other action must be lost.
    std::deque<Action>& queue = manager->getComponent<Actor>(eater).actionQueue;
    const int item = queue.front().target;
    queue.pop_front();
    const std::vector<std::uint32_t>& backpack = manager->getComponent<Equipment>(eater).backpack;
    // Only the backpack counts, so an item in a worn slot cannot be eaten.
    if (item == 0 ||
        std::find(backpack.begin(), backpack.end(), static_cast<std::uint32_t>(item)) == backpack.end()) {
        eatLog("Eat: Missing item in backpack.");
        return;
    }
    // Tested before the resource rule, so an entity with both passives eats nothing.
    if (hasRacePassive(*manager, eater, RacePassive::RottingBody)) {
        ItemHelper::postMessage(kRottingBodyMessage);
        eatLog("Eat: Can't eat, has rotting body");
        return;
    }
    // Such an eater lives on resources alone: its nutrition comes from the item's value, and
    // ordinary food is neither eaten nor used up.
    if (hasRacePassive(*manager, eater, RacePassive::EatsResources)) {
        if (ItemHelper::itemTypeOf(*manager, item) == ItemHelper::kResourceType) {
            feedEntity(*manager, eater, foodValueFromItemValue(*manager, item));
            MovementRules::playSound(kEatResourceSound);
            ItemHelper::postMessage(kAteMessage, eatFullName(*manager, eater), eatFullName(*manager, item));
            useUpEaten(*manager, eater, item);
        }
    } else if (manager->has<Food>(item)) {
        eatFood(eater, item);
    }
    eatLog("Eat: Finished");
}

void Eat::eatFood(int eater, int item)
{
    // Copied, so that the ability applied below cannot change the data in use.
    const Food food = manager->getComponent<Food>(item);
    feedEntity(*manager, eater, food.nutrition);
    if (!food.onEat.empty()) {
        const Ability ability = AbilityDatabase::instance().getAbility(food.onEat);
        const Kelvane::GridPosition at =
            manager->has<Position2D>(eater) ? manager->getComponent<Position2D>(eater).grid() : Kelvane::noPosition;
        // Another eater's animation is queued only where its tile passes isOpenToBelow; the
        // ability itself takes effect in either case.
        if (eater == MovementRules::player() || RegionMap::instance().isOpenToBelow(at))
            manager->animationQueue.push_back(makeAbilityAnimation(ability.animation, at, {at}));
        // The eater is both the source and the target of the ability, and its own tile is the only
        // one affected.
        std::vector<Kelvane::GridPosition> tiles{at};
        std::deque<int> noRevenge;
        AbilityProcessor::applyEffects(*manager, eater, ability, eater, tiles, noRevenge, "");
    }
    MovementRules::playSound(kEatSound);
    ItemHelper::postMessage(kAteMessage, eatFullName(*manager, eater), eatFullName(*manager, item));
    useUpEaten(*manager, eater, item);
}
