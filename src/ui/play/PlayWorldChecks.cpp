/*
 * Compares the state of the world with what a play step expects, and answers questions the play
 * driver asks before it acts: who can be reached, which stairs lead to a level, whether a pack
 * takes more. A world check goes from the step's kind and definition to one counting helper, and
 * the number found is then compared with the number wanted. The counts start from the player's
 * region, which leads on to the settlement and its stash. Region, building and settlement records
 * are read under their read locks, each held only within the helper that needs it. The pack
 * questions share one capacity calculation, so they agree on when a load is too much.
 */
#include "ui/play/PlayWorldChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/InProgress.h"
#include "components/MapConnector.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/world/RegionListLock.h"
#include "systems/items/ItemHelper.h"

namespace {

// Entity 0 stands for an empty slot. The tests run from existence to component to value, so an id
// whose entity is gone gives false before its name is fetched.
bool isOf(Manager& manager, int entity, const std::string& definition)
{
    return entity != 0 && manager.entities.contains(entity) && manager.has<Name>(entity) &&
           manager.getComponent<Name>(entity).definitionId == definition;
}

// An item without a Stackable component counts as one unit, so a stack of 12 and a single item add
// up to 13.
long long unitsOf(Manager& manager, int item)
{
    return manager.has<Stackable>(item) ? manager.getComponent<Stackable>(item).count : 1;
}

// Gives -1 when there is no player or the player has no position.
int regionOf(Manager& manager, int player)
{
    return player != 0 && manager.has<Position2D>(player) ? manager.getComponent<Position2D>(player).region : -1;
}

// Gives 0 for a region the world does not contain, such as the -1 from regionOf. The guard lasts
// until the return, so the region cannot change between the containment test and the read.
int settlementOfRegion(int region)
{
    WorldReadLock guard(regionListLock());
    const WorldRegions& world = RegionMap::instance().worldRegions;
    return world.containsRegion(region) ? world.getRegion(region).settlementId : 0;
}

long long carried(Manager& manager, int player, const std::string& definition)
{
    long long units = 0;
    if (player == 0 || !manager.has<Equipment>(player))
        return units;
    // Only the backpack is walked, and units are summed instead of entries: two stacks of 5 count
    // as 10.
    for (const std::uint32_t item : manager.getComponent<Equipment>(player).backpack)
        if (isOf(manager, static_cast<int>(item), definition))
            units += unitsOf(manager, static_cast<int>(item));
    return units;
}

// Finished things of the definition standing on the region's map: a construction still worked on
// is not yet one.
long long built(Manager& manager, int region, const std::string& definition)
{
    long long count = 0;
    for (const int entity : manager.getEntities(Kelvane::componentTypeId<Position2D>)) {
        if (!isOf(manager, entity, definition) || manager.has<InProgress>(entity))
            continue;
        const Position2D& at = manager.getComponent<Position2D>(entity);
        // A matching region is not enough: an entity can have a Position2D and still be at
        // noPosition, and such a thing is not counted as standing on the map.
        if (at.region == region && at.grid() != Kelvane::noPosition)
            ++count;
    }
    return count;
}

long long areas(int region, const std::string& definition)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    // Taken before getBuildingsAt and held through the loop, since the buildings are read while
    // counting.
    WorldReadLock guard(registry.lock);
    long long count = 0;
    for (const auto& [id, building] : registry.getBuildingsAt(region))
        if (building.definitionId == definition)
            ++count;
    return count;
}

// The stash of the settlement: its gold, or its stock of the definition with the items it holds whole.
std::optional<long long> stashed(Manager& manager, int settlementId, const std::string& what)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock guard(factions.lock);
    const auto found = factions.settlements.find(settlementId);
    // An unknown settlement gives nullopt, which the caller words differently from a settlement
    // that merely holds 0 of the thing.
    if (found == factions.settlements.end())
        return std::nullopt;
    const Faction& settlement = found->second;
    // Gold is answered from the wealth and returns at once, so neither the resources nor the items
    // are searched for it.
    if (what == "gold")
        return settlement.wealth;
    long long units = 0;
    // Stock is fractional and only whole units count: a stock of 3.7 gives 3, and a stack of 2
    // among the items brings the total to 5.
    if (const auto stock = settlement.resources.find(what); stock != settlement.resources.end())
        units += static_cast<long long>(std::floor(stock->second));
    for (const unsigned item : settlement.items)
        if (isOf(manager, static_cast<int>(item), what))
            units += unitsOf(manager, static_cast<int>(item));
    return units;
}

} // namespace

// Ask this before playWorldCheckFailure, which takes any kind it does not recognise for a stash
// check.
bool isPlayWorldCheck(const std::string& kind)
{
    return kind == "gold" || kind == "carries" || kind == "built" || kind == "area" || kind == "stash";
}

// Returns nullopt when the check holds, otherwise the words of the failure. The step needs at
// least one number, as back() on an empty list is undefined, and a second word for every kind but
// "gold"; a missing word makes at() throw.
std::optional<std::string> playWorldCheckFailure(Manager& manager, int player, const PlayStep& step)
{
    const std::string& kind = step.words.at(0);
    const auto wanted = static_cast<long long>(step.numbers.back());
    // The match is exact, so too many fails like too few: 6 found with 5 wanted reads "the
    // player's gold is 6, not 5".
    const auto differs = [wanted](long long found, const std::string& what) -> std::optional<std::string> {
        if (found == wanted)
            return std::nullopt;
        return fmt::format("{} {}, not {}", what, found, wanted);
    };
    if (kind == "gold") {
        if (player == 0 || !manager.has<Equipment>(player))
            return "the player has no purse";
        return differs(manager.getComponent<Equipment>(player).gold, "the player's gold is");
    }
    const std::string& definition = step.words.at(1);
    const int region = regionOf(manager, player);
    if (kind == "carries")
        return differs(carried(manager, player, definition), fmt::format("the player's pack holds of {}", definition));
    if (kind == "built")
        return differs(built(manager, region, definition),
                       fmt::format("finished in region {}, the things of {} are", region, definition));
    if (kind == "area")
        return differs(areas(region, definition), fmt::format("the areas of {} in region {} are", definition, region));
    const int settlementId = settlementOfRegion(region);
    const std::optional<long long> held = stashed(manager, settlementId, definition);
    if (!held)
        return fmt::format("region {} has no settlement to hold a stash", region);
    return differs(*held, fmt::format("the stash of settlement {} holds of {}", settlementId, definition));
}

// Turns each axis of the offset round when the position is in the far half of the level, the exact
// middle included. On a 100 by 100 level, offset (3, 2) at (10, 80) becomes (3, -2): 20 is below
// 100, 160 is not. The offset should be given with x and y not negative, since in the near half it
// is kept as it is. Its z is never changed.
Kelvane::GridPosition playInwardOffset(const Kelvane::GridPosition& at, const Kelvane::GridPosition& offset,
                                       std::pair<int, int> level)
{
    Kelvane::GridPosition inward = offset;
    if (2 * at.x >= level.first)
        inward.x = -offset.x;
    if (2 * at.y >= level.second)
        inward.y = -offset.y;
    return inward;
}

bool playInRegionHere(Manager& manager, int entity)
{
    return manager.has<Position2D>(entity) &&
           manager.getComponent<Position2D>(entity).region == RegionMap::instance().regionIndex;
}

// Lists living creatures of the current region on the player's level, within a square of the given
// reach and reachable on foot. With talkers set they need a Dialogue, otherwise an
// ArtificialIntelligence.
std::vector<int> playCreaturesNear(Manager& manager, int player, int reach, bool talkers)
{
    std::vector<int> found;
    if (!manager.has<Position2D>(player))
        return found;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    for (const int e : manager.view<Position2D, Health>()) {
        if (e == player || manager.getComponent<Health>(e).current <= 0.0f || !playInRegionHere(manager, e) ||
            (talkers && !manager.has<Dialogue>(e)) || (!talkers && !manager.has<ArtificialIntelligence>(e)))
            continue;
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        if (there.z == at.z && std::max(std::abs(there.x - at.x), std::abs(there.y - at.y)) <= reach &&
            RegionMap::instance().isReachable(at, there))
            found.push_back(e);
    }
    // Sorted by id so the result does not depend on the order of the view.
    std::sort(found.begin(), found.end());
    return found;
}

// Returns the connector on the player's own level that leads straight to the wanted level, or 0 if
// none can be reached. A level that takes two flights of stairs is therefore not found.
int playStairsTo(Manager& manager, int player, int level)
{
    if (!manager.has<Position2D>(player))
        return 0;
    const Kelvane::GridPosition at = manager.getComponent<Position2D>(player).grid();
    int best = 0;
    int bestReach = 0;
    for (const int e : manager.view<MapConnector, Position2D>()) {
        const Kelvane::GridPosition there = manager.getComponent<Position2D>(e).grid();
        if (!playInRegionHere(manager, e) || there.z != at.z || manager.getComponent<MapConnector>(e).target.z != level ||
            !RegionMap::instance().isReachable(at, there))
            continue;
        const int reach = std::max(std::abs(there.x - at.x), std::abs(there.y - at.y));
        // Nearest by tile distance, not by length of walk, and the lower id wins a tie: of
        // connectors 12 and 9, both 5 tiles away, 9 is taken whichever comes first.
        if (best == 0 || reach < bestReach || (reach == bestReach && e < best)) {
            best = e;
            bestReach = reach;
        }
    }
    return best;
}

// Gives the level of the partner with the lowest id among the living ones on other levels that
// reachable stairs lead to directly. It does not look for the nearest level.
std::optional<int> playLevelWithPartner(Manager& manager, int player, const std::function<bool(int)>& partner)
{
    if (!manager.has<Position2D>(player))
        return std::nullopt;
    const int level = manager.getComponent<Position2D>(player).grid().z;
    int first = 0;
    std::optional<int> found;
    for (const int e : manager.view<Position2D, Health>()) {
        // Once a partner is found, higher ids are skipped before the costlier partner and stairs
        // tests; a lower id met later still replaces it.
        if (e == player || (first != 0 && e > first) || manager.getComponent<Health>(e).current <= 0.0f ||
            !playInRegionHere(manager, e) || !manager.has<Dialogue>(e))
            continue;
        const int there = manager.getComponent<Position2D>(e).grid().z;
        if (there != level && partner(e) && playStairsTo(manager, player, there) != 0) {
            first = e;
            found = there;
        }
    }
    return found;
}

// Tries the stacks against a tally of the pack, in the order given, and returns an empty string
// when all of them fit. Room is judged stack by stack, weight only at the end for the whole load.
std::string playPackRefuses(Manager& manager, int hero, const std::vector<std::pair<std::string, int>>& stacks)
{
    if (hero == 0 || !manager.has<Equipment>(hero))
        return "there is no pack to carry in";
    const Equipment& equipment = manager.getComponent<Equipment>(hero);
    int free = 0;
    // A given stack joins one of its kind held (Inventory's putInContainer), taking no entry.
    std::set<std::string> held;
    for (const std::uint32_t entry : equipment.backpack) {
        const auto item = static_cast<int>(entry);
        if (item == 0)
            ++free;
        else if (manager.has<Stackable>(item) && manager.has<Name>(item))
            held.insert(manager.getComponent<Name>(item).definitionId);
    }
    float load = equipment.carriedWeight;
    for (const auto& [definition, count] : stacks) {
        const bool stacking = EntityDatabase::instance().isStackable(definition);
        // A stackable kind takes one entry, or none if already held; other things take one entry
        // each. With 2 free entries and arrows held, 20 more arrows take 0 and 2 swords take 2, so
        // a new kind after them is refused.
        const int entries = stacking ? (held.contains(definition) ? 0 : 1) : count;
        if (entries > free)
            return fmt::format("the pack has no room for {}", definition);
        free -= entries;
        // From here on the kind counts as held, so a second stack of it in the same list takes no
        // further entry.
        if (stacking)
            held.insert(definition);
        load += EntityTemplates::instance().getWeight(definition).weight * static_cast<float>(count);
    }
    const float capacity = ItemHelper::carryCapacity(manager, hero, getCarryAttribute(manager, hero));
    // A load exactly equal to the capacity is accepted, in line with playOverloaded.
    if (load > capacity)
        return fmt::format("a load of {:.1f} is more than the {:.1f} the player can carry", load, capacity);
    return {};
}

bool playOverloaded(Manager& manager, int hero)
{
    return hero != 0 && manager.has<Equipment>(hero) &&
           manager.getComponent<Equipment>(hero).carriedWeight >
               ItemHelper::carryCapacity(manager, hero, getCarryAttribute(manager, hero));
}

// Returns an index into the backpack, not an item id, or -1 when nothing in it has weight. Whole
// stacks are compared: 30 units of 0.1 outweigh a single item of 2.5.
int playHeaviestPackEntry(Manager& manager, int hero)
{
    if (hero == 0 || !manager.has<Equipment>(hero))
        return -1;
    const std::vector<std::uint32_t>& pack = manager.getComponent<Equipment>(hero).backpack;
    int heaviest = -1;
    float most = 0.0f;
    for (std::size_t k = 0; k < pack.size(); ++k) {
        const auto item = static_cast<int>(pack[k]);
        if (item == 0 || !manager.has<Weight>(item))
            continue;
        const float weight = manager.getComponent<Weight>(item).weight * static_cast<float>(unitsOf(manager, item));
        // Starting from 0 and comparing strictly leaves out weightless entries and keeps the first
        // of two equally heavy ones.
        if (weight > most) {
            most = weight;
            heaviest = static_cast<int>(k);
        }
    }
    return heaviest;
}

// Never true twice running if the caller passes back whether it has just unloaded. The last test
// matters because a hero can be overloaded while the pack has no entry with weight to put down.
bool playUnloadsNext(Manager& manager, int hero, bool unloadedLast)
{
    return !unloadedLast && playOverloaded(manager, hero) && playHeaviestPackEntry(manager, hero) >= 0;
}
