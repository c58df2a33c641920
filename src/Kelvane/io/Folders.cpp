// Folder housekeeping: existence, creation, listing and clearing.

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"

namespace fs = std::filesystem;

namespace Kelvane {

namespace {

std::vector<fs::path> sortedEntries(const std::string& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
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
    if (!fs::exists(folder))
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

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

void createDirectories(const std::string& path)
{
    if (fs::exists(path))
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
    return fs::absolute(path).string();
}

std::vector<std::string> listFiles(const std::string& folder)
{
    std::vector<std::string> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto& entry : sortedEntries(folder))
        files.push_back(entry.string());
    return files;
}

} // namespace Kelvane
