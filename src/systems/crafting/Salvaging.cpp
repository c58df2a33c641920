/*
 * Runs the salvage orders at the head of each actor's queue. An order goes from update to salvage,
 * which works out the chance, draws the units to win back, awards experience, has dropReclaimed
 * turn the units into entities, and queues the item as used up. Products and used-up item are
 * handed on through two queues of the actor's Equipment, pickUpQueue and usedUpItems, so the actor
 * needs that component. The order leaves the action queue only after the work is done.
 */
#include "systems/crafting/Salvaging.h"

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/Tutorial.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
constexpr int kSalvageSubject = 14;
constexpr int kReclaimedMessage = 113;
constexpr int kNothingReclaimedMessage = 114;
constexpr int kSalvageSound = 44;
constexpr std::size_t kMostReclaimedUnits = 3;
constexpr int kSalvageWeaponType = 9;
} // namespace

// The map is walked in the order of its ids, so when the cap cuts the draw short, ingredients late
// in that order lose out. With 2 of "a" and 5 of "b" and each draw succeeding, the result is a, a,
// b and the other four of "b" are not drawn.
std::vector<std::string> Salvaging::reclaimIngredients(const std::map<std::string, int>& ingredients, double chance)
{
    std::vector<std::string> units;
    for (const auto& [id, amount] : ingredients) {
        for (int unit = 0; unit < amount; ++unit) {
            if (chance >= Kelvane::randomDouble())
                units.push_back(id);
            // Checked after each draw, so the return leaves both loops as soon as the cap is
            // reached.
            if (units.size() == kMostReclaimedUnits)
                return units;
        }
    }
    return units;
}

int Salvaging::update(float)
{
    for (int actor : manager->view<Actor, Equipment>()) {
        const std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Salvaging)
            continue;
        // The target is copied out because popping the order would destroy the element it is read
        // from.
        const int item = queue.front().target;
        if (!manager->has<Item>(item)) {
            // The item went meanwhile (eaten, dropped, destroyed): the order is void, not a block.
            manager->getComponent<Actor>(actor).actionQueue.pop_front();
            continue;
        }
        salvage(actor, item);
    }
    return 1;
}

// Expects the salvage order to be at the front of the actor's queue still: its repeat flag is read
// at the end.
void Salvaging::salvage(int actor, int item)
{
    const int player = ItemHelper::playerEntity();
    const bool isPlayer = actor == player;
    if (isPlayer)
        Tutorial::instance().activateSubject(kSalvageSubject, false);
    SkillDatabase& skills = SkillDatabase::instance();
    // Each point of intelligence adds a tenth of a percent: 50 points give a chance of 0.05 before
    // the passive is added.
    double chance = getIntelligence(*manager, actor) * 0.001;
    for (const PassiveProperty& property :
         skills.findPassiveWithEffect(*manager, player, PassivePropertyKind::SalvageChance, kSalvageWeaponType).properties) {
        // A passive can carry properties of other kinds too. The first fitting one is added and
        // ends the search, so several of them do not add up.
        if (property.kind == PassivePropertyKind::SalvageChance) {
            chance += property.value.asFloat();
            break;
        }
    }
    std::vector<std::string> units;
    // An item without Craftable has no recorded ingredients: it yields nothing but is still given
    // up.
    if (manager->has<Craftable>(item))
        units = reclaimIngredients(manager->getComponent<Craftable>(item).ingredients, chance);

    const Kelvane::TextLabel& message =
        MessageDatabase::instance().getMessage(units.empty() ? kNothingReclaimedMessage : kReclaimedMessage);
    std::string text = Kelvane::safeFormat(message.text, ItemHelper::itemDisplayName(*manager, item));
    MovementRules::playSound(kSalvageSound);
    const std::string definitionId = manager->has<Name>(item) ? manager->getComponent<Name>(item).definitionId : "";
    // Experience does not depend on the draw: a salvage that wins nothing back earns it as well.
    const std::string skill = skills.findMilestoneSkillWithSource(definitionId);
    if (!skill.empty())
        skills.awardExperience(*manager, actor, ExpSourceKind::Salvage, kSalvageWeaponType, skill, "", 1);
    text += dropReclaimed(actor, std::move(units));
    manager->getComponent<Equipment>(actor).usedUpItems.push_back(static_cast<std::uint32_t>(item));
    if (isPlayer) {
        MessageLog::instance().add(Kelvane::TextLabel(text, message.color, message.alignment));
        WorldClock::instance().advance(1.0f);
    }
    Actor& state = manager->getComponent<Actor>(actor);
    state.time += 1;
    if (selectEntityLog(*manager, actor))
        Kelvane::getLogger("")->info("Salvaging: Finished salvaging");
    // Read while the count still includes the unit just given up, so 1 means that this was the
    // last. A repeating order on a stack of 3 stays queued at 3 and at 2 and is dropped at 1; an
    // item that does not stack counts as 1.
    const int left = manager->has<Stackable>(item) ? manager->getComponent<Stackable>(item).count : 1;
    if (!state.actionQueue.front().repeat || left == 1)
        state.actionQueue.pop_front();
}

// Works from the back of the list, so the names come in the reverse of the order drawn. An actor
// without a position gets nothing, and the units are lost.
std::string Salvaging::dropReclaimed(int actor, std::vector<std::string> units)
{
    std::string names;
    if (!manager->has<Position2D>(actor))
        return names;
    const Position2D at = manager->getComponent<Position2D>(actor);
    EntityDatabase& database = EntityDatabase::instance();
    while (!units.empty()) {
        // A copy, because pop_back destroys the string, and the id is still needed to create the
        // entity and to find its equals.
        const std::string id = units.back();
        units.pop_back();
        int made = 0;
        try {
            made = database.createEntity(id, at.grid(), *manager, 0, at.region);
        } catch (const DataReadError& error) {
            Kelvane::getLogger("errors.log")->error("Salvaging: {}", error.what());
        }
        // The failed unit has already left the list, so the loop moves on and still ends.
        if (made == 0)
            continue;
        if (LocalMap* level = RegionMap::instance().levelAt(at.z))
            level->insertLayer(makeTileEntry(*manager, made), at.grid());
        // One stack takes all remaining units of the same id: for a, a, b the second round makes
        // one "a", erases the other from the list and raises the count by 1. Products that do not
        // stack get an entity per unit.
        if (manager->has<Stackable>(made)) {
            const auto same = static_cast<int>(std::erase(units, id));
            manager->getComponent<Stackable>(made).count += same;
        }
        manager->getComponent<Equipment>(actor).pickUpQueue.push_back(static_cast<std::uint32_t>(made));
        names += " " + ItemHelper::itemDisplayName(*manager, made);
    }
    return names;
}
