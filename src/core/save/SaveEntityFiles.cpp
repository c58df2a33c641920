// The save files that hold entities: a region file per visited region, "player.sav", "actors.sav" and
// "factions_items.sav". Entities are read under the manager's shared lock, so several of these writers
// can run at once during an autosave; whatever changes the manager waits for its exclusive side.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "components/Actor.h"
#include "components/Armor.h"
#include "components/Container.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LocationObjective.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/RandomResource.h"
#include "components/Stackable.h"
#include "components/Temporary.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/TextInParts.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/EntityTextCache.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"

namespace {

// Room for a whole file, so that building its text never moves it: an eighth more than the file took
// at its last save, and at least a typical file's length. The actors file of a long game runs to
// megabytes, and each doubling of its text copies all of it again.
class TextRoom
{
  public:
    explicit TextRoom(std::size_t typical) : typical(typical) {}
    std::size_t wanted() const
    {
        const std::size_t last = lastSize.load(std::memory_order_relaxed);
        return std::max(typical, last + last / 8);
    }
    void note(std::size_t size) { lastSize.store(size, std::memory_order_relaxed); }

  private:
    const std::size_t typical;
    std::atomic<std::size_t> lastSize{0};
};

// Fewer entities than this are not worth a part of their own.
constexpr std::size_t entitiesPerPart = 1000;
constexpr std::size_t mostActorParts = 4;

TextRoom regionTextRoom(2'200'000);
TextRoom actorsTextRoom(2'200'000);
TextRoom playerTextRoom(22'000);
TextRoom factionItemsTextRoom(220'000);

// The actors file's blocks as last written; one actors file is written at a time.
std::mutex actorsTextLock;
EntityTextCache actorsText;

void saveProgress(const std::string& line)
{
    Kelvane::getLogger("errors.log")->debug(line);
}

void appendLevelBlocks(const RegionMap& map, std::string& text)
{
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        const LocalMap* level = map.levelInSlot(slot);
        if (!level || map.levelKey(slot) == Kelvane::noPosition)
            continue;
        text += "NAME:\n";
        text += level->name;
        text += fmt::format("\nDIM:\n{}|{}\nZ:\n{}\nMAP:\n", level->width(), level->height(),
                            map.levelKey(slot).z);
        level->writeTiles(text);
        text += "BREAK\n";
    }
}

// What the region writer decided for its entities: the text it wrote them into, those that go when
// the region is left, and the ownerships that own nothing.
struct RegionSelection
{
    const ComponentSaveNames& names;
    std::string& text;
    std::vector<int> marked;
    std::vector<int> emptyOwnerships;
};

bool hasEmptyOwnership(const Manager& manager, int entity)
{
    if (!manager.has<Ownership>(entity))
        return false;
    const Ownership& ownership = manager.getComponent<Ownership>(entity);
    return ownership.owner == 0 && ownership.family == 0;
}

// The rules tried in order; the first that ends decides.
void selectRegionEntity(Manager& manager, int entity, RegionSelection& out)
{
    auto write = [&](int id) { manager.serializeEntity(out.text, id, out.names); };
    if (manager.has<Producer>(entity)) {
        out.marked.push_back(entity);
        if (!manager.getComponent<Producer>(entity).delayMinutes.empty())
            return write(entity);
    }
    if (manager.has<RandomResource>(entity)) {
        out.marked.push_back(entity);
        if (manager.getComponent<RandomResource>(entity).respawnRate > 0)
            return write(entity);
    }
    const bool stacked = manager.has<Stackable>(entity) && manager.getComponent<Stackable>(entity).count > 1;
    if (manager.has<Item>(entity)) {
        out.marked.push_back(entity);
        if (manager.getComponent<Item>(entity).rarity > 0 || stacked || manager.has<Craftable>(entity))
            return write(entity);
    }
    if (manager.has<Openable>(entity)) {
        out.marked.push_back(entity);
        if (manager.getComponent<Openable>(entity).open)
            return write(entity);
    }
    // An ownership of nobody is dropped, but only under the exclusive lock: here it merely no longer
    // counts.
    const bool emptyOwnership = hasEmptyOwnership(manager, entity);
    if (emptyOwnership)
        out.emptyOwnerships.push_back(entity);
    if (manager.has<Container>(entity) || (manager.has<Ownership>(entity) && !emptyOwnership) ||
        manager.has<InProgress>(entity) || manager.has<Temporary>(entity)) {
        out.marked.push_back(entity);
        return write(entity);
    }
    if (manager.has<Actor>(entity)) {
        write(entity);
        if (manager.has<Equipment>(entity)) {
            const Equipment& equipment = manager.getComponent<Equipment>(entity);
            for (std::size_t slot = 0; slot < kWornSlotCount; ++slot)
                if (equipment.slots[slot] != 0) {
                    write(static_cast<int>(equipment.slots[slot]));
                    out.marked.push_back(static_cast<int>(equipment.slots[slot]));
                }
            for (std::uint32_t carried : equipment.backpack)
                if (carried != 0) {
                    write(static_cast<int>(carried));
                    out.marked.push_back(static_cast<int>(carried));
                }
        }
        out.marked.push_back(entity);
        return;
    }
    if (manager.has<LocationObjective>(entity)) {
        write(entity);
        out.marked.push_back(entity);
        return;
    }
    const bool customDescription =
        manager.has<Name>(entity) && manager.getComponent<Name>(entity).hasCustomName;
    if (customDescription || stacked)
        write(entity);
    out.marked.push_back(entity);
}

bool belongsToRegion(const Manager& manager, int entity, int regionIndex)
{
    if (manager.has<Persona>(entity) || manager.has<Party>(entity) || entity == playerEntityId)
        return false;
    const Position2D& position = manager.getComponent<Position2D>(entity);
    return position.region == regionIndex &&
           !(position.x == Kelvane::noPosition.x && position.y == Kelvane::noPosition.y &&
             position.z == Kelvane::noPosition.z);
}

void dropEmptyOwnerships(Manager& manager, const std::vector<int>& entities)
{
    if (entities.empty())
        return;
    std::unique_lock lock(manager.mutex);
    for (int entity : entities)
        if (hasEmptyOwnership(manager, entity))
            manager.removeComponent(entity, Kelvane::componentTypeId<Ownership>);
}

void destroyLeftEntities(Manager& manager, const std::vector<int>& marked)
{
    std::unique_lock lock(manager.mutex);
    for (int entity : marked)
        manager.destroyEntity(entity);
    for (int type : {Kelvane::componentTypeId<Glyph>, Kelvane::componentTypeId<Position2D>,
                     Kelvane::componentTypeId<Name>, Kelvane::componentTypeId<Armor>,
                     Kelvane::componentTypeId<Producer>})
        manager.shrinkComponentStorage(type);
}

std::string writeEntities(Manager& manager, const std::set<int>& ids, TextRoom& room)
{
    const ComponentSaveNames names = ComponentSaveNames::fromMessages();
    std::string text;
    text.reserve(room.wanted());
    for (int id : ids)
        manager.serializeEntity(text, id, names);
    room.note(text.size());
    return text;
}

// A block that cannot be written (a component type without a save name) fails the file and with it
// the occasion, rather than leaving the file out of it.
template <typename MakeText>
bool writeEntityFile(SaveTransaction& occasion, const std::string& name, MakeText makeText)
{
    std::string text;
    try {
        text = makeText();
    } catch (const std::exception& e) {
        occasion.fail(name, e.what());
        return false;
    }
    return occasion.write(name, text);
}

// Whatever the entity wears, carries or keeps in its further slots, when it has a name to be saved by.
void addNamedItems(const Manager& manager, int entity, std::set<int>& ids)
{
    if (!manager.entities.contains(entity) || !manager.has<Equipment>(entity))
        return;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    auto add = [&](std::uint32_t item) {
        const int id = static_cast<int>(item);
        if (id != 0 && manager.entities.contains(id) && manager.has<Name>(id))
            ids.insert(id);
    };
    for (std::uint32_t item : equipment.slots)
        add(item);
    for (std::uint32_t item : equipment.backpack)
        add(item);
}

} // namespace

void Manager::collectEntityWithItems(std::set<int>& ids, int entity) const
{
    if (entity == playerEntityId)
        return;
    ids.insert(entity);
    addNamedItems(*this, entity, ids);
}

bool SaveGameIO::saveRegionMap(Manager& manager, const RegionMap& map, bool removeAfterSaving,
                               SaveTransaction& occasion)
{
    const int regionIndex = map.regionIndex;
    if (worldWritesSuppressed || regionIndex < 0)
        return true;
    saveProgress(fmt::format("Saving region map {}", regionIndex));
    const std::string fileName = regionFileName(regionIndex);
    std::string text;
    std::vector<int> emptyOwnerships;
    std::vector<int> marked;
    try {
        const ComponentSaveNames names = ComponentSaveNames::fromMessages();
        text.reserve(regionTextRoom.wanted());
        appendLevelBlocks(map, text);
        RegionSelection selection{names, text, {}, {}};
        std::shared_lock lock(manager.mutex);
        // A copy of the list, walked from its last entry as the rules expect.
        const std::vector<int> placed = manager.getEntities(Kelvane::componentTypeId<Position2D>);
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            if (belongsToRegion(manager, *it, regionIndex))
                selectRegionEntity(manager, *it, selection);
        emptyOwnerships = std::move(selection.emptyOwnerships);
        marked = std::move(selection.marked);
        regionTextRoom.note(text.size());
    } catch (const std::exception& e) {
        occasion.fail(fileName, e.what());
        return false;
    }
    dropEmptyOwnerships(manager, emptyOwnerships);
    const bool wrote = text.empty() || occasion.write(fileName, text);
    if (removeAfterSaving) {
        // Only once the file is in place: a failed save must leave the region whole.
        occasion.afterCommit([&manager, regionIndex, marked = std::move(marked)] {
            destroyLeftEntities(manager, marked);
            saveProgress(fmt::format("Saved world tile map {}, entities in manager {}", regionIndex,
                                     manager.entities.size()));
        });
    } else {
        saveProgress(fmt::format("Saved world tile map {}, entities in manager {}", regionIndex,
                                 manager.entities.size()));
    }
    return wrote;
}

bool SaveGameIO::savePlayer(Manager& manager, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    saveProgress("Saving player");
    if (playerEntityId == 0) {
        saveProgress("No player character - skipping save.");
        return true;
    }
    const bool wrote = writeEntityFile(occasion, "player.sav", [&] {
        std::shared_lock lock(manager.mutex);
        std::set<int> ids{playerEntityId};
        addNamedItems(manager, playerEntityId, ids);
        return writeEntities(manager, ids, playerTextRoom);
    });
    saveProgress("Saved player");
    return wrote;
}

bool SaveGameIO::saveActors(Manager& manager, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    saveProgress("Saving actors");
    const bool wrote = writeEntityFile(occasion, "actors.sav", [&] {
        std::shared_lock lock(manager.mutex);
        std::set<int> ids;
        for (int type : {Kelvane::componentTypeId<Persona>, Kelvane::componentTypeId<Party>}) {
            const std::vector<int> holders = manager.getEntities(type);
            for (auto it = holders.rbegin(); it != holders.rend(); ++it)
                manager.collectEntityWithItems(ids, *it);
        }
        // The longest file of an autosave, which waits for it: written in parts on the pool. The parts
        // take no lock of their own but read under this one, which a writer waiting for the exclusive
        // side would keep them from taking.
        const std::vector<int> ordered(ids.begin(), ids.end());
        std::lock_guard cacheGuard(actorsTextLock);
        actorsText.prepare(ordered, ComponentSaveNames::fromMessages());
        const std::size_t parts =
            std::clamp<std::size_t>(ordered.size() / entitiesPerPart, 1, mostActorParts);
        std::string text =
            writeInParts(ordered.size(), parts, actorsTextRoom.wanted(), Kelvane::globalThreadPool(),
                         [&](std::size_t begin, std::size_t end, std::string& part) {
                             for (std::size_t i = begin; i < end; ++i)
                                 actorsText.write(part, manager, i);
                         });
        actorsTextRoom.note(text.size());
        return text;
    });
    saveProgress("Saved actors");
    return wrote;
}

bool SaveGameIO::saveFactionItems(Manager& manager, FactionRegistry& factions, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    saveProgress("Saving faction items.");
    // Copied out first, so that the registry's lock is never held while waiting for the manager's.
    std::vector<unsigned> items;
    {
        WorldReadLock guard(factions.lock);
        for (const auto* records : {&factions.states, &factions.settlements, &factions.families})
            for (const auto& [id, faction] : *records)
                items.insert(items.end(), faction.items.begin(), faction.items.end());
    }
    const bool wrote = writeEntityFile(occasion, "factions_items.sav", [&] {
        const ComponentSaveNames names = ComponentSaveNames::fromMessages();
        std::string text;
        text.reserve(factionItemsTextRoom.wanted());
        std::shared_lock lock(manager.mutex);
        for (unsigned item : items)
            manager.serializeEntity(text, static_cast<int>(item), names);
        factionItemsTextRoom.note(text.size());
        return text;
    });
    saveProgress("Saved faction items.");
    return wrote;
}
