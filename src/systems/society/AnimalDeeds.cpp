/*
 * Carries out two queued deeds done to animals: taming, which is read from the player's queue
 * alone, and petting, which whichever actor has it queued may do. Both take the action off the
 * queue before checking it, so a refused deed is dropped instead of being tried again on the next
 * update. Taming weighs willpower and dice, spends its time whatever the result, and then either
 * sets off a backlash or makes the animal a party member. Petting has no roll and leaves an event
 * with an animal that has Dialogue. Animations of both go through the manager's shared queue.
 */
#include <algorithm>
#include <deque>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/LocationObjective.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "core/LocationObjectives.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/society/SocietySystems.h"

namespace {
constexpr int kNotTameableMessage = 632;
constexpr int kPartyFullMessage = 633;
constexpr int kTamingFailedMessage = 634;
constexpr int kTamedMessage = 635;
constexpr int kPettedMessage = 696;
constexpr int kPettedEvent = 11;
constexpr const char* kTameableTag = "2";
constexpr const char* kTamingBacklash = "12";
constexpr const char* kTamedAnimation = "core_2_Tame_animal";
constexpr const char* kPetAnimation = "core_2_Pet";
constexpr float kAnimalDeedMinutes = 2.0f;

void queueDeedAnimation(Manager& manager, AbilityAnimation animation)
{
    // An animation with an empty id is dropped here, so callers may pass on whatever
    // makeAbilityAnimation gave them.
    if (!animation.id.empty())
        manager.animationQueue.push_back(std::move(animation));
}

bool isTameable(Manager& manager, int animal)
{
    if (!manager.has<Tags>(animal))
        return false;
    const std::vector<std::string>& tags = manager.getComponent<Tags>(animal).tags;
    return std::find(tags.begin(), tags.end(), kTameableTag) != tags.end();
}

void spendAnimalDeedTime(Manager& manager, int actor)
{
    // The world clock moves only for the player's deeds. Another actor pays from its own time
    // alone, so several of them petting in one update do not each push the clock forward.
    if (actor == ItemHelper::playerEntity())
        WorldClock::instance().advance(kAnimalDeedMinutes);
    manager.getComponent<Actor>(actor).time += kAnimalDeedMinutes;
}
} // namespace

int Taming::update(float)
{
    const int player = ItemHelper::playerEntity();
    if (!manager->has<Actor>(player))
        return 0;
    std::deque<Action>& queue = manager->getComponent<Actor>(player).actionQueue;
    if (queue.empty() || queue.front().type != ActionType::Tame)
        return 0;
    const int animal = queue.front().target;
    queue.pop_front();
    if (animal == 0 || !manager->has<Name>(animal) || !manager->has<Position2D>(player) ||
        !manager->has<Position2D>(animal))
        return 0;
    // Exactly 1 is asked for, so an animal at reach 0 is refused too, unlike in isNextToTarget.
    // This refusal posts no message.
    if (MovementRules::reach(manager->getComponent<Position2D>(player).grid(),
                             manager->getComponent<Position2D>(animal).grid()) != 1)
        return 0;
    if (!isTameable(*manager, animal)) {
        ItemHelper::postMessage(kNotTameableMessage);
        return 0;
    }
    // The bonus is the size limit itself: with two Party components in the manager, a bonus of 2
    // refuses the animal and a bonus of 3 lets it in.
    if (manager->componentCount(Kelvane::componentTypeId<Party>) >= passiveCompanionBonus(*manager, player)) {
        ItemHelper::postMessage(kPartyFullMessage);
        return 0;
    }
    const int playerWill = getWillpower(*manager, player);
    const int animalWill = getWillpower(*manager, animal);
    const int playerDie = Kelvane::randomInt(1, 10);
    const int animalDie = Kelvane::randomInt(1, 10);
    // A high die for the player lowers the chance and a high one for the animal raises it. With
    // willpower 12 against 10 and dice of 4 and 6, the chance is 3 * (12 - 10 - 4 + 6) + 70 = 82,
    // so rolls of 1 to 82 tame. After the clamp, 0 fails on every roll and 100 on none.
    const int chance = std::clamp(3 * (playerWill - animalWill - playerDie + animalDie) + 70, 0, 100);
    const int roll = Kelvane::randomInt(1, 100);
    // Paid before the roll is judged, so failure costs as much as success, while the refusals
    // above cost nothing.
    spendAnimalDeedTime(*manager, player);
    if (chance < roll) {
        ItemHelper::postMessage(kTamingFailedMessage, chance, fullNameOf(animal));
        failTaming(player, animal);
    } else {
        tame(player, animal);
    }
    return 1;
}

void Taming::failTaming(int player, int animal)
{
    // An ability without a name counts as not found: the failure then has no effect beyond the
    // message and the time already spent.
    const Ability ability = AbilityDatabase::instance().getAbility(kTamingBacklash);
    if (ability.name.empty())
        return;
    const Kelvane::GridPosition animalAt = manager->getComponent<Position2D>(animal).grid();
    queueDeedAnimation(*manager, makeAbilityAnimation(ability.animation,
                                                      manager->getComponent<Position2D>(player).grid(), {animalAt}));
    // Only the animal's own tile is handed on as the affected area; the player's tile serves the
    // animation alone.
    std::vector<Kelvane::GridPosition> tiles{animalAt};
    std::deque<int> noRevenge;
    AbilityProcessor::applyEffects(*manager, animal, ability, animal, tiles, noRevenge, {});
}

void Taming::tame(int player, int animal)
{
    // Party comes first, so the animal is already a member when the milestones are applied.
    manager->getOrAdd<Party>(animal);
    SkillDatabase::instance().applyPartyMilestones(*manager);
    corruptEntity(*manager, player, animal);
    manager->getOrAdd<Equipment>(animal);
    // The objective is completed while the component is still there and then removed, so the same
    // animal cannot complete it a second time.
    if (manager->has<LocationObjective>(animal)) {
        completeLocationObjective(*manager, animal, manager->getComponent<Position2D>(player).region);
        manager->removeComponent(animal, Kelvane::componentTypeId<LocationObjective>);
    }
    ItemHelper::postMessage(kTamedMessage, fullNameOf(animal));
    queueDeedAnimation(*manager, makeAbilityAnimation(kTamedAnimation, manager->getComponent<Position2D>(player).grid(),
                                                      {manager->getComponent<Position2D>(animal).grid()}));
    grantDeedExperience(player, ExpSourceKind::Tame);
}

int Petting::update(float)
{
    const int player = ItemHelper::playerEntity();
    // Last to first, as the views walk.
    const std::vector<int> actors = manager->getStorage<Actor>().direct;
    // The walk runs over a copy of the storage's list, so changes to the storage during the loop
    // cannot upset the iterators. Each actor gets through at most one petting per update.
    for (auto next = actors.rbegin(); next != actors.rend(); ++next) {
        const int actor = *next;
        std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Pet)
            continue;
        // Target and position are copied out because pop_front destroys the action they belong to.
        const int animal = queue.front().target;
        const Kelvane::GridPosition at = queue.front().position;
        queue.pop_front();
        // A missing, nameless or hostile target ends the deed before any time is spent.
        if (animal == 0 || !manager->has<Name>(animal) || isHostileTo(*manager, actor, animal))
            continue;
        spendAnimalDeedTime(*manager, actor);
        AbilityAnimation animation = makeAbilityAnimation(kPetAnimation, at, {at}, actor);
        if (actor == player) {
            queueDeedAnimation(*manager, std::move(animation));
            if (manager->has<Player>(player))
                manager->getComponent<Player>(player).state = 0;
        } else if (manager->has<Position2D>(actor)) {
            const TileLayer* layer =
                RegionMap::instance().findLayer(actor, manager->getComponent<Position2D>(actor).grid());
            // Another actor's animation is queued only if its layer is marked visible; the time,
            // the event and the message do not depend on that.
            if (layer != nullptr && layer->visible)
                queueDeedAnimation(*manager, std::move(animation));
        }
        if (manager->has<Dialogue>(animal))
            manager->getComponent<Dialogue>(animal).pending.push_back(DialogueEntry{kPettedEvent, actor, ""});
        ItemHelper::postMessage(kPettedMessage, fullNameOf(actor), fullNameOf(animal));
    }
    return 1;
}
