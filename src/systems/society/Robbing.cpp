/*
 * Lets actors rob a target next to them of goods. Loot is first chosen into a RobberyLoot, from
 * the owning family's records or, for a target without Ownership, from the features of the current
 * region. It is then turned into things on the actor's tile, marked with the family they came from
 * and queued for pick-up. Being seen brings a bounty and a fight but does not stop the robbery,
 * unlike in pickpocketing. Payment and the daily stamp come before the loot is drawn, so an empty
 * haul counts as well.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include <fmt/ranges.h>

#include "Kelvane/text/Markup.h"
#include "Kelvane/util/Random.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Stamina.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/society/SocietySystems.h"

namespace {
constexpr int kRobberyCrime = 2;
constexpr int kRobberySeenMessage = 536;
constexpr int kNothingTakenMessage = 537;
constexpr int kLootMessage = 538;
constexpr int kUnknownThingMessage = 100;
constexpr int kWitnessedSound = 61;
constexpr int kLootTakenSound = 60;
constexpr double kResourceChance = 0.25;
constexpr double kItemChance = 0.1;
constexpr double kRegionFindChance = 0.05;
constexpr int kMostOfAResource = 5;

// Gathers a haul before anything is placed: entities are items that already exist, resources are
// amounts still to be created, and lines are the names shown to the player. No lines means that
// nothing was taken.
struct RobberyLoot
{
    std::set<int> entities;
    std::map<std::string, int> resources;
    std::vector<std::string> lines;
};

std::string lootDefinitionName(const std::string& id)
{
    if (std::optional<std::string> name = EntityTemplates::instance().getNameText(id))
        return Kelvane::escapeMarkup(*name);
    return MessageDatabase::instance().getMessage(kUnknownThingMessage).text;
}

// The family's goods: some of each resource it has more than one of, and now and then an item. The
// goods leave the family's records at once, so a history task never counts them twice.
void chooseFamilyLoot(Manager& manager, int familyId, RobberyLoot& loot)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // Covers both choosing and removing, so the amounts cannot change between the two for others
    // who take this lock.
    WorldWriteLock lock(factions.lock);
    Faction& family = factions.getFamily(familyId);
    for (auto& [resource, amount] : family.resources) {
        if (amount <= 1.0 || Kelvane::randomDouble() > kResourceChance)
            continue;
        // Capping at 1e9 before the cast keeps a huge amount within an int. An amount of 3.7 gives
        // a draw from 1 to 3 and 12 gives 1 to 5. As amounts of 1 or less are skipped above, the
        // draw's upper end is at least 1 and the stock cannot fall below zero.
        const int most = std::min(static_cast<int>(std::trunc(std::min(amount, 1e9))), kMostOfAResource);
        const int taken = Kelvane::randomInt(1, most);
        loot.resources[resource] += taken;
        loot.lines.push_back(fmt::format("{}x {}", taken, lootDefinitionName(resource)));
    }
    for (unsigned item : family.items) {
        // The draw is made for each item before the other tests, so skipped items use up a random
        // number too. Items that are 0 or have no Name stay with the family.
        const bool drawn = Kelvane::randomDouble() <= kItemChance;
        if (!drawn || item == 0 || !manager.has<Name>(static_cast<int>(item)))
            continue;
        loot.entities.insert(static_cast<int>(item));
        loot.lines.push_back(Kelvane::escapeMarkup(manager.getComponent<Name>(static_cast<int>(item)).getFullName()));
    }
    // Erased only after the loop above, since erasing from the set while walking it would
    // invalidate the iterator in use.
    for (int item : loot.entities)
        family.items.erase(static_cast<unsigned>(item));
    for (const auto& [resource, amount] : loot.resources)
        family.resources[resource] -= amount;
}

void chooseRegionLoot(RobberyLoot& loot)
{
    RegionMap& region = RegionMap::instance();
    // Without a valid current region there is nothing to find, and the robbery ends empty-handed.
    if (region.regionIndex < 0 || region.regionIndex >= static_cast<int>(region.worldRegions.regions.size()))
        return;
    for (const NamedCount& entry : region.worldRegions.getRegion(region.regionIndex).features.entries) {
        // A name already found is passed over, so a feature listed twice still yields one piece.
        if (Kelvane::randomDouble() > kRegionFindChance || loot.resources.count(entry.name) != 0)
            continue;
        loot.resources[entry.name] = 1;
        loot.lines.push_back(lootDefinitionName(entry.name));
    }
}

void layLootAt(Manager& manager, int item, const Kelvane::GridPosition& at, int family)
{
    ItemHelper::layItemAt(manager, item, at);
    manager.getOrAdd<Ownership>(item).family = family;
}
} // namespace

int Robbing::update(float)
{
    for (int actor : manager->view<Stamina, Actor>()) {
        std::deque<Action>& queue = manager->getComponent<Actor>(actor).actionQueue;
        if (queue.empty() || queue.front().type != ActionType::Rob)
            continue;
        rob(actor, queue.front());
        // Fetched anew and checked, since the robbery may have set off fights that touch the
        // queue.
        std::deque<Action>& after = manager->getComponent<Actor>(actor).actionQueue;
        if (!after.empty())
            after.pop_front();
    }
    return 1;
}

void Robbing::rob(int actor, const Action& action)
{
    const int target = action.target;
    if (!checkDeedCooldown(DeedKind::Rob, action) || !isNextToTarget(actor, action) || !playerHasStamina(1.0f))
        return;
    const int player = ItemHelper::playerEntity();
    // Looked up before the payment, which can move the clock, so the witnesses are those present
    // when the deed begins.
    const std::vector<int> witnesses = findWitnesses(*manager, actor);
    payDeed(actor, 1.0f);
    stampDeed(DeedKind::Rob, target);
    const bool owned = manager->has<Ownership>(target);
    const int family = owned ? manager->getComponent<Ownership>(target).family : 0;
    if (!witnesses.empty()) {
        // The bounty decides whether the witnesses attack; the sound below plays for a witnessed
        // robbery in either case.
        if (addBounty(*manager, kRobberyCrime, player, 0, family, true)) {
            for (int witness : witnesses)
                BaseAttack::registerAttack(*manager, player, witness);
            ItemHelper::postMessage(kRobberySeenMessage, fullNameOf(target));
        }
        MovementRules::playSound(kWitnessedSound);
    }
    RobberyLoot loot;
    // Three cases: a family's property draws on the family, a target without Ownership draws on
    // the region, and one whose Ownership names family 0 yields nothing.
    if (owned && family != 0)
        chooseFamilyLoot(*manager, family, loot);
    else if (!owned)
        chooseRegionLoot(loot);
    if (loot.lines.empty()) {
        ItemHelper::postMessage(kNothingTakenMessage, fullNameOf(target));
        MovementRules::playSound(kWitnessedSound);
        return;
    }
    // The position is certain to exist here, because isNextToTarget refuses an actor without one.
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(actor).grid();
    ItemQueue* pickUps =
        manager->has<Equipment>(actor) ? &manager->getComponent<Equipment>(actor).pickUpQueue : nullptr;
    for (int item : loot.entities) {
        // The item is taken from whoever holds it before it is laid down, so it does not end up in
        // two places.
        ItemHelper::takeFromHolders(*manager, item);
        layLootAt(*manager, item, at, family);
        if (pickUps)
            pickUps->push_back(static_cast<std::uint32_t>(item));
    }
    for (const auto& [resource, amount] : loot.resources) {
        // Resources are only names and counts until now. A result of 0 is treated as nothing
        // created, and the rest of the haul goes on.
        const int item = EntityDatabase::instance().createEntity(resource, at, *manager);
        if (item == 0)
            continue;
        // Only a stackable thing can carry the amount; without Stackable, the one entity stands
        // for the whole entry.
        if (manager->has<Stackable>(item))
            manager->getComponent<Stackable>(item).count = amount;
        layLootAt(*manager, item, at, family);
        if (pickUps)
            pickUps->push_back(static_cast<std::uint32_t>(item));
    }
    MovementRules::playSound(kLootTakenSound);
    ItemHelper::postMessage(kLootMessage, fmt::format("{}", fmt::join(loot.lines, ", ")), fullNameOf(target));
    grantDeedExperience(actor, kRobExperience);
}
