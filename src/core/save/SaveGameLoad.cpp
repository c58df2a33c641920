// Reading a saved world back: the world-level files on the pool, then, when the world is entered, the
// persons, the history events and the player on the main thread. A world that does not read whole is
// marked damaged rather than played on and saved over.

#include <algorithm>
#include <charconv>
#include <future>
#include <mutex>
#include <shared_mutex>

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/AbilityUser.h"
#include "components/Consumer.h"
#include "components/Crafter.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Position2D.h"
#include "components/Relations.h"
#include "components/SaveText.h"
#include "components/Skills.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/ComponentRooms.h"
#include "core/save/SaveGameIO.h"
#include "core/save/WorldFolderCheck.h"
#include "core/save/WorldManifest.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/EntityBlocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"

namespace {

// repeatDamageNotice searches the toasts for this same text to tell whether the notice is still
// showing, so both places must go on using the one constant.
constexpr const char* corruptionNotice = "Save file corruption. Load a backup.";

void loadProgress(const std::string& line)
{
    Kelvane::getLogger("errors.log")->debug(line);
}

// The first line of a world-level file.
std::string firstLineOf(std::string text)
{
    // Without a line break find returns npos, and erase would throw for a position past the end;
    // capped at the size it removes nothing. "a|b\r\nrest" becomes "a|b".
    text.erase(std::min(text.find('\n'), text.size()));
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// The index of "region_<digits>.sav"; nothing for any other name or an index past int.
std::optional<int> savedRegionIndexOf(const std::string& name)
{
    constexpr std::string_view prefix = "region_";
    constexpr std::string_view suffix = ".sav";
    // The prefix has 7 characters and the suffix 4, so a name of 11 or fewer has no room for a
    // digit: "region_.sav" is refused here, and digits.front() below can count on at least one
    // character.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // from_chars reports an overflow as an error and stops at the first character that is no
    // digit, so "12x" is caught by `end`. It also accepts a leading minus, which is why the first
    // character is tested too: "region_-3.sav" names no region.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.front() < '0' ||
        digits.front() > '9')
        return std::nullopt;
    return index;
}

// Reads a file of entity blocks into the manager; throws when any block or line had to be skipped,
// after reading the rest.
std::vector<int> readBlockFile(Manager& manager, const std::string& file, const std::string& text)
{
    const ComponentSaveNames names = ComponentSaveNames::fromMessages();
    EntityBlockReader reader(manager, file, names, EntityTemplates::instance());
    // The components are counted over the whole text first, and makeComponentRooms gets the counts
    // before the first block is read. An empty text, which callers pass for a missing file, holds
    // no blocks and gives an empty list.
    makeComponentRooms(reader, manager, reader.countComponents(text));
    reader.readLines(text);
    // By now the readable blocks are already in the manager, and nothing here takes them out
    // again. Callers must treat the throw as a damaged world, not as a file that was left unread.
    if (reader.skipped() != 0)
        throw std::runtime_error(fmt::format("{} damaged entity blocks or lines skipped in {}", reader.skipped(), file));
    // These files are blocks and nothing else: text outside them is what is left of something else.
    if (reader.linesOutsideBlocks() != 0)
        throw std::runtime_error(
            fmt::format("{} lines outside every entity block in {}", reader.linesOutsideBlocks(), file));
    return reader.entities();
}

} // namespace

std::optional<std::string> SaveGameIO::currentWorldFolder()
{
    return worldFolderPath(RegionMap::instance().worldFolderName);
}

std::optional<std::string> SaveGameIO::takeSaveFile(const std::string& folder, const std::string& file)
{
    {
        std::lock_guard lock(checkedLock);
        // The kept bytes hold only for the folder they were read from and only until the next
        // committed save. If the check ran at occasion 4 and the count is now 5, the files on disk
        // may have changed, so all kept texts are dropped and read afresh.
        if (checkedAtOccasion != committedSaveOccasions() || checkedFolder != folder)
            checkedFiles.clear();
        // extract takes the entry out of the map, so each text is handed out once, without a copy,
        // and its memory goes with the reader. A second request for the same file goes to the
        // disk.
        if (auto checked = checkedFiles.extract(file))
            return std::move(checked.mapped());
    }
    std::string text;
    // Read outside the block above, so that pool tasks do not wait for each other's disk access on
    // checkedLock.
    const Kelvane::ConfinedResult read = Kelvane::readConfinedFile(folder, file, text, largestSaveFileBytes);
    // Callers take a missing file as empty, so it must be told apart from other failures, which
    // throw and end up as damage to the world.
    if (read.status == Kelvane::ConfinedStatus::Missing)
        return std::nullopt;
    if (!read)
        throw std::runtime_error("Unable to read " + read.reason);
    return text;
}

void SaveGameIO::dropCheckedFiles()
{
    std::lock_guard lock(checkedLock);
    checkedFiles.clear();
    checkedFolder.clear();
}

void SaveGameIO::markWorldDamaged(const std::string& file, const std::string& reason, DamageFound found)
{
    if (found == DamageFound::Reading)
        Kelvane::getLogger("errors.log")->critical("Error during loading global state: {}: {}", file, reason);
    else
        Kelvane::getLogger("errors.log")->critical("Damage found while saving, nothing written over it: {}: {}",
                                                   file, reason);
    // Set before the early return and before the notices, so writes are stopped by the time the
    // player is told, and every further call keeps them stopped.
    worldWritesSuppressed = true;
    // exchange returns the old value in one atomic step, so of several threads that find damage at
    // once exactly one goes on to show the notice. The reason of each call has been logged above
    // by then.
    if (worldDamaged.exchange(true))
        return;
    Kelvane::getLogger("errors.log")->critical(corruptionNotice);
    Kelvane::ToastList::instance().add(corruptionNotice);
    MessageLog::instance().add(Kelvane::TextLabel(corruptionNotice, Kelvane::Color(230, 80, 70, 255), 0));
}

void SaveGameIO::repeatDamageNotice()
{
    Kelvane::ToastList& notices = Kelvane::ToastList::instance();
    if (worldDamaged &&
        std::find(notices.texts.begin(), notices.texts.end(), corruptionNotice) == notices.texts.end())
        notices.add(corruptionNotice);
}

std::optional<std::string> SaveGameIO::loadWorldFile(const std::string& folder, const char* file)
{
    try {
        // For a missing file the holder is not called and keeps the state it has; the result is
        // still a success.
        if (std::optional<std::string> text = takeSaveFile(folder, file))
            worldFileHolder(file).read(firstLineOf(std::move(*text)));
        return std::nullopt;
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::optional<std::string> SaveGameIO::loadWorldAndRegions(const std::string& folder)
{
    RegionMap& map = RegionMap::instance();
    // One after the other in a single task, because the region index read from "region.sav" can be
    // checked only against the regions "world.sav" brings.
    for (const char* file : {"world.sav", "region.sav"})
        if (std::optional<std::string> failure = loadWorldFile(folder, file)) {
            // With -1 no region counts as current, so nothing looks one up in a world that was
            // read only in part.
            map.regionIndex = -1;
            return fmt::format("{}: {}", file, *failure);
        }
    // The player's region, or none (the world map): any other index would be looked up past the world.
    if (map.regionIndex < -1 || map.regionIndex >= map.worldRegions.regionCount()) {
        const int refused = map.regionIndex;
        map.regionIndex = -1;
        return fmt::format("region.sav: the region {} is outside the world's {} regions", refused,
                           map.worldRegions.regionCount());
    }
    std::vector<int> indices;
    std::vector<Kelvane::ConfinedEntry> entries;
    Kelvane::listConfinedFolder(folder, "regions", entries);
    for (const Kelvane::ConfinedEntry& entry : entries) {
        const std::optional<int> index = savedRegionIndexOf(entry.name);
        // An entry that is no plain file, has another name or lies past the world's regions gets a
        // warning only: it stays on disk and does not make the world damaged.
        if (index && entry.kind == Kelvane::ConfinedEntry::Kind::File &&
            *index < map.worldRegions.regionCount())
            indices.push_back(*index);
        else
            Kelvane::getLogger("errors.log")
                ->warn("Not a region file, left alone: {}/regions/{}", folder, entry.name);
    }
    map.savedRegionIndices = std::move(indices);
    return std::nullopt;
}

std::optional<std::string> SaveGameIO::loadFactionItems(const std::string& folder, std::vector<int>& broughtIn)
{
    try {
        Manager& manager = Manager::instance();
        // Held while the file is fetched and read, so checkedLock is taken inside manager.mutex
        // here, as in loadActors and loadPlayer. Code that holds checkedLock must not ask for
        // manager.mutex, or the two could wait for each other.
        std::unique_lock lock(manager.mutex);
        // The ids go back to loadWorld, which restores their opened state once all tasks are done.
        // If the reading throws, the list stays empty, though some items may already be in the
        // manager.
        broughtIn = readBlockFile(manager, "factions_items.sav",
                                  takeSaveFile(folder, "factions_items.sav").value_or(std::string()));
        return std::nullopt;
    } catch (const std::exception& e) {
        return e.what();
    }
}

bool SaveGameIO::loadWorld()
{
    const std::optional<std::string> folder = currentWorldFolder();
    if (!folder) {
        markWorldDamaged(RegionMap::instance().worldFolderName, "the world folder name is refused");
        return false;
    }
    // Damage does not end the load: it is marked and remembered here, and the remaining files are
    // still read, so the log names every one that failed.
    bool whole = true;
    // An interrupted save leaves its files all old or all new before anything is read.
    std::string dropped;
    // Two outcomes count as damage: a recovery that fails, and one that succeeds but gives a
    // reason in `dropped`.
    if (!recoverSaveTransaction(*folder, &dropped)) {
        markWorldDamaged(saveCommitRecordName, "an interrupted save could not be finished");
        whole = false;
    } else if (!dropped.empty()) {
        markWorldDamaged(saveCommitRecordName, dropped);
        whole = false;
    }
    CheckedFiles checked;
    // The check also collects the bytes it read in `checked`, so the tasks below need not read
    // those files a second time. It has to follow the recovery, which may still change the files.
    for (const WorldFileDamage& damage : checkWorldFolder(*folder, &checked)) {
        markWorldDamaged(damage.file, damage.reason);
        whole = false;
    }
    {
        // Stored with the folder and the count of committed saves, which takeSaveFile compares
        // before it hands out a text. This must be done before the tasks start, as they take their
        // files from here.
        std::lock_guard lock(checkedLock);
        checkedFolder = *folder;
        checkedFiles = std::move(checked);
        checkedAtOccasion = committedSaveOccasions();
    }
    // Without a "world.sav" there is nothing to load, yet damage found above still makes the
    // result false.
    if (Kelvane::confinedFileStatus(*folder, "world.sav").status == Kelvane::ConfinedStatus::Missing)
        return whole;
    loadProgress(fmt::format("Loading world {}", *folder));

    struct Task
    {
        const char* file;
        std::future<std::optional<std::string>> result;
    };
    Kelvane::ThreadPool& pool = Kelvane::globalThreadPool();
    std::vector<int> factionItems;
    std::vector<Task> tasks;
    // This task reads "region.sav" too, so a failure there is marked under "world.sav"; the
    // message it returns names the file really meant.
    tasks.push_back({"world.sav", pool.push([this, &folder] { return loadWorldAndRegions(*folder); })});
    for (const char* file : {"cycle.sav", "factions.sav"})
        tasks.push_back({file, pool.push([this, &folder, file] { return loadWorldFile(*folder, file); })});
    tasks.push_back({"factions_items.sav",
                     pool.push([this, &folder, &factionItems] { return loadFactionItems(*folder, factionItems); })});
    // "actors.sav", "manager.sav" and "history_events.sav" are left out on purpose: loadEntities
    // reads them later.
    for (const char* file : {"companies.sav", "roads.sav", "buildings.sav", "caravans.sav", "weather.sav"})
        tasks.push_back({file, pool.push([this, &folder, file] { return loadWorldFile(*folder, file); })});
    // get() waits for its task, and the loop must go through all of them even after a failure: the
    // tasks hold references to `folder` and `factionItems`, which end with this method. Marking
    // the damage here also keeps the notices on the calling thread.
    for (Task& task : tasks)
        if (std::optional<std::string> failure = task.result.get()) {
            markWorldDamaged(task.file, *failure);
            whole = false;
        }
    {
        // Here rather than in the task: it touches the region map, which another task is filling.
        Manager& manager = Manager::instance();
        std::unique_lock lock(manager.mutex);
        manager.restoreOpenedState(factionItems);
    }
    // Only after all tasks, since it compares families, settlements and companies with the
    // buildings. Run before "buildings.sav" is read, it would find no building and strip every
    // reference.
    pruneBuildingReferences();
    loadProgress("Loaded world");
    return whole;
}

void SaveGameIO::loadManagerState(const std::string& folder)
{
    Manager& manager = Manager::instance();
    // Without the file the entity counter and the player's id stay as they are.
    if (std::optional<std::string> text = takeSaveFile(folder, "manager.sav")) {
        const std::string line = firstLineOf(std::move(*text));
        FieldReader in("manager.sav", line);
        const std::uint32_t counter = in.readUInt("entity counter");
        // A line that ends after the counter, such as "57", gives the player id 1; "57|3" gives 3.
        const std::uint32_t player = in.hasMore() ? in.readUInt("player") : 1;
        // Past the largest id of a save the game could no longer hand out new ones.
        if (counter > static_cast<std::uint32_t>(largestSavedEntityId))
            throw SaveTextError("manager.sav", "entity counter", "past the largest id a save may hold");
        if (player > static_cast<std::uint32_t>(largestSavedEntityId))
            throw SaveTextError("manager.sav", "player", "past the largest id a save may hold");
        std::unique_lock lock(manager.mutex);
        // Never below an id already restored (faction items are read before this).
        manager.entityCounter = std::max(manager.entityCounter, static_cast<int>(counter));
        playerEntityId = static_cast<int>(player);
    }
}

void SaveGameIO::loadActors(const std::string& folder)
{
    Manager& manager = Manager::instance();
    std::unique_lock lock(manager.mutex);
    // A throw here skips the restoring steps below, which work on what the blocks brought in.
    const std::vector<int> read =
        readBlockFile(manager, "actors.sav", takeSaveFile(folder, "actors.sav").value_or(std::string()));
    manager.restoreEarLayers();
    manager.restoreItemQuality();
    manager.restoreOpenedState(read);
    // Shrinking comes last, when all persons are read and these storages have their size for now.
    for (int type : {Kelvane::componentTypeId<Glyph>, Kelvane::componentTypeId<Skills>,
                     Kelvane::componentTypeId<Relations>, Kelvane::componentTypeId<Position2D>,
                     Kelvane::componentTypeId<Persona>, Kelvane::componentTypeId<AbilityUser>,
                     Kelvane::componentTypeId<Crafter>})
        manager.shrinkComponentStorage(type);
}

bool SaveGameIO::loadEntities()
{
    const std::optional<std::string> folder = currentWorldFolder();
    // A refused folder name is no failure here: loadWorld is the one that marks the world for it.
    if (!folder || Kelvane::confinedFileStatus(*folder, "world.sav").status == Kelvane::ConfinedStatus::Missing)
        return true;
    // The order matters and, unlike in loadWorld, the first failure ends the load: after a bad
    // "manager.sav" the persons are not read at all. Each reader is paired with its file so that
    // the handler can name it.
    for (auto [file, read] : {std::pair{"manager.sav", &SaveGameIO::loadManagerState},
                              std::pair{"actors.sav", &SaveGameIO::loadActors}}) {
        try {
            (this->*read)(*folder);
        } catch (const std::exception& e) {
            markWorldDamaged(file, e.what());
            return false;
        }
    }
    if (std::optional<std::string> failure = loadWorldFile(*folder, "history_events.sav")) {
        markWorldDamaged("history_events.sav", *failure);
        return false;
    }
    return true;
}

bool SaveGameIO::loadPlayer(Manager& manager)
{
    const std::optional<std::string> folder = currentWorldFolder();
    if (!folder)
        return false;
    try {
        std::unique_lock lock(manager.mutex);
        const std::vector<int> read =
            readBlockFile(manager, "player.sav", takeSaveFile(*folder, "player.sav").value_or(std::string()));
        // The id comes from "manager.sav", so loadEntities has to run before this.
        const int player = playerEntityId;
        // Tested after the blocks are read, since they may bring a Consumer of their own that must
        // not be replaced. The player id 0, or an entity without a name, is left alone.
        if (player != 0 && manager.entities.contains(player) && manager.has<Name>(player) &&
            !manager.has<Consumer>(player))
            manager.addComponent(player, Consumer{});
        manager.restorePlayerGlyph();
        manager.restoreOpenedState(read);
        manager.updatePlayerSightFlags();
    } catch (const std::exception& e) {
        markWorldDamaged("player.sav", e.what());
        return false;
    }
    return true;
}

void pruneBuildingReferences()
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Companies first, then factions, as in pruneRegistryMembers: two threads taking these locks
    // in opposite orders could block each other for good. The buildings are only looked up, so a
    // read lock is enough.
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    WorldReadLock buildingGuard(buildings.lock);
    auto held = [&](unsigned id) { return buildings.buildings.count(id) != 0; };
    // Families and settlements are walked by the same code through pointers, so their own maps are
    // changed and not copies. A family listing the buildings 3, 8 and 9 keeps 3 and 9 when the
    // world has no building 8.
    for (auto* records : {&factions.families, &factions.settlements})
        for (auto& [id, faction] : *records)
            std::erase_if(faction.buildings, [&](unsigned building) { return !held(building); });
    for (auto& [id, company] : companies.companies)
        std::erase_if(company.buildings, [&](unsigned building) { return !held(building); });
}

void pruneRegistryMembers()
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    Manager& manager = Manager::instance();
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    std::shared_lock managerGuard(manager.mutex);
    // Id 0, an unknown entity and one without a Name all count as gone. The persons must therefore
    // be loaded before this runs: against an empty manager every member would be removed.
    auto gone = [&](unsigned member) {
        const int id = static_cast<int>(member);
        return id == 0 || !manager.entities.contains(id) || !manager.has<Name>(id);
    };
    for (auto* records : {&factions.families, &factions.settlements})
        for (auto& [id, faction] : *records)
            erase_if(faction.members, gone);
    for (auto& [id, company] : companies.companies)
        std::erase_if(company.members, gone);
}
