// Folder housekeeping: existence, creation, listing and clearing.

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"

namespace fs = std::filesystem;

namespace Kelvane {

namespace {

// Empty for a folder that cannot be listed; an entry that cannot be read ends the listing there.
std::vector<fs::path> sortedEntries(const std::string& folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return entries;
}

void clearEntry(const fs::path& entry, const std::string& keepName, bool intoSubfolders)
{
    // symlink_status: a link to a folder elsewhere is removed, never followed and emptied.
    if (intoSubfolders && fs::is_directory(fs::symlink_status(entry)))
        clearDirectory(entry.string(), keepName, false);
    else
        fs::remove(entry);
}

} // namespace

void removeFile(const std::string& path)
{
    fs::remove(path);
}

void clearDirectory(const std::string& folder, const std::string& keepName, bool intoSubfolders)
{
    if (!fileExists(folder))
        return;
    if (keepName.empty()) {
        try {
            fs::remove_all(folder);
        } catch (const fs::filesystem_error& e) {
            logError(fmt::format("Unable to delete {}, reason: {}", folder, e.what()));
        }
        return;
    }
    for (const auto& entry : sortedEntries(folder)) {
        if (entry.filename() == keepName)
            continue;
        try {
            clearEntry(entry, keepName, intoSubfolders);
        } catch (const fs::filesystem_error& e) {
            logError(fmt::format("Unable to delete {}, reason: {}", entry.filename().string(), e.what()));
        }
    }
}

// A path that cannot even be looked at (too long, a loop of links) exists for no one.
bool fileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error) && !error;
}

void createDirectories(const std::string& path)
{
    if (fileExists(path))
        return;
    try {
        fs::create_directories(path);
    } catch (const fs::filesystem_error& e) {
        std::string message = fmt::format("Unable to create directory {}, reason: {}", path, e.what());
        logError(message);
        fatalError(message);
    }
}

std::string absolutePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.string();
}

std::vector<std::string> listFiles(const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return files;
    for (const auto& entry : sortedEntries(folder))
        files.push_back(entry.string());
    return files;
}

} // namespace Kelvane
