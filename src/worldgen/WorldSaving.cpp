/*
 * Writes a newly generated world into a save folder and looks after the mod lists and logs that go
 * with a world. `saveNewWorld` first turns away a save that cannot work, then takes the write
 * gate, settles on a folder, creates it and writes the files through one transaction. Only after
 * that does it record the folder in `savedFolder` and `chosenWorld`, which sends the next save of
 * the same world to the same place. The other public functions stand alone and can be called
 * without a save.
 */
#include "worldgen/WorldSaving.h"

#include <filesystem>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/TextUtils.h"
#include "core/WorldClock.h"
#include "core/WorldTaskGate.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveTransaction.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "worldgen/NewWorld.h"

namespace {

constexpr int worldNameTakenMessage = 422;
constexpr int worldMissingModsMessage = 589;

// Returns false in every case, so a caller can log the reason and fail in one statement.
bool refuseWorldSave(const std::string& name, const std::string& reason)
{
    Kelvane::logError(fmt::format("The world {:?} was not saved: {}", name, reason));
    return false;
}

// The folder a save of this world goes to: the one it was saved in before, else one of the typed
// name's letters that no world has yet. Empty, with the reason logged, when there is none.
std::string newWorldFolder(NewWorld& world)
{
    // After a first save both names match, and this return skips the check below that would refuse
    // the world's own folder as taken.
    if (!world.chosenWorld.empty() && world.chosenWorld == world.savedFolder)
        return world.chosenWorld;
    const std::string& typed = world.worldNameText;
    if (typed.empty()) {
        refuseWorldSave(typed, "no name was given");
        return {};
    }
    std::string folder = typed;
    Kelvane::removeSpecialCharacters(folder);
    SaveGameIO& io = SaveGameIO::instance();
    const auto path = io.worldFolderPath(folder);
    // A link in a world folder's place takes its name as a folder does: the list shows it as damaged.
    const bool link = !path && Kelvane::confinedFileStatus(io.savesRoot(), folder).status == Kelvane::ConfinedStatus::Link;
    if (!path && !link) {
        refuseWorldSave(typed, "the name makes no folder name");
        return {};
    }
    std::error_code error;
    // `link` has to be tested first: it is only true when `path` is empty, and the dereference
    // must not be reached then. A failed lookup counts as taken, so a folder that cannot be
    // checked is not written over.
    if (link || std::filesystem::exists(*path, error) || error) {
        if (world.showMessage)
            world.showMessage(worldNameTakenMessage, "");
        refuseWorldSave(typed, fmt::format("{} exists already", folder));
        return {};
    }
    // The world keeps the name as typed, while the folder gets the one without special characters.
    RegionMap::instance().worldRegions.name = typed;
    return folder;
}

bool makeWorldFolder(const std::string& path)
{
    std::error_code error;
    // Creating the inner folder creates the world folder above it as well, and folders that exist
    // already are no error.
    std::filesystem::create_directories(path + "/regions", error);
    if (!error && std::filesystem::is_directory(path + "/regions", error))
        return true;
    return refuseWorldSave(path, error ? error.message() : "it is not a folder");
}

bool writeWorldFiles(NewWorld& world, const std::string& path)
{
    SaveGameIO& io = SaveGameIO::instance();
    Manager& manager = Manager::instance();
    const RegionMap& map = RegionMap::instance();
    SaveTransaction occasion(path);
    bool ok = io.saveWorldFiles(manager, map, WorldClock::instance(), FactionRegistry::instance(), world.worldSeedText,
                                occasion);
    // Each call stands left of `&& ok`, so an earlier failure does not skip it; the result is true
    // only when every part and the commit succeeded.
    ok = io.saveRegionMap(manager, map, false, occasion) && ok;
    ok = io.saveActors(manager, occasion) && ok;
    return occasion.commit() && ok;
}

} // namespace

std::vector<std::string> collectWorldMods()
{
    return collectWorldMods(GlobalSettings::instance());
}

std::vector<std::string> collectWorldMods(GlobalSettings& settings)
{
    ModLoader& loader = ModLoader::instance();
    std::vector<std::string> found;
    for (const std::string& name : settings.mods) {
        if (loader.modJsonExists(name))
            found.push_back(name);
        else
            Kelvane::getLogger("errors.log")->warn("Missing necessary mod info from mod.json. Unable to load mod {} ",
                                                   name);
    }
    // With no usable mod the core mod stands in, and it is added to the settings too, which is why
    // they are taken by non-const reference.
    if (found.empty()) {
        found = {coreModName};
        settings.addMod(coreModName);
    }
    return found;
}

bool saveNewWorld(NewWorld& world)
{
    SaveGameIO& io = SaveGameIO::instance();
    if (io.worldWritesSuppressed)
        return refuseWorldSave(world.worldNameText, "world writes are suppressed");
    // No history task changes the world while it is written.
    // A world made without a mod it names could never be entered again.
    if (const std::set<std::string>& missing = ModLoader::instance().missingMods; !missing.empty()) {
        const std::string names = fmt::format("{}", fmt::join(missing, ", "));
        if (world.showMessage)
            world.showMessage(worldMissingModsMessage, names);
        return refuseWorldSave(world.worldNameText, fmt::format("the mods {} are missing", names));
    }
    // Held until the function returns, so the folder choice and the writing see one state of the
    // world. The callbacks called below run under it as well.
    WorldWriteLock gate(WorldTaskGate::instance().lock);
    const std::string folder = newWorldFolder(world);
    if (folder.empty())
        return false;
    const auto path = io.worldFolderPath(folder);
    if (!path)
        return refuseWorldSave(folder, "the folder name is refused");
    std::error_code error;
    // Must be read before the folder is made, as afterwards it would exist either way. When a
    // second save of a world fails, this is true and the earlier save stays on disk.
    const bool existed = std::filesystem::exists(*path, error);
    RegionMap::instance().worldFolderName = folder;
    if (!makeWorldFolder(*path))
        return false;
    if (!writeWorldFiles(world, *path)) {
        // A folder made for this save alone goes again, so the name stays free.
        if (!existed)
            io.removeWorldFolders(folder);
        return refuseWorldSave(folder, "its files could not be written");
    }
    // Set only on success: after a failed first save the next try goes through the name check
    // again.
    world.savedFolder = folder;
    world.chosenWorld = folder;
    if (world.reloadWorldList)
        world.reloadWorldList();
    return true;
}

std::vector<std::string> labelMissingMods(const std::vector<std::string>& names)
{
    ModLoader& loader = ModLoader::instance();
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        if (loader.modJsonExists(name))
            continue;
        // A name of digits alone gets the prefix, so "123" becomes "[W] 123" while "core" stays as
        // it is. The order of `names` is kept.
        missing.push_back(Kelvane::isDigits(name) ? "[W] " + name : name);
    }
    return missing;
}

void clearSettlementLogs(const std::string& worldName)
{
    try {
        // The folder the yearly reports of the world were written under.
        const std::string name = settlementLogTag(worldName);
        // An empty tag names no folder below the two bases, so there is nothing to remove.
        if (name.empty())
            return;
        for (const char* base : {"logs/settlements", "logs/settlement_dumps"})
            Kelvane::removeConfinedFolder(base, name);
    } catch (...) {
        // Leftover logs harm nothing.
    }
}
