/*
 * Builds the world list from the entries of the saves folder, giving each folder or link one
 * SavedWorld that starts undamaged. listSavedWorlds settles links and folders that cannot be
 * listed by itself and hands the rest to readWorld, which takes the summary first and then asks
 * for the status of each required file. The first damage met ends the checks of that world, so a
 * record names one problem even when there are more.
 */
#include "core/save/SavedWorldList.h"

#include <optional>

#include "Kelvane/io/ConfinedFiles.h"
#include "core/save/WorldSummary.h"

namespace {

using Kelvane::ConfinedStatus;

// A status without a case of its own counts as unreadable, so it still marks the world damaged.
WorldFolderDamage fileDamage(ConfinedStatus status)
{
    switch (status) {
    case ConfinedStatus::Done:
        return WorldFolderDamage::None;
    case ConfinedStatus::Missing:
        return WorldFolderDamage::FileMissing;
    case ConfinedStatus::Link:
        return WorldFolderDamage::FileIsLink;
    case ConfinedStatus::WrongKind:
        return WorldFolderDamage::FileNotAFile;
    case ConfinedStatus::TooLarge:
        return WorldFolderDamage::FileTooLarge;
    default:
        return WorldFolderDamage::FileUnreadable;
    }
}

void readWorld(const std::string& folderPath, SavedWorld& world)
{
    std::string problem;
    ConfinedStatus status = ConfinedStatus::Done;
    std::optional<nlohmann::json> summary = readWorldSummary(folderPath, problem, &status);
    if (!summary) {
        // A status still at Done means no file error was reported, so the content is at fault.
        // fileDamage would turn it into None and the world would pass as undamaged.
        world.damage = status == ConfinedStatus::Done ? WorldFolderDamage::SummaryUnreadable : fileDamage(status);
        world.file = worldSummaryName;
        world.detail = problem;
        return;
    }
    // Stored before the other files are looked at, so a world damaged further on keeps its
    // summary.
    world.summary = std::move(*summary);
    for (const std::string& file : requiredWorldFiles()) {
        const Kelvane::ConfinedResult found = Kelvane::confinedFileStatus(folderPath, file);
        if (!found) {
            world.damage = fileDamage(found.status);
            world.file = file;
            world.detail = found.reason;
            return;
        }
    }
}

} // namespace

// The list is built on the first call and kept, so the reference stays valid afterwards.
const std::vector<std::string>& requiredWorldFiles()
{
    // Every world-level file and the persons; the player's file goes with its character, and the
    // regions' files are made as they are visited.
    static const std::vector<std::string> files = {
        worldSummaryName, "world.sav",     "region.sav",         "cycle.sav",   "factions.sav",
        "factions_items.sav", "companies.sav", "roads.sav",      "buildings.sav", "caravans.sav",
        "history_events.sav", "weather.sav",   "manager.sav",    "actors.sav",
    };
    return files;
}

std::vector<SavedWorld> listSavedWorlds(const std::string& savesFolder)
{
    std::vector<SavedWorld> worlds;
    std::vector<Kelvane::ConfinedEntry> entries;
    Kelvane::listConfinedFolder(savesFolder, "", entries);
    for (const Kelvane::ConfinedEntry& entry : entries) {
        if (entry.kind == Kelvane::ConfinedEntry::Kind::File || entry.kind == Kelvane::ConfinedEntry::Kind::Other)
            continue;
        // Added before the checks, so each early continue below leaves the damaged world in the
        // list.
        SavedWorld& world = worlds.emplace_back();
        world.folder = entry.name;
        const std::string folderPath = savesFolder + "/" + entry.name;
        if (entry.kind == Kelvane::ConfinedEntry::Kind::Link) {
            world.damage = WorldFolderDamage::FolderIsLink;
            world.detail = folderPath + ": a symbolic link, not followed";
            continue;
        }
        // Only whether the listing succeeds matters here; the entries are not used.
        std::vector<Kelvane::ConfinedEntry> inside;
        if (const Kelvane::ConfinedResult listed = Kelvane::listConfinedFolder(savesFolder, entry.name, inside);
            !listed) {
            world.damage = WorldFolderDamage::FolderUnreadable;
            world.detail = listed.reason;
            continue;
        }
        readWorld(folderPath, world);
    }
    return worlds;
}
