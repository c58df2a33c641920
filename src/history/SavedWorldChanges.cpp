/*
 * Reads and changes what the history keeps in the world's save folder: the closed year and the
 * region files. Both changes first ask whether the world may be written, then hold one mutex
 * through their work on the folder. The reader takes no mutex and answers with nothing when the
 * year is absent or unusable.
 */
#include "history/SavedWorldChanges.h"

#include <charconv>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "core/save/SaveTransaction.h"
#include "data/world/RegionListLock.h"

namespace {

// A year and a little more: anything longer is no file of ours.
constexpr std::uintmax_t longestYearFile = 64;

// The history's changes to the folder, one at a time: two transactions of one folder at once would
// write over each other's commit record.
std::mutex& worldFileChangeMutex()
{
    static std::mutex mutex;
    return mutex;
}

// None while the world has no folder name; the callers take that as having no save.
std::optional<std::string> savedWorldFolder()
{
    const std::string& name = RegionMap::instance().worldFolderName;
    if (name.empty())
        return std::nullopt;
    return SaveGameIO::instance().worldFolderPath(name);
}

// A regular file there, not a link and not a folder.
bool isPlainFile(const std::string& path)
{
    // symlink_status looks at the link itself rather than its target. With the error code a failed
    // query does not throw; it yields another type, and so false.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular;
}

bool isPlainFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

bool worldMayBeWritten()
{
    const SaveGameIO& io = SaveGameIO::instance();
    return !io.worldDamaged && !io.worldWritesSuppressed;
}

} // namespace

bool worldHasSaveFolder()
{
    const std::optional<std::string> folder = savedWorldFolder();
    // The folder alone is not enough: world.sav must lie in it as a plain file.
    return folder && isPlainFolder(*folder) && isPlainFile(*folder + "/world.sav");
}

std::optional<int> readClosedYear()
{
    const std::optional<std::string> folder = savedWorldFolder();
    if (!folder || !isPlainFolder(*folder))
        return std::nullopt;
    const std::string path = *folder + "/" + closedYearFileName;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // An absent file is an ordinary case and is not logged. A link to nowhere has the type of a
    // link, so it goes on to the logged refusal below.
    if (status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    std::string text;
    // The size is asked only of a plain file, and checked before reading, so an overlong file is
    // never loaded.
    const std::uintmax_t size = isPlainFile(path) ? std::filesystem::file_size(path, error) : 0;
    if (!isPlainFile(path) || error || size > longestYearFile || !Kelvane::readFile(path, text)) {
        Kelvane::logError(
            fmt::format("The closed year {} does not read as a file of ours; the year before is "
                        "taken as closed",
                        path));
        return std::nullopt;
    }
    int year = 0;
    // Parsing stops at the first character that is no digit, so "312" followed by a line break
    // gives 312. Leading blanks are not skipped, and a number too large for an int fails as well.
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), year);
    if (failure != std::errc()) {
        Kelvane::logError(
            fmt::format("The closed year {} does not start with a year; the year before is taken as "
                        "closed",
                        path));
        return std::nullopt;
    }
    return year;
}

bool writeClosedYear(int year)
{
    if (!worldMayBeWritten())
        return false;
    // Taken before looking at what lies at the path and kept until the commit is through, so no
    // other change made here comes between the two.
    std::lock_guard guard(worldFileChangeMutex());
    const std::optional<std::string> folder = savedWorldFolder();
    if (!folder)
        return false;
    const std::string path = *folder + "/" + closedYearFileName;
    std::error_code error;
    // Links are not followed, so a link at the path is refused too, even one that leads to a
    // regular file.
    const std::filesystem::file_type found = std::filesystem::symlink_status(path, error).type();
    // A rename over anything but a file would fail and leave its commit record to every later save.
    if (found != std::filesystem::file_type::not_found && found != std::filesystem::file_type::regular) {
        Kelvane::logError(
            fmt::format("Unable to write file {}: something other than a file lies there", path));
        return false;
    }
    SaveTransaction change(*folder);
    change.write(closedYearFileName, std::to_string(year));
    // True only when the commit reports success; the earlier ways out all give false.
    return change.commit();
}

bool forgetRegionFile(int regionIndex)
{
    // The caller must already hold the region list lock exclusively. It comes before the file
    // mutex, an order other code has to keep to avoid a deadlock.
    regionListLock().assertExclusive();
    if (!worldMayBeWritten() || !worldHasSaveFolder())
        return false;
    std::lock_guard guard(worldFileChangeMutex());
    return SaveGameIO::instance().removeRegionFile(RegionMap::instance(), regionIndex);
}
