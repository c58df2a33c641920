/*
 * Carries out the Using actions at the front of actors' queues. For each of them useItem checks
 * the target item, waits for the actor's turn and tries the item's ability, recipe and skill point
 * until one returns true. Success lists the item in the user's usedUpItems and costs a minute,
 * while a refusal drops the action and keeps the item. Each of the three helpers checks its own
 * conditions and reports through its result.
 */
#include "systems/actions/UseItem.h"

#include <vector>

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Skills.h"
#include "components/Usable.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kUsedMessage = 178;
constexpr int kAlreadyActiveMessage = 228;
constexpr int kUseRecipeMessage = 289;
constexpr int kSkillRaisedMessage = 576;
constexpr int kLearnSound = 43;
constexpr float kUseMinutes = 1.0f;

void useLog(Manager& manager, int user, const char* line)
{
    if (selectEntityLog(manager, user))
        Kelvane::getLogger("")->info(line);
}
} // namespace

int UseItem::update(float)
{
    // A copy of the entity list, so the reverse iterators stay valid if using an item changes the
    // storage.
    const std::vector<int> actors = manager->getStorage<Actor>().direct;
    for (auto next = actors.rbegin(); next != actors.rend(); ++next) {
        Actor& actor = manager->getComponent<Actor>(*next);
        if (!actor.actionQueue.empty())
            useItem(*next, actor);
    }
    return 1;
}

void UseItem::useItem(int user, Actor& actor)
{
    if (actor.actionQueue.front().type != ActionType::Using)
        return;
    const int item = actor.actionQueue.front().target;
    if (item == 0 || !manager->has<Usable>(item)) {
        // Nothing else takes such an action: left in place it would hold the queue for ever.
        useLog(*manager, user, "UseItem: Nothing usable, popping action");
        actor.actionQueue.pop_front();
        return;
    }
    const int player = MovementRules::player();
    const float now = WorldClock::instance().minute;
    // Others must be more than a minute behind: at clock 100 an actor at 99 still waits and one at
    // 98.5 acts. The player acts at once.
    if (user != player && !(actor.time < now - 1.0f))
        return;
    // Copied, so the strings passed on by reference do not depend on the component storage while
    // the helpers run.
    const Usable usable = manager->getComponent<Usable>(item);
    // A refused ability, for example one already active, does not end the attempt: a recipe or
    // skill point on the same item still gets its try.
    const bool used = (!usable.ability.empty() && applyItemAbility(user, item, usable.ability)) ||
                      (!usable.recipe.empty() && learnRecipe(user, usable.recipe)) ||
                      (!usable.skillPoint.empty() && learnSkillPoint(user, usable.skillPoint));
    if (!used) {
        useLog(*manager, user, "UseItem: Unable to use item, popping action");
        actor.actionQueue.pop_front();
        return;
    }
    // The item is only listed here, not removed, so its name can still be read for the message
    // below.
    if (manager->has<Equipment>(user))
        manager->getComponent<Equipment>(user).usedUpItems.push_back(static_cast<std::uint32_t>(item));
    useLog(*manager, user, "UseItem: Used item, popping action");
    actor.actionQueue.pop_front();
    // The user pays the minute; for the player the world clock moves along, so the player's own
    // time does not run ahead of it.
    actor.time += kUseMinutes;
    if (user == player)
        WorldClock::instance().advance(kUseMinutes);
    if (manager->has<Position2D>(user)) {
        // This message appears only when the tile layer holding the user is visible.
        const TileLayer* layer = RegionMap::instance().findLayer(user, manager->getComponent<Position2D>(user).grid());
        if (layer != nullptr && layer->visible)
            ItemHelper::postMessage(kUsedMessage, ItemHelper::creatureDisplayName(*manager, user),
                                    ItemHelper::itemDisplayName(*manager, item));
    }
}

bool UseItem::applyItemAbility(int user, int item, const std::string& abilityName)
{
    const int player = MovementRules::player();
    if (user == player && manager->has<Player>(player) &&
        manager->getComponent<Player>(player).state == InputState::ItemAbilitiesForbidden)
        return false;
    Effects& effects = manager->getOrAddEffects(user);
    const Ability ability = AbilityDatabase::instance().getAbility(abilityName);
    // One effect per ability name: a second use neither stacks with the running one nor extends
    // it.
    for (const ActiveEffect& active : effects.activeEffects) {
        if (active.ability.name == ability.name) {
            if (user == player)
                ItemHelper::postMessage(kAlreadyActiveMessage,
                                        manager->has<Name>(item) ? manager->getComponent<Name>(item).getFullName()
                                                                 : std::string());
            return false;
        }
    }
    // The end is a minute of the world clock: at minute 100, a duration of 30 and a cast time of 2
    // give 132.
    effects.activeEffects.push_back(
        ActiveEffect{ability, WorldClock::instance().minute + ability.duration + ability.castTime});
    const Kelvane::GridPosition at =
        manager->has<Position2D>(user) ? manager->getComponent<Position2D>(user).grid() : Kelvane::noPosition;
    manager->animationQueue.push_back(makeAbilityAnimation(ability.animation, at, {at}));
    return true;
}

bool UseItem::learnRecipe(int user, const std::string& recipeName)
{
    if (!manager->has<Crafter>(user))
        return false;
    manager->getComponent<Crafter>(user).knownRecipes.insert(recipeName);
    MovementRules::playSound(kLearnSound);
    // The message shows the definition's name and falls back to the recipe's id when there is no
    // such string.
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(recipeName);
    std::string name = recipeName;
    if (definition.is_object()) {
        const auto found = definition.find("name");
        if (found != definition.end() && found->is_string())
            name = found->get<std::string>();
    }
    ItemHelper::postMessage(kUseRecipeMessage, name);
    return true;
}

// Raises the ceiling of a skill by one, not the skill itself, except that a skill without
// experience also gets the amount for level 1. Refuses a user without Skills, with all potential
// spent, or with the skill at its highest milestone.
bool UseItem::learnSkillPoint(int user, const std::string& skillId)
{
    if (!manager->has<Skills>(user))
        return false;
    SkillDatabase& database = SkillDatabase::instance();
    Skills& skills = manager->getComponent<Skills>(user);
    const auto [spent, cap] = database.computePotential(*manager, skills);
    if (spent == cap)
        return false;
    // The lookup creates a missing entry at 0, so the first point spent on a skill takes its
    // ceiling from 0 to 1.
    int& level = skills.maxLevels[skillId];
    if (level >= database.highestMilestoneLevel(skillId))
        return false;
    ++level;
    const int newLevel = level;
    if (skills.experience[skillId] == 0) {
        // The user's own skill learns, whoever uses the item.
        const int experience = database.experienceForLevel(1);
        database.addExperience(*manager, user, experience, skillId, -1);
    }
    MovementRules::playSound(kLearnSound);
    ItemHelper::postMessage(kSkillRaisedMessage, database.getSkill(skillId).name, newLevel);
    return true;
}
