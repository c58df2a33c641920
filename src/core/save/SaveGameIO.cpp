/*
 * Turns the live world into the files of its save folder and removes such files and folders again.
 * Each world-level saver passes one file name to saveWorldFile, which has the holder of that name
 * write its text and hands the text to the caller's SaveTransaction; committing is left to the
 * caller. saveWorldFiles runs these savers in a fixed order, together with the faction items and
 * the summary. Names of worlds, mods and building maps go through singleFolderPath before a path
 * is built from them. The flags worldWritesSuppressed and worldDamaged turn writes and deletions
 * into steps that do nothing.
 */
#include "core/save/SaveGameIO.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/util/TextUtils.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Seen.h"
#include "core/WorldClock.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/WorldSummary.h"
#include "data/history/BuildingRegistry.h"
#include "data/world/RegionListLock.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/mods/ModLoader.h"
#include "platform/VersionCheck.h"

namespace {

// One folder name: confinedPath's rules, and no separator, so that nothing below the save area but
// the world's own folder is ever written or deleted.
std::optional<std::string> singleFolderPath(const std::string& base, const std::string& name)
{
    if (name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    return Kelvane::confinedPath(base, name);
}

std::string currentDateTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local struct, where gmtime would use a buffer shared by all threads, and
    // savers may run on several at once. tm_year counts from 1900 and tm_mon from 0, so 124 and 0
    // print as 2024-01.
    gmtime_r(&now, &utc);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_hour, utc.tm_min, utc.tm_sec);
}

std::string gameVersionText()
{
    std::string version = readCurrentVersion("version.txt");
    if (!version.empty())
        return version;
    Kelvane::getLogger("errors.log")->warn("Couldn't read version.txt file");
    return "unknown";
}

// The summary as it stands; a file that does not read, or holds no object, starts again empty: the
// world list rebuilds it from this save, and a damaged summary never blocks saving.
nlohmann::json readGeneralSummary(const std::string& folder)
{
    std::string problem;
    if (std::optional<nlohmann::json> summary = readWorldSummary(folder, problem))
        return std::move(*summary);
    // A world saved for the first time has no summary yet, which is no error; the status tells
    // that case from a file that is there but does not read, and only the latter is logged.
    if (Kelvane::confinedFileStatus(folder, worldSummaryName).status != Kelvane::ConfinedStatus::Missing)
        Kelvane::logError(fmt::format("The world summary does not read; it is written anew: {}", problem));
    return nlohmann::json::object();
}

std::string buildingMapFileName(const BuildingMap& map)
{
    // all_of is true for an empty range, so an empty key needs its own test. The lambda takes
    // unsigned char because isdigit is undefined for negative values, which a plain char above 127
    // can be.
    bool numericId = !map.key.empty() && std::all_of(map.key.begin(), map.key.end(),
                                                     [](unsigned char c) { return std::isdigit(c); });
    // The key "12" with the name "Mill" and the third text "a" gives "12_Mill_a"; the key "mill"
    // gives "mill_a", as a key that is no mere number goes without the name.
    std::string name = numericId ? map.key + "_" + map.name + "_" + map.third : map.key + "_" + map.third;
    Kelvane::toFileName(name);
    return name;
}

// Another map of the registry already saved under `fileName`.
bool buildingMapFileTaken(const BuildingMap& map, const std::string& fileName)
{
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldReadLock guard(registry.lock);
    // An entry with the same key is no rival even at another address, so a copy of a registered
    // map can be saved under the file name its own entry holds.
    for (const auto& [key, other] : registry.buildingMaps)
        if (&other != &map && other.key != map.key && other.fileName == fileName)
            return true;
    return false;
}

bool removeExistingFile(const std::string& path)
{
    // With an error_code, remove reports a file that is not there as no error, so a missing file
    // counts as removed.
    std::error_code error;
    std::filesystem::remove(path, error);
    if (!error)
        return true;
    Kelvane::logError(fmt::format("Unable to delete {}, reason: {}", path, error.message()));
    return false;
}

} // namespace

SaveGameIO& SaveGameIO::instance()
{
    static SaveGameIO io;
    return io;
}

std::optional<std::string> SaveGameIO::worldFolderPath(const std::string& worldFolderName) const
{
    const std::string saves = savesRoot();
    auto path = singleFolderPath(saves, worldFolderName);
    if (!path) {
        Kelvane::logError(fmt::format("Refusing the world folder name {:?}", worldFolderName));
        return path;
    }
    // A name may pass the check above and still be a link on disk, so the disk is asked as well. A
    // folder that does not exist yet is no link and passes, which lets a new world be saved.
    if (Kelvane::confinedFileStatus(saves, worldFolderName).status == Kelvane::ConfinedStatus::Link) {
        Kelvane::logError(fmt::format("The world folder {} is a symbolic link: nothing of the world is read or "
                                      "written through it",
                                      *path));
        return std::nullopt;
    }
    return path;
}

std::string SaveGameIO::savesRoot() const
{
    return savesFolder.empty() ? getSavesFolderPath() : savesFolder;
}

std::string regionFileName(int regionIndex)
{
    return fmt::format("regions/region_{}.sav", regionIndex);
}

bool SaveGameIO::saveWorldFile(const char* file, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    std::string text;
    try {
        text = worldFileHolder(file).write();
    } catch (const std::exception& e) {
        // A holder that throws fails the whole occasion under this file's name; the exception must
        // not leave a saver that may be running on a pool task.
        occasion.fail(file, e.what());
        return false;
    }
    // Most occasions find the history as the last one left it: its files, the longest of the world's,
    // stay as they are.
    std::string damage;
    if (occasion.writeUnlessUnchanged(file, std::move(text), damage))
        return true;
    // A refusal with a reason in `damage` is about the file already on disk, one without is a
    // plain failed write. Marking the world suppresses its writes, so later savers of this
    // occasion return true; the false returned here is what keeps the combined result a failure.
    if (!damage.empty())
        markWorldDamaged(file, damage, DamageFound::Saving);
    return false;
}

bool SaveGameIO::saveWorld(SaveTransaction& occasion)
{
    bool ok = saveWorldFile("world.sav", occasion);
    // The call stands left of `&& ok`; the other way round a failed "world.sav" would skip
    // "region.sav". saveWorldFiles chains its savers the same way.
    return saveWorldFile("region.sav", occasion) && ok;
}

bool SaveGameIO::saveCycle(SaveTransaction& occasion)
{
    return saveWorldFile("cycle.sav", occasion);
}

bool SaveGameIO::saveFactions(SaveTransaction& occasion)
{
    return saveWorldFile("factions.sav", occasion);
}

bool SaveGameIO::saveCompanies(SaveTransaction& occasion)
{
    return saveWorldFile("companies.sav", occasion);
}

bool SaveGameIO::saveRoads(SaveTransaction& occasion)
{
    return saveWorldFile("roads.sav", occasion);
}

bool SaveGameIO::saveBuildings(SaveTransaction& occasion)
{
    return saveWorldFile("buildings.sav", occasion);
}

bool SaveGameIO::saveCaravans(SaveTransaction& occasion)
{
    return saveWorldFile("caravans.sav", occasion);
}

bool SaveGameIO::saveHistoryEvents(SaveTransaction& occasion)
{
    return saveWorldFile("history_events.sav", occasion);
}

bool SaveGameIO::saveWeather(SaveTransaction& occasion)
{
    return saveWorldFile("weather.sav", occasion);
}

bool SaveGameIO::saveGeneral(const Manager& manager, const RegionMap& map, const WorldClock& clock,
                             const std::string& seed, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    // An entity counter of 57 and the player 3 are written as "57|3", the line loadManagerState
    // reads back in that order.
    bool ok = occasion.write("manager.sav", fmt::format("{}|{}", static_cast<unsigned>(manager.entityCounter),
                                                        static_cast<unsigned>(playerEntityId)));
    if (!occasion.folder())
        return false;
    nlohmann::json summary = readGeneralSummary(*occasion.folder());
    summary["world_name"] = map.worldRegions.name;
    // The tests run from left to right, so the name is looked up only for an entity that exists
    // and has one; without a player the summary gets an empty name.
    const bool hasName =
        playerEntityId != 0 && manager.entities.contains(playerEntityId) && manager.has<Name>(playerEntityId);
    summary["player_name"] =
        hasName ? manager.getComponent<Name>(playerEntityId).getFullName() : std::string();
    // Set only when absent, so a summary keeps the version it was first given, while the date and
    // the day below change with each save.
    if (!summary.contains("game_version"))
        summary["game_version"] = gameVersionText();
    summary["last_update"] = currentDateTimeText();
    summary["year"] = clock.year;
    summary["day"] = clock.day;
    summary["required_mods"] = ModLoader::instance().modList;
    // An empty seed leaves the one already in the summary in place.
    if (!seed.empty())
        summary["seed"] = seed;
    // Names from mods and the player may hold bytes that are no UTF-8; they must not stop the save.
    return occasion.write("general.json",
                          summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) &&
           ok;
}

bool SaveGameIO::saveWorldFiles(Manager& manager, const RegionMap& map, const WorldClock& clock,
                                FactionRegistry& factions, const std::string& seed, SaveTransaction& occasion)
{
    if (worldWritesSuppressed)
        return true;
    // Each goes on after a failure, so the log names every file that failed; the occasion fails anyway.
    bool ok = saveWorld(occasion);
    ok = saveCycle(occasion) && ok;
    ok = saveFactions(occasion) && ok;
    ok = saveFactionItems(manager, factions, occasion) && ok;
    ok = saveCompanies(occasion) && ok;
    ok = saveRoads(occasion) && ok;
    ok = saveBuildings(occasion) && ok;
    ok = saveCaravans(occasion) && ok;
    ok = saveHistoryEvents(occasion) && ok;
    ok = saveWeather(occasion) && ok;
    ok = saveGeneral(manager, map, clock, seed, occasion) && ok;
    return ok;
}

bool SaveGameIO::saveBuildingMap(const std::string& mod, BuildingMap& map)
{
    auto modFolder = singleFolderPath(modsFolder, mod);
    if (!modFolder) {
        Kelvane::logError(fmt::format("Refusing to save a building map into the mod {:?}", mod));
        return false;
    }
    const std::string folder = *modFolder + "/building_maps";
    const std::string fileName = buildingMapFileName(map);
    // An empty name would still give ".smap", which is a file name like any other, so the
    // emptiness of `fileName` is tested on its own below.
    auto path = singleFolderPath(folder, fileName + ".smap");
    if (fileName.empty() || !path) {
        Kelvane::logError(fmt::format("Refusing the building map file name {:?}", fileName));
        return false;
    }
    // This must come before the write, which would otherwise replace the other map's file.
    if (buildingMapFileTaken(map, fileName)) {
        Kelvane::logError(
            fmt::format("Not saving building map {}: another map is saved as {}", map.key, *path));
        return false;
    }
    Kelvane::createDirectories(folder);
    if (!Kelvane::writeFile(map.serialize(), *path))
        return false;
    // A map renamed from "12_Mill_a" to "12_Forge_a" leaves its old file behind, which goes only
    // now that the new one is written. If that deletion fails it is logged, and the save still
    // counts as done.
    if (!map.fileName.empty() && map.fileName != fileName) {
        auto old = singleFolderPath(folder, map.fileName + ".smap");
        if (old && Kelvane::fileExists(*old))
            removeExistingFile(*old);
    }
    map.fileName = fileName;
    return true;
}

bool SaveGameIO::deletePlayerSave(Manager& manager, RegionMap& map)
{
    // Only the file removal can make this false. The clearing of the live state below runs in any
    // case, also when the removal failed or was skipped.
    bool ok = true;
    // A damaged world's files stay as they are, for the player to go back to a backup.
    if (!map.worldFolderName.empty() && !worldDamaged) {
        SaveTransaction removal(worldFolderPath(map.worldFolderName));
        removal.remove("player.sav");
        ok = removal.commit();
    }
    manager.clearComponentStorage(Kelvane::componentTypeId<Seen>);
    // Locations found but not completed are to be found again; completed ones stay so.
    {
        WorldWriteLock regionGuard(regionListLock());
        for (WorldRegion& region : map.worldRegions.regions)
            if (region.specialLocationState == 1 || region.specialLocationState == 2)
                region.specialLocationState = 0;
    }
    // The storage changes under the walk, so walk a copy of its entities.
    for (int entity : manager.getEntities(Kelvane::componentTypeId<Party>))
        manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Party>);
    return ok;
}

bool SaveGameIO::removeRegionFile(const RegionMap& map, int regionIndex)
{
    // Keeping the file of a damaged world is the wanted outcome here, so it is reported as
    // success.
    if (worldDamaged)
        return true;
    SaveTransaction removal(worldFolderPath(map.worldFolderName));
    removal.remove(regionFileName(regionIndex));
    return removal.commit();
}

bool SaveGameIO::removeWorldFolders(const std::string& worldFolderName)
{
    const std::string saves = savesRoot();
    // Only the world now loaded is guarded, as the flag speaks of that one; other worlds can still
    // be deleted while it is marked.
    if (worldDamaged && worldFolderName == RegionMap::instance().worldFolderName) {
        Kelvane::logError(fmt::format("Not deleting the damaged world {:?}: it is left for a backup", worldFolderName));
        return false;
    }
    if (!singleFolderPath(saves, worldFolderName)) {
        Kelvane::logError(fmt::format("Refusing to delete the world folder {:?}", worldFolderName));
        return false;
    }
    // A world made again under the name starts with no file of the old one.
    forgetCommittedTexts();
    // Both removals run before their results are joined, so a save folder that cannot be deleted
    // does not keep the backup from going.
    bool savesRemoved = Kelvane::removeConfinedFolder(saves, worldFolderName);
    bool backupsRemoved = Kelvane::removeConfinedFolder(
        backupsFolder.empty() ? getBackupsFolderPath() : backupsFolder, worldFolderName);
    return savesRemoved && backupsRemoved;
}
