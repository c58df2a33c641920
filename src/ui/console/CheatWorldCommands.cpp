/*
 * Carries out the commands that change the region map, settlements and buildings, or make new
 * entities. Each function checks its words and the place the player stands on first, then works
 * through the shared registries and reports in the log. Those that touch settlements, the region
 * list or buildings hold a WorldLockSet meanwhile, naming the locks in the order factions, region
 * list, buildings. Code that makes entities or buildings runs inside a try block, so an exception
 * becomes a failure report and does not leave the command.
 */
#include <algorithm>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/util/Random.h"
#include "components/Collidable.h"
#include "components/Craftable.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/SettlementStart.h"
#include "data/history/WorldLocks.h"
#include "data/locations/BuildingMap.h"
#include "data/manager/Manager.h"
#include "data/world/RegionListLock.h"
#include "ui/console/CheatCommands.h"

namespace {

// Item types that are stored as entities even when they stack.
constexpr int kCheatEntityStoredTypes[] = {15, 21};
// The level up to which cheatSettleBump raises a settlement whose race is the player's faction.
constexpr int kCheatSettlementTop = 4;
// The same limit for a settlement the player founded, unless the race rule above also applies to
// it.
constexpr int kCheatFoundedTop = 3;

// The settlement of the world tile the player stands on; 0 none. The caller holds the region list.
int cheatSettlementHere(const CheatCall& call)
{
    if (call.player == 0 || !call.manager.has<Position2D>(call.player))
        return 0;
    // The chain is player position, region index, region, settlement id. A missing link or an id
    // of zero or less ends in 0, so callers need to test only that one value.
    const WorldRegions& world = RegionMap::instance().worldRegions;
    const int region = call.manager.getComponent<Position2D>(call.player).region;
    if (!world.containsRegion(region))
        return 0;
    const int settlement = world.getRegion(region).settlementId;
    return settlement > 0 ? settlement : 0;
}

// Marks the player's field of view for recalculation, after tiles were revealed or entities placed
// around it. Does nothing without a player that has Sight.
void cheatSeeAgain(const CheatCall& call)
{
    if (call.player != 0 && call.manager.has<Sight>(call.player))
        call.manager.getComponent<Sight>(call.player).fovDirty = true;
}

// Gives an empty string for entity 0, so the failure reports can call it even when nothing was
// made yet.
std::string cheatFullName(Manager& manager, int entity)
{
    if (entity == 0 || !manager.has<Name>(entity))
        return {};
    return cheatEcho(manager.getComponent<Name>(entity).getFullName());
}

// A count word as the command takes it: 1 unless a third word of digits gives one.
std::optional<int> cheatCount(const CheatCall& call, CheatRange range)
{
    // A third word that is not all digits is ignored, not refused: "spawn <id> -3" makes one.
    // "spawn <id> 0" is digits but below the range, so it gives no count and the command fails.
    if (call.words() < 3 || !isCheatDigits(call.word(2)))
        return 1;
    const std::optional<long long> count = readCheatNumber(call.word(2), range);
    if (!count)
        return std::nullopt;
    return static_cast<int>(*count);
}

} // namespace

CheatResult cheatBuild(const CheatCall& call)
{
    if (call.words() != 2)
        return CheatResult::Failed;
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    RegionMap& map = RegionMap::instance();
    // Held to the end of the function, since the settlement's building list, the building registry
    // and the region slots are all changed together. cheatSettlementHere needs the region list
    // held, so it comes after this.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    const int settlementId = cheatSettlementHere(call);
    const std::string noMaps =
        fmt::format("Cheat: Unable to add building {}, no maps matching settlement resources.", call.echo(1));
    // An id of 0 in the returned settlement means that there is no such settlement. This is tested
    // before a changeable reference is taken below.
    if (settlementId == 0 || factions.getSettlement(settlementId).id == 0) {
        cheatReport(noMaps);
        return CheatResult::Failed;
    }
    Faction& settlement = factions.getSettlement(settlementId);
    try {
        // Only maps that the settlement's resources can pay for are listed, and the first of them
        // is used. An empty list has to be caught before front() is called.
        const std::vector<std::string> maps =
            buildings.affordableBuildingMaps(call.word(1), settlement.resources);
        if (maps.empty()) {
            cheatReport(noMaps);
            return CheatResult::Failed;
        }
        const BuildingMap& chosen = buildings.getBuildingMap(maps.front());
        const unsigned building = buildings.createBuilding(call.word(1));
        // The settlement and the registry each record the new building, so both steps are needed
        // for the two to agree.
        settlement.buildings.insert(building);
        buildings.registerBuilding(building, maps.front(), settlement.region,
                                   mapMaterials(chosen, settlement));
        // The region is looked up first because claimRegionSlots works on the region list itself,
        // at the index the settlement gives.
        if (map.worldRegions.containsRegion(settlement.region))
            claimRegionSlots(buildings.getBuildingDefinition(call.word(1)), map.worldRegions.regions,
                             settlement.region);
        cheatReport(fmt::format("Cheat: Build [{}] {}, in settlement [{}] {}.", building,
                                cheatEcho(chosen.name), settlementId, cheatEcho(settlement.name)));
        return CheatResult::Done;
    } catch (const std::exception&) {
        cheatReport(
            fmt::format("Cheat: Unable to add building {} to settlement {}.", call.echo(1), settlementId));
        return CheatResult::Failed;
    }
}

CheatResult cheatMapVisible(const CheatCall& call)
{
    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        // Slots may be empty. The height comes from the slot's key, since the tile loops cover
        // only x and y.
        LocalMap* level = map.levelInSlot(slot);
        if (level == nullptr)
            continue;
        const int z = map.levelKey(slot).z;
        for (int x = 0; x < level->width(); ++x)
            for (int y = 0; y < level->height(); ++y)
                level->revealTile(call.manager, {x, y, z});
    }
    cheatSeeAgain(call);
    cheatReport("Cheat: Region map discovered.");
    return CheatResult::Done;
}

CheatResult cheatMapRegen(const CheatCall& call)
{
    RegionMap& map = RegionMap::instance();
    // Copied before the player leaves, so that the later steps still name the region that was
    // left, whatever regionIndex holds by then. Index 0 is a real region; only negative means
    // none.
    const int tile = map.regionIndex;
    // From the middle of the map: the player leaves onto the world tile it stands on.
    if (tile < 0 || !call.manager.leaveRegionToWorldMap(map.width() / 2, map.height() / 2)) {
        cheatReport("Cheat: Unable to make the region anew: the player is in no region.");
        return CheatResult::Failed;
    }
    // The saved file and the entry in the list of saved regions go together: an entry left behind
    // would name a region that has no file.
    SaveGameIO::instance().removeRegionFile(map, tile);
    map.savedRegionIndices.erase(
        std::remove(map.savedRegionIndices.begin(), map.savedRegionIndices.end(), tile),
        map.savedRegionIndices.end());
    // The player and its party travel on; everything else waits to be placed on the new map.
    std::vector<int> placed = call.manager.getEntities(Kelvane::componentTypeId<Position2D>);
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        if (*it == call.player || call.manager.has<Party>(*it))
            continue;
        // Only x, y and z are reset; the region stored in the position stays as it is.
        Position2D& position = call.manager.getComponent<Position2D>(*it);
        position.x = Kelvane::noPosition.x;
        position.y = Kelvane::noPosition.y;
        position.z = Kelvane::noPosition.z;
    }
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Taken only now, after the player has left and the entities are reset. The buildings are
    // locked exclusively because their instances are written below, while the region list is only
    // read.
    WorldLockSet locks{{regionListLock(), LockMode::Shared}, {buildings.lock, LockMode::Exclusive}};
    if (!map.worldRegions.containsRegion(tile) || map.worldRegions.getRegion(tile).settlementId <= 0)
        return CheatResult::Done;
    // Each building of this region loses its tile and its footprint, as the entities did above,
    // but stays registered.
    for (const auto& [id, placedThere] : buildings.getBuildingsAt(tile)) {
        BuildingInstance& instance = buildings.instances[id];
        instance.position = Kelvane::noPosition;
        instance.footprint = BuildingMapRect{};
    }
    return CheatResult::Done;
}

CheatResult cheatSettleBump(const CheatCall& call)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // Factions are locked exclusively because the level is written; the region list is only read
    // to find the settlement.
    WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {regionListLock(), LockMode::Shared}};
    const int settlementId = cheatSettlementHere(call);
    if (settlementId == 0 || factions.getSettlement(settlementId).id == 0) {
        cheatReport("Cheat: No settlement in current region.");
        return CheatResult::Done;
    }
    Faction& settlement = factions.getSettlement(settlementId);
    // Either rule is enough. A founded settlement at level 2 goes to 3; at 3 it goes on to 4 only
    // if its race is also the player's faction, and at 4 both rules refuse.
    const bool founded = settlement.playerFounded && settlement.level < kCheatFoundedTop;
    const bool ruled =
        settlement.level < kCheatSettlementTop && settlement.race == factions.playerFactionName;
    if (founded || ruled) {
        ++settlement.level;
        cheatReport(fmt::format("Cheat: Increased settlement level to {}.", settlement.level));
    } else {
        cheatReport("Cheat: Settlement level max or not controlled by player.");
    }
    return CheatResult::Done;
}

CheatResult cheatSpawn(const CheatCall& call)
{
    // The id can be empty even with two words, because doubled blanks give empty ones, so the text
    // is tested and not just the word count.
    const std::string id = call.words() >= 2 ? call.word(1) : std::string();
    EntityDatabase& database = EntityDatabase::instance();
    if (id.empty() || database.getDefinitionJson(id).is_null()) {
        cheatReport("Cheat: Unable to spawn, missing or invalid entity id");
        return CheatResult::Failed;
    }
    Manager& manager = call.manager;
    RegionMap& map = RegionMap::instance();
    int lastEntity = 0;
    const std::optional<int> count = cheatCount(call, CheatRanges::kSpawnCount);
    if (!count || call.player == 0 || !manager.has<Position2D>(call.player) || map.regionIndex < 0) {
        cheatReport(
            fmt::format("Cheat: Unable to spawn [{}] {}. Reason: a count from {} to {} on a region's map",
                        call.echo(1), "", CheatRanges::kSpawnCount.low, CheatRanges::kSpawnCount.high));
        return CheatResult::Failed;
    }
    const Kelvane::GridPosition centre = manager.getComponent<Position2D>(call.player).grid();
    // Gathers the passable tiles of the 10 by 10 square around the player on the same level. With
    // the player at x 20 that is x 15 to 24, so at most 100 candidates, as many as the largest
    // count.
    std::vector<Kelvane::GridPosition> candidates;
    for (int dx = -5; dx <= 4; ++dx)
        for (int dy = -5; dy <= 4; ++dy) {
            const Kelvane::GridPosition at{centre.x + dx, centre.y + dy, centre.z};
            if (map.isInBounds(at) && map.isPassable(manager, at, true, false))
                candidates.push_back(at);
        }
    if (candidates.empty()) {
        cheatReport(fmt::format("Cheat: Unable to spawn {}. No valid positions.", call.echo(1)));
        return CheatResult::Failed;
    }
    Kelvane::GridPosition last = candidates.front();
    std::size_t lastIndex = 0;
    // Makes one entity on a random candidate and lays it on the map. The list must not be empty,
    // as size() - 1 would wrap around. The index and tile are kept outside for the caller: one to
    // strike the tile off, the other for the report.
    const auto place = [&] {
        lastIndex = static_cast<std::size_t>(Kelvane::randomUpTo(candidates.size() - 1));
        last = candidates[lastIndex];
        const int entity = database.createEntity(id, last, manager, 0, map.regionIndex);
        if (entity == 0)
            throw std::runtime_error("the definition does not make an entity");
        // Set before the entity is laid on the map, so that a failure in the next step can still
        // name it.
        lastEntity = entity;
        map.pushLayer(makeTileEntry(manager, entity), last);
        return entity;
    };
    try {
        const int first = place();
        // The first one shows what kind it is. A stackable thing stays a single entity that holds
        // the whole count: 30 asked for gives one stack of 30.
        if (manager.has<Stackable>(first)) {
            manager.getComponent<Stackable>(first).count = *count;
        } else {
            const bool blocks = manager.has<Collidable>(first);
            // Starts at 1 because the first is already placed. Things that do not block may share
            // a tile, so their candidates stay in the list.
            for (int k = 1; k < *count; ++k) {
                if (blocks) {
                    // lastIndex still points at the tile used by the latest place(), so it must be
                    // struck off before the next call picks a new one. When no tile is left,
                    // placing stops.
                    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(lastIndex));
                    if (candidates.empty())
                        break;
                }
                place();
            }
        }
    } catch (const std::exception& error) {
        cheatReport(fmt::format("Cheat: Unable to spawn [{}] {}. Reason: ", call.echo(1),
                                cheatFullName(manager, lastEntity)) +
                    cheatEcho(error.what()));
        return CheatResult::Failed;
    }
    cheatSeeAgain(call);
    cheatReport(fmt::format("Cheat: Spawned [{}] {} x{} at position {},{},{}.", call.echo(1),
                            cheatFullName(manager, lastEntity), *count, last.x, last.y, last.z));
    return CheatResult::Done;
}

CheatResult cheatStash(const CheatCall& call)
{
    const std::string id = call.words() >= 2 ? call.word(1) : std::string();
    EntityDatabase& database = EntityDatabase::instance();
    if (id.empty() || database.getDefinitionJson(id).is_null()) {
        cheatReport("Cheat: Unable to stash, missing or invalid entity id");
        return CheatResult::Failed;
    }
    FactionRegistry& factions = FactionRegistry::instance();
    int settlementId = 0;
    {
        // A short look under shared locks, so a hopeless command ends before anything is made. The
        // locks are dropped at the end of this block, and only the id is carried on.
        WorldLockSet look{{factions.lock, LockMode::Shared}, {regionListLock(), LockMode::Shared}};
        settlementId = cheatSettlementHere(call);
        // Reading through a const reference keeps to access without changes, as a shared lock
        // requires.
        const FactionRegistry& reader = factions;
        if (settlementId == 0 || reader.getSettlement(settlementId).id == 0) {
            cheatReport("Cheat: Unable to stash, no settlement in region");
            return CheatResult::Failed;
        }
        if (!reader.getSettlement(settlementId).playerFounded) {
            cheatReport("Cheat: Unable to stash, settlement not controlled by player");
            return CheatResult::Failed;
        }
    }
    // Item type 0 means that the id does not name an item.
    if (EntityTemplates::instance().getItemType(id) == 0) {
        cheatReport("Cheat: Unable to stash, not an item");
        return CheatResult::Failed;
    }
    const std::optional<int> count = cheatCount(call, CheatRanges::kStashCount);
    if (!count) {
        cheatReport(fmt::format("Cheat: Unable to stash [{}] {}. Reason: a count from {} to {}", call.echo(1),
                                "", CheatRanges::kStashCount.low, CheatRanges::kStashCount.high));
        return CheatResult::Failed;
    }
    Manager& manager = call.manager;
    int probe = 0;
    try {
        // Made off the map, to learn how the settlement keeps it.
        const int region = RegionMap::instance().regionIndex;
        // One real entity is made because the choice below depends on its components. It has no
        // tile, so it does not appear on the map.
        probe = database.createEntity(id, Kelvane::noPosition, manager, 0, region);
        if (probe == 0)
            throw std::runtime_error("the definition does not make an entity");
        const int type = manager.has<Item>(probe) ? manager.getComponent<Item>(probe).itemType : 0;
        const bool byEntity =
            std::find(std::begin(kCheatEntityStoredTypes), std::end(kCheatEntityStoredTypes), type) !=
            std::end(kCheatEntityStoredTypes);
        // Counted things are kept as a number per id, the others as single entities. Something
        // without Craftable is counted; something craftable is counted only if it stacks and its
        // type is not in the list above. A stackable craftable of type 15 is therefore kept one by
        // one.
        const bool counted = !manager.has<Craftable>(probe) || (manager.has<Stackable>(probe) && !byEntity);
        const std::string name = cheatFullName(manager, probe);
        // Kept one by one, so as many are made as were asked for: each is a thing of its own.
        if (!counted && *count > CheatRanges::kSpawnCount.high) {
            // The probe already exists, so it is destroyed before this early return; otherwise it
            // would stay behind with no owner.
            manager.destroyEntity(probe);
            cheatReport(fmt::format("Cheat: Unable to stash [{}] {}. Reason: a count from {} to {} of things "
                                    "kept one by one",
                                    call.echo(1), name, CheatRanges::kSpawnCount.low, CheatRanges::kSpawnCount.high));
            return CheatResult::Failed;
        }
        // The probe is the first of the kept things, so a count of 3 makes two copies more. For
        // counted things the loop does not run at all.
        std::vector<unsigned> kept{static_cast<unsigned>(probe)};
        for (int k = 1; !counted && k < *count; ++k) {
            const int copy = database.createEntity(id, Kelvane::noPosition, manager, 0, region);
            if (copy == 0)
                throw std::runtime_error("the definition does not make an entity");
            kept.push_back(static_cast<unsigned>(copy));
        }
        {
            // Taken only after the copies are made, so the exclusive lock covers just the change
            // to the stock. The settlement is fetched again because the earlier locks were
            // released.
            WorldLockSet locks{{factions.lock, LockMode::Exclusive}};
            Faction& settlement = factions.getSettlement(settlementId);
            if (counted)
                settlement.resources[id] += *count;
            else
                settlement.items.insert(kept.begin(), kept.end());
        }
        // The stock took the count: the probe has no further use.
        if (counted)
            manager.destroyEntity(probe);
        // Uses the name read earlier, since the probe may be gone by now.
        cheatReport(fmt::format("Cheat: Stashed [{}] {} x{}.", call.echo(1), name, *count));
        return CheatResult::Done;
    } catch (const std::exception& error) {
        cheatReport(fmt::format("Cheat: Unable to stash [{}] {}. Reason: ", call.echo(1),
                                cheatFullName(manager, probe)) +
                    cheatEcho(error.what()));
        return CheatResult::Failed;
    }
}
