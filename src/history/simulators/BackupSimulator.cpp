/*
 * Copies the saved world into a folder named after the current year, unless that year already has
 * one, and thins out older copies. A run first passes a row of checks that each end it early, then
 * clears stale partial folders and prunes, then measures the space, and only then copies and
 * renames. Pruning comes before measuring, so the room it frees counts. Measuring and copying
 * share walkWorld, so both apply the same selection of files. Locks are held just long enough to
 * check the player and to read the folder name, not while the disk is worked on.
 */
#include "history/simulators/BackupSimulator.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/io/UserFolders.h"
#include "Kelvane/log/Logger.h"
#include "components/Name.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveTransaction.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* partialSuffix = ".partial";
// More digits than any year a world reaches: such a name is no backup of ours.
constexpr std::size_t longestYearName = 9;

void logBackup(const std::string& line)
{
    Kelvane::getNamedLogger("errors.log")->warn("{}", line);
}

// Only bare digits count, so "-5" or "12a" is no year. Nine digits reach at most 999999999, which
// fits a 32-bit int, so std::stoi cannot overflow here. Leading zeros are accepted: "0012" is year
// 12.
std::optional<int> yearOf(const std::string& name)
{
    if (name.empty() || name.size() > longestYearName ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(name);
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder is not a folder here. A path
    // that is missing or unreadable gives another type and so false.
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

// The regular files below `folder`, links and anything else left out; a save's temporaries too.
bool walkWorld(const fs::path& folder, const std::function<void(const fs::path&, fs::file_type)>& visit,
               std::error_code& error)
{
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_type type = it->symlink_status(error).type();
        if (error)
            return false;
        const std::string name = it->path().filename().string();
        if (type == fs::file_type::directory) {
            // A folder is visited before its contents, as copyWorld must have created the target
            // folder by the time the files inside it are copied.
            visit(it->path(), type);
            if (!walkWorld(it->path(), visit, error))
                return false;
        } else if (type == fs::file_type::regular && !Kelvane::isTemporaryFileName(name) &&
                   name != saveCommitRecordName) {
            visit(it->path(), type);
        }
    }
    return !error;
}

std::optional<std::uintmax_t> folderBytes(const fs::path& folder)
{
    std::uintmax_t total = 0;
    std::error_code error;
    const bool walked = walkWorld(
        folder,
        [&](const fs::path& path, fs::file_type type) {
            std::error_code sizeError;
            if (type == fs::file_type::regular)
                total += fs::file_size(path, sizeError);
        },
        error);
    return walked ? std::optional<std::uintmax_t>(total) : std::nullopt;
}

bool copyWorld(const fs::path& from, const fs::path& to, std::error_code& error)
{
    fs::create_directory(to, error);
    if (error)
        return false;
    return walkWorld(
               from,
               [&](const fs::path& path, fs::file_type type) {
                   if (error)
                       return;
                   const fs::path target = to / fs::relative(path, from, error);
                   if (error)
                       return;
                   if (type == fs::file_type::directory)
                       fs::create_directory(target, error);
                   else
                       fs::copy_file(path, target, fs::copy_options::overwrite_existing, error);
               },
               error) &&
           !error;
}

std::optional<std::uintmax_t> systemFreeSpace(const fs::path& folder)
{
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    return error ? std::nullopt : std::optional<std::uintmax_t>(space.available);
}

bool playerInWorld()
{
    Manager& manager = Manager::instance();
    WorldReadLock guard(manager.mutex);
    const int player = playerEntityId;
    return player != 0 && manager.entities.contains(player) && manager.has<Name>(player);
}

} // namespace

// Inside the parentheses freeSpace means the parameter, which is empty by default and then gives
// way to systemFreeSpace. The clock is kept as a reference, so one passed in must outlive the
// simulator.
BackupSimulator::BackupSimulator(const WorldClock& clock, FreeSpace freeSpace)
    : clock(clock), freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(systemFreeSpace))
{
}

void BackupSimulator::run(int)
{
    if (!playerInWorld())
        return;
    std::string name;
    {
        // The name is copied out under the lock, so that the long disk work below does not keep
        // others from changing the region list.
        WorldReadLock guard(regionListLock());
        name = RegionMap::instance().worldFolderName;
    }
    SaveGameIO& io = SaveGameIO::instance();
    const std::string root = io.backupsFolder.empty() ? getBackupsFolderPath() : io.backupsFolder;
    const std::optional<std::string> saved = io.worldFolderPath(name);
    const std::optional<std::string> backups = Kelvane::confinedPath(root, name);
    const std::optional<std::vector<std::string>> parts = Kelvane::confinedNameParts(name);
    if (!saved || !backups || !parts || parts->size() != 1) {
        logBackup(fmt::format("No backup of the world folder {:?}: the name could leave its folder", name));
        return;
    }
    if (io.worldDamaged) {
        logBackup(fmt::format("No backup of the damaged world {:?}", name));
        return;
    }
    const fs::path world(*saved);
    std::error_code error;
    if (!isFolder(world) || fs::exists(world / saveCommitRecordName, error)) {
        logBackup(fmt::format(
            "No backup of the world {:?} this time: its folder is missing or a save is unfinished", name));
        return;
    }
    const fs::path folder(*backups);
    fs::create_directories(folder, error);
    if (error || !isFolder(folder) || fs::is_symlink(fs::path(root), error)) {
        logBackup(fmt::format("Unable to make the backup folder {:?}: {}", folder.string(), error.message()));
        return;
    }

    std::vector<std::pair<int, fs::path>> years;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (it->symlink_status(error).type() != fs::file_type::directory)
            continue;
        // The name must be longer than the suffix, and what precedes the suffix must be a year:
        // "12.partial" is removed as the rest of an interrupted copy, while ".partial" and
        // "notes.partial" stay.
        if (entry.size() > std::char_traits<char>::length(partialSuffix) && entry.ends_with(partialSuffix) &&
            yearOf(entry.substr(0, entry.size() - std::char_traits<char>::length(partialSuffix)))) {
            Kelvane::removeConfinedFolder(folder.string(), entry);
        } else if (const std::optional<int> year = yearOf(entry)) {
            years.emplace_back(*year, it->path());
        }
    }
    if (error) {
        logBackup(fmt::format("Unable to read the backups of {:?}: {}", name, error.message()));
        return;
    }
    // Pairs sort by their number first, so 9 comes before 10, which sorting by name would turn
    // round. The pruning below relies on the oldest being in front.
    std::sort(years.begin(), years.end());
    // With years 1 to 5, indexes 0 and 1 go and years 3, 4 and 5 stay; with three or fewer nothing
    // goes. The test is written as a sum because size() - keptBackups would wrap to a huge number
    // when there are fewer than three.
    for (std::size_t i = 0; i + keptBackups < years.size(); ++i)
        Kelvane::removeConfinedFolder(folder.string(), years[i].second.filename().string());
    if (std::any_of(years.begin(), years.end(), [&](const auto& kept) { return kept.first == clock.year; }))
        return;

    const std::optional<std::uintmax_t> needed = folderBytes(world);
    const std::optional<std::uintmax_t> free = freeSpace(folder);
    if (!needed || !free) {
        logBackup(fmt::format("Unable to create save backup of {:?}: the space could not be measured", name));
        return;
    }
    // Both limits must be met: a world of 500 MB needs 500 MB free, and one of 10 MB still needs
    // 300 MB.
    if (*free < leastBackupFreeBytes || *free < *needed) {
        logBackup("Unable to create save backup, at least 300MB free space required.");
        return;
    }
    const std::string year = std::to_string(clock.year);
    const fs::path partial = folder / (year + partialSuffix);
    if (!copyWorld(world, partial, error)) {
        logBackup(fmt::format("Unable to create save backup of {:?}: {}", name, error.message()));
        Kelvane::removeConfinedFolder(folder.string(), partial.filename().string());
        return;
    }
    // Source and target share a parent folder, so this is a change of name and not a second copy.
    // Only from here on does yearOf recognise the folder as a backup.
    fs::rename(partial, folder / year, error);
    if (error) {
        logBackup(fmt::format("Unable to finish the save backup of {:?}: {}", name, error.message()));
        Kelvane::removeConfinedFolder(folder.string(), partial.filename().string());
    }
}
