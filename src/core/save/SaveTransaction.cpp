#include "core/save/SaveTransaction.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/io/SafePath.h"
#include "Kelvane/util/TextUtils.h"

namespace {

// Never throws: it runs from the destructor too.
void removeQuietly(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::string parentFolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The record names temporaries relative to the world folder; the target is the name without its
// temporary tail. A line that is no such name inside the folder is refused: the record is read back
// from disk and must never move a file elsewhere.
std::optional<std::pair<std::string, std::string>> recordedRename(const std::string& worldFolder,
                                                                  const std::string& line)
{
    std::size_t slash = line.rfind('/');
    std::string fileName = slash == std::string::npos ? line : line.substr(slash + 1);
    if (!Kelvane::isTemporaryFileName(fileName))
        return std::nullopt;
    auto temporary = Kelvane::confinedPath(worldFolder, line);
    if (!temporary)
        return std::nullopt;
    return std::make_pair(*temporary, temporary->substr(0, temporary->rfind(".tmp")));
}

// Finishes the change a record names; the record goes once every rename is durable.
bool finishRecordedChange(const std::string& worldFolder)
{
    const std::string recordPath = worldFolder + "/" + saveCommitRecordName;
    if (!Kelvane::fileExists(recordPath))
        return true;
    bool ok = true;
    std::set<std::string> folders{worldFolder};
    for (const std::string& line : Kelvane::splitString(Kelvane::readLines(recordPath), '\n')) {
        if (line.empty())
            continue;
        auto rename = recordedRename(worldFolder, line);
        if (!rename) {
            Kelvane::logError(fmt::format("Ignoring the line {:?} of {}", line, recordPath));
            continue;
        }
        // A missing temporary was renamed before the interruption.
        if (Kelvane::fileExists(rename->first) && !Kelvane::renameFile(rename->first, rename->second))
            ok = false;
        folders.insert(parentFolderOf(rename->second));
    }
    for (const std::string& folder : folders)
        ok = Kelvane::syncFolder(folder) && ok;
    if (!ok)
        return false;
    removeQuietly(recordPath);
    return Kelvane::syncFolder(worldFolder);
}

void deleteTemporariesIn(const std::string& folder)
{
    for (const std::string& path : Kelvane::listFiles(folder)) {
        std::size_t slash = path.find_last_of('/');
        if (Kelvane::isTemporaryFileName(slash == std::string::npos ? path : path.substr(slash + 1)))
            removeQuietly(path);
    }
}

} // namespace

SaveTransaction::SaveTransaction(std::optional<std::string> worldFolder) : worldFolder(std::move(worldFolder))
{
}

SaveTransaction::~SaveTransaction()
{
    if (!done)
        discardTemporaries();
}

bool SaveTransaction::write(const std::string& name, const std::string& text)
{
    if (!worldFolder) {
        Kelvane::logError(fmt::format("Unable to write {}: the world has no usable save folder", name));
        std::lock_guard lock(mutex);
        writeFailed = true;
        return false;
    }
    const std::string path = *worldFolder + "/" + name;
    std::string temporary;
    bool ok = true;
    if (writeSeam && !writeSeam(path)) {
        Kelvane::logError(fmt::format("Unable to write file {}", path));
        ok = false;
    }
    ok = ok && Kelvane::writeFile(text, path, temporary);
    {
        std::lock_guard lock(mutex);
        if (!ok || done) {
            writeFailed = true;
            if (ok)
                removeQuietly(temporary);
            return false;
        }
        auto same =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
        if (same != entries.end()) {
            removeQuietly(same->temporary);
            same->temporary = temporary;
        } else {
            entries.push_back({name, temporary});
        }
    }
    step(SaveStep::TemporaryWritten, path);
    return true;
}

void SaveTransaction::fail(const std::string& name, const std::string& reason)
{
    Kelvane::logError(fmt::format("Unable to save {}, reason: {}", name, reason));
    std::lock_guard lock(mutex);
    writeFailed = true;
}

void SaveTransaction::afterCommit(std::function<void()> action)
{
    std::lock_guard lock(mutex);
    afterCommitActions.push_back(std::move(action));
}

bool SaveTransaction::failed() const
{
    std::lock_guard lock(mutex);
    return writeFailed;
}

bool SaveTransaction::commit()
{
    std::unique_lock lock(mutex);
    if (done)
        return !writeFailed;
    done = true;
    if (writeFailed || !worldFolder) {
        writeFailed = true;
        lock.unlock();
        discardTemporaries();
        Kelvane::logError(fmt::format("Save abandoned: no file of {} was changed", worldFolder.value_or("")));
        return false;
    }
    const std::string& folder = *worldFolder;
    const std::string recordPath = folder + "/" + saveCommitRecordName;
    if (!entries.empty()) {
        // A record left by an earlier occasion whose renames failed goes first, or this one would hide it.
        std::string record;
        for (const Entry& entry : entries)
            record += entry.temporary.substr(folder.size() + 1) + "\n";
        if (!finishRecordedChange(folder) || !Kelvane::writeFile(record, recordPath) ||
            !Kelvane::syncFolder(folder)) {
            writeFailed = true;
            lock.unlock();
            discardTemporaries();
            Kelvane::logError(fmt::format("Save abandoned: no file of {} was changed", folder));
            return false;
        }
        step(SaveStep::CommitRecordWritten, recordPath);
        bool renamed = true;
        std::set<std::string> folders{folder};
        for (const Entry& entry : entries) {
            const std::string target = folder + "/" + entry.name;
            renamed = Kelvane::renameFile(entry.temporary, target) && renamed;
            folders.insert(parentFolderOf(target));
            step(SaveStep::Renamed, target);
        }
        for (const std::string& each : folders)
            renamed = Kelvane::syncFolder(each) && renamed;
        if (!renamed) {
            // The record stays: opening the world, or the next occasion, finishes the renames.
            writeFailed = true;
            return false;
        }
        // Not synced: a record that comes back after a crash names no temporary left, and goes again.
        removeQuietly(recordPath);
    }
    std::vector<std::function<void()>> actions = std::move(afterCommitActions);
    lock.unlock();
    for (const auto& action : actions)
        action();
    return true;
}

void SaveTransaction::discardTemporaries()
{
    std::lock_guard lock(mutex);
    for (const Entry& entry : entries)
        removeQuietly(entry.temporary);
    entries.clear();
}

void SaveTransaction::step(SaveStep which, const std::string& path) const
{
    if (onStep)
        onStep(which, path);
}

bool recoverSaveTransaction(const std::string& worldFolder)
{
    bool finished = finishRecordedChange(worldFolder);
    if (!finished)
        return false;
    deleteTemporariesIn(worldFolder);
    deleteTemporariesIn(worldFolder + "/regions");
    return true;
}
