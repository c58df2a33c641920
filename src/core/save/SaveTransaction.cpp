/*
 * Collects the files of an occasion as temporaries, then swaps them in under a record that a later
 * run can finish. Writers add to entries and removals under the transaction's mutex; commit closes
 * the transaction, settles an older record, lays the changes over the manifest, writes its own
 * record, then renames, removes and syncs. Recovery and commit share finishRecordedChange, which
 * checks a record's temporaries against their listed size and checksum before moving them. Two
 * things outlive a transaction: a count of occasions that changed files, and the texts last
 * committed, which let writeUnlessUnchanged skip a file.
 */
#include "core/save/SaveTransaction.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/io/ConfinedFiles.h"
#include "Kelvane/io/Files.h"

namespace {

using Kelvane::ConfinedStatus;

// Raised once the record is written and before the first rename, so an occasion whose renames fail
// part way is counted too.
std::atomic<std::uint64_t> changingOccasions{0};

// What the last committed occasion of this run wrote to a file, by "<world folder>/<name>", for the files
// written through writeUnlessUnchanged.
struct CommittedText
{
    std::string text;
    ManifestEntry content;
};
// Guards committedTexts, which all transactions of the process share. commit takes this lock while
// holding its transaction's mutex, so code holding this one must not wait for a transaction's
// mutex.
std::mutex committedLock;
std::map<std::string, CommittedText> committedTexts;

void forgetCommittedTextsOf(const std::string& folder)
{
    // The slash keeps a folder apart from one whose name only starts the same: "saves/a/" does not
    // match "saves/ab/cycle.sav". The map is sorted, so the keys with this prefix form one run
    // that starts at lower_bound.
    const std::string prefix = folder + "/";
    std::lock_guard guard(committedLock);
    for (auto it = committedTexts.lower_bound(prefix); it != committedTexts.end() && it->first.starts_with(prefix);)
        it = committedTexts.erase(it);
}

// What a record asks: a rename of a whole temporary into place, or a removal.
struct RecordedChange
{
    std::string temporary;
    std::string target;
    // Size and checksum listed for a rename; a removal leaves this and the temporary's name at
    // their defaults.
    ManifestEntry content;
    bool removal = false;
    // The temporary was renamed before the interruption.
    bool inPlace = false;
};

// "regions/region_4.sav" gives "regions"; a name without a slash, such as "cycle.sav", gives the
// empty string, which the folder calls take as the world folder itself.
std::string parentOfSaveName(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

bool isManifestOrSaveName(std::string_view name)
{
    return name == worldManifestName || isWorldSaveFileName(name);
}

// The target a temporary was written for: its name without the "<.tmp<pid>.<n>" tail.
std::optional<std::string> temporaryTarget(std::string_view temporary)
{
    // The temporary pattern describes a bare file name, so the folder part is cut off for the test
    // only.
    const std::size_t slash = temporary.rfind('/');
    const std::string leaf(temporary.substr(slash == std::string_view::npos ? 0 : slash + 1));
    if (!Kelvane::isTemporaryFileName(leaf))
        return std::nullopt;
    // The folder stays in the result: "regions/region_4.sav.tmp812.3" gives
    // "regions/region_4.sav".
    std::string target(temporary.substr(0, temporary.rfind(".tmp")));
    if (!isManifestOrSaveName(target))
        return std::nullopt;
    return target;
}

// from_chars stops at the first character it cannot use, so the comparison with the end is what
// refuses "12x", which would otherwise pass as 12. Empty text and numbers too large for the type
// fail as well. The value may have changed even on false, so use it only on true.
template <typename Number> bool readRecordNumber(std::string_view text, Number& value, int base)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A record line of ours, or nothing. Names are checked against what a save writes, so a record read
// back from disk never moves or deletes anything else.
std::optional<RecordedChange> readRecordLine(std::string_view line)
{
    if (line.starts_with("remove|")) {
        const std::string_view name = line.substr(7);
        if (!isWorldSaveFileName(name))
            return std::nullopt;
        return RecordedChange{{}, std::string(name), {}, true};
    }
    if (!line.starts_with("rename|"))
        return std::nullopt;
    line.remove_prefix(7);
    // For "cycle.sav.tmp812.3|2048|00000000000000ff" the first bar ends the temporary's name and
    // the second ends the size, giving size 2048 and checksum 255. With one bar or none, second is
    // npos and the line is refused.
    const std::size_t first = line.find('|');
    const std::size_t second = first == std::string_view::npos ? first : line.find('|', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    RecordedChange change;
    change.temporary = std::string(line.substr(0, first));
    const std::optional<std::string> target = temporaryTarget(change.temporary);
    // The checksum must be sixteen digits long, as recordLineOf pads it, so a line cut short is
    // refused instead of being read as a smaller number. A further bar would fall into this tail
    // and fail there.
    if (!target || !readRecordNumber(line.substr(first + 1, second - first - 1), change.content.size, 10) ||
        line.size() - second - 1 != 16 ||
        !readRecordNumber(line.substr(second + 1), change.content.checksum, 16))
        return std::nullopt;
    change.target = *target;
    return change;
}

// The counterpart of readRecordLine. The target is not written, because temporaryTarget gets it
// back from the temporary's name.
std::string recordLineOf(const std::string& temporary, const ManifestEntry& content)
{
    return fmt::format("rename|{}|{}|{:016x}\n", temporary, content.size, content.checksum);
}

// Whether `name` holds exactly the bytes the record lists.
bool holdsRecordedContent(const std::string& folder, const std::string& name, const ManifestEntry& content)
{
    std::string bytes;
    // The size comes from a record that may be damaged, so it must not decide alone how much is
    // read.
    const std::size_t cap = content.size > largestSaveFileBytes ? largestSaveFileBytes : content.size;
    return Kelvane::readConfinedFile(folder, name, bytes, cap) && manifestEntryOf(bytes) == content;
}

// Nullopt with `problem` empty when there is no record.
std::optional<std::vector<RecordedChange>> readRecord(const std::string& folder, std::string& problem)
{
    std::string text;
    // The limit leaves room for the greatest number of lines at their greatest length, with two
    // bytes each for the line ending.
    const Kelvane::ConfinedResult read = Kelvane::readConfinedFile(
        folder, saveCommitRecordName, text, mostSaveRecordLines * (longestSaveRecordLine + 2));
    if (!read) {
        if (read.status != ConfinedStatus::Missing)
            problem = read.reason;
        return std::nullopt;
    }
    std::vector<RecordedChange> changes;
    std::size_t lineNumber = 0;
    // A last line without a newline is still taken, and a carriage return before the newline is
    // dropped. Empty lines are skipped but counted, so the number in `problem` is the line's place
    // in the file.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        // One bad line refuses the whole record: carrying out only the lines that read would mix
        // files of two occasions.
        std::optional<RecordedChange> change =
            line.size() <= longestSaveRecordLine && lineNumber <= mostSaveRecordLines ? readRecordLine(line)
                                                                                      : std::nullopt;
        if (!change) {
            problem = fmt::format("line {} ('{}') is no change of a save", lineNumber, line.substr(0, 60));
            return std::nullopt;
        }
        changes.push_back(std::move(*change));
    }
    // An empty record gives an empty list, not nullopt; finishRecordedChange then drops it because
    // no line names the manifest.
    return changes;
}

// A rename or removal changes the folder's own entries, which are sure to survive a power loss
// only once the folder is synced. One failure does not stop the loop, so the other folders are
// still synced.
bool syncSaveFolders(const std::string& folder, const std::set<std::string>& names)
{
    bool ok = true;
    for (const std::string& name : names)
        if (const Kelvane::ConfinedResult synced = Kelvane::syncConfinedFolder(folder, name); !synced) {
            Kelvane::logError(fmt::format("Unable to sync folder {}", synced.reason));
            ok = false;
        }
    return ok;
}

// Renames and removals in the record's order; each rename's temporary may already be in place.
bool applyRecordedChanges(const std::string& folder, const std::vector<RecordedChange>& changes)
{
    bool ok = true;
    std::set<std::string> folders{""};
    for (const RecordedChange& change : changes) {
        // Noted even for a change already in place: its rename may have happened before the
        // interruption without the folder having been synced.
        folders.insert(parentOfSaveName(change.target));
        if (change.inPlace)
            continue;
        const Kelvane::ConfinedResult done =
            change.removal ? Kelvane::removeConfinedFile(folder, change.target)
                           : Kelvane::renameConfined(folder, change.temporary, change.target);
        // A missing temporary was renamed, a missing file removed, before the interruption.
        if (!done && done.status != ConfinedStatus::Missing) {
            // The loop goes on with the other changes. The false result makes finishRecordedChange
            // return before it removes the record, so a later attempt can do what is left.
            Kelvane::logError(fmt::format("Unable to finish the interrupted save: {}", done.reason));
            ok = false;
        }
    }
    return syncSaveFolders(folder, folders) && ok;
}

// A record already gone counts as removed, so calling this again does no harm.
bool removeRecord(const std::string& folder)
{
    const Kelvane::ConfinedResult removed = Kelvane::removeConfinedFile(folder, saveCommitRecordName);
    if (!removed && removed.status != ConfinedStatus::Missing) {
        Kelvane::logError(fmt::format("Unable to remove the save record {}", removed.reason));
        return false;
    }
    return Kelvane::syncConfinedFolder(folder, "").status != ConfinedStatus::Failed;
}

// Finishes the change a record names when every temporary it lists is whole (or already in place);
// drops the change otherwise, saying why in `dropped`. The record goes once that is durable.
bool finishRecordedChange(const std::string& folder, std::string& dropped)
{
    std::string problem;
    // The function answers true when there was no record and when one was dropped and removed;
    // false means that a change, a folder sync or the record's removal failed.
    std::optional<std::vector<RecordedChange>> changes = readRecord(folder, problem);
    if (!changes) {
        if (problem.empty())
            return true;
        dropped = fmt::format("the interrupted save it records is dropped: {}", problem);
        Kelvane::logError(fmt::format("{}/{}: {}", folder, saveCommitRecordName, dropped));
        return removeRecord(folder);
    }
    // Every occasion writes the manifest with its files: a record without it is no record of ours.
    if (std::none_of(changes->begin(), changes->end(),
                     [](const RecordedChange& change) { return change.target == worldManifestName; })) {
        dropped = fmt::format("the interrupted save it records is dropped: it names no {}", worldManifestName);
        Kelvane::logError(fmt::format("{}/{}: {}", folder, saveCommitRecordName, dropped));
        return removeRecord(folder);
    }
    // This loop only reads the files of the change. Each rename is checked before the first one is
    // made, so a record with one broken temporary is dropped before any of its changes is applied
    // here.
    for (RecordedChange& change : *changes) {
        if (change.removal || holdsRecordedContent(folder, change.temporary, change.content))
            continue;
        // A rename done before the interruption leaves the content under the target's name and no
        // temporary, so the target is tested before the change is given up.
        change.inPlace = holdsRecordedContent(folder, change.target, change.content);
        if (change.inPlace)
            continue;
        dropped =
            fmt::format("the interrupted save it records is dropped: {} is not whole", change.temporary);
        Kelvane::logError(fmt::format("{}/{}: {}", folder, saveCommitRecordName, dropped));
        return removeRecord(folder);
    }
    if (!applyRecordedChanges(folder, *changes))
        return false;
    return removeRecord(folder);
}

// Looks at one folder level and does not go into subfolders. It goes by the name pattern alone, so
// it also deletes temporaries that a record still needs; call it only when no record is left to
// finish.
void deleteTemporariesIn(const std::string& folder, const std::string& name)
{
    std::vector<Kelvane::ConfinedEntry> entries;
    // A folder that does not list (a link, missing) holds nothing of ours to delete.
    if (!Kelvane::listConfinedFolder(folder, name, entries))
        return;
    for (const Kelvane::ConfinedEntry& entry : entries)
        if (entry.kind != Kelvane::ConfinedEntry::Kind::Folder && Kelvane::isTemporaryFileName(entry.name))
            Kelvane::removeConfinedFile(folder, name.empty() ? entry.name : name + "/" + entry.name);
}

// The save files the folder holds, read as they stand, for a folder that has no manifest yet.
std::optional<WorldManifest> manifestOfFolder(const std::string& folder, std::string& problem)
{
    WorldManifest manifest;
    for (const std::string& sub : {std::string(), std::string("regions")}) {
        std::vector<Kelvane::ConfinedEntry> entries;
        const Kelvane::ConfinedResult listed = Kelvane::listConfinedFolder(folder, sub, entries);
        // A world may have no regions folder yet, so that one may be missing and counts as empty.
        // The world folder itself must list.
        if (!listed && !(listed.status == ConfinedStatus::Missing && !sub.empty())) {
            problem = listed.reason;
            return std::nullopt;
        }
        for (const Kelvane::ConfinedEntry& entry : entries) {
            const std::string name = sub.empty() ? entry.name : sub + "/" + entry.name;
            if (!isWorldSaveFileName(name))
                continue;
            std::string bytes;
            if (const Kelvane::ConfinedResult read =
                    Kelvane::readConfinedFile(folder, name, bytes, largestSaveFileBytes);
                !read) {
                // One unreadable save file fails the whole manifest; a list that left it out would
                // pass for complete.
                problem = read.reason;
                return std::nullopt;
            }
            // The key is relative to the world folder, with its subfolder, as in
            // "regions/region_4.sav": the same form the transaction uses for its entries.
            manifest.files[name] = manifestEntryOf(bytes);
        }
    }
    return manifest;
}

} // namespace

std::optional<WorldManifest> currentWorldManifest(const std::string& worldFolder, std::string& problem)
{
    std::string text;
    const Kelvane::ConfinedResult read =
        Kelvane::readConfinedFile(worldFolder, worldManifestName, text, largestManifestBytes);
    // Only a missing manifest is replaced by a list of the folder. One that exists but does not
    // read or parse gives nullopt, so its damage is not covered by a fresh list.
    if (read.status == ConfinedStatus::Missing)
        return manifestOfFolder(worldFolder, problem);
    if (!read) {
        problem = read.reason;
        return std::nullopt;
    }
    std::optional<WorldManifest> manifest = WorldManifest::fromText(text, problem);
    if (!manifest)
        problem = fmt::format("{}/{}: {}", worldFolder, worldManifestName, problem);
    return manifest;
}

// The shared seam is copied here, so a later change to occasionWriteSeam does not reach a
// transaction that already exists.
SaveTransaction::SaveTransaction(std::optional<std::string> worldFolder)
    : writeSeam(occasionWriteSeam()), worldFolder(std::move(worldFolder))
{
}

std::function<bool(const std::string& path)>& SaveTransaction::occasionWriteSeam()
{
    static std::function<bool(const std::string& path)> seam;
    return seam;
}

SaveTransaction::~SaveTransaction()
{
    // After commit the temporaries must be left alone: abandon has already deleted them, or a
    // record that stayed after a failed rename still needs them.
    if (!done)
        discardTemporaries();
}

bool SaveTransaction::write(const std::string& name, const std::string& text)
{
    if (!worldFolder || !isWorldSaveFileName(name)) {
        Kelvane::logError(worldFolder
                              ? fmt::format("Unable to write {}: no file of a save", name)
                              : fmt::format("Unable to write {}: the world has no usable save folder", name));
        std::lock_guard lock(mutex);
        writeFailed = true;
        return false;
    }
    return writeEntry(name, text, false);
}

// The file is written and its checksum made without the mutex, so pool tasks do not wait for each
// other's disk work; only the bookkeeping afterwards is locked.
bool SaveTransaction::writeEntry(const std::string& name, const std::string& text, bool fromCommit)
{
    const std::string path = *worldFolder + "/" + name;
    std::string temporary;
    bool ok = true;
    if (writeSeam && !writeSeam(path)) {
        Kelvane::logError(fmt::format("Unable to write file {}", path));
        ok = false;
    }
    if (ok) {
        if (const Kelvane::ConfinedResult written =
                Kelvane::writeConfinedTemporary(*worldFolder, name, text, temporary);
            !written) {
            Kelvane::logError(fmt::format("Unable to write file {}", written.reason));
            ok = false;
        }
    }
    const ManifestEntry content = ok ? manifestEntryOf(text) : ManifestEntry{};
    {
        std::lock_guard lock(mutex);
        // commit may have closed the transaction while this thread was writing. Such a late
        // temporary is deleted and refused, as the record may already have been made without it;
        // only the manifest, written by commit itself, still passes.
        if (!ok || (done && !fromCommit)) {
            writeFailed = true;
            if (ok)
                Kelvane::removeConfinedFile(*worldFolder, temporary);
            return false;
        }
        auto same =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
        if (same != entries.end()) {
            // The entry is reused so that the record holds one rename for each target, and its
            // kept text goes because it belongs to the content being replaced.
            Kelvane::removeConfinedFile(*worldFolder, same->temporary);
            same->temporary = temporary;
            same->content = content;
            same->text.reset();
        } else {
            entries.push_back({name, temporary, content, std::nullopt});
        }
        // A write after remove cancels the removal; otherwise commit would put the file in place
        // and then delete it.
        std::erase(removals, name);
    }
    step(SaveStep::TemporaryWritten, path);
    return true;
}

bool SaveTransaction::writeUnlessUnchanged(const std::string& name, std::string text, std::string& damage)
{
    // write refuses the name or folder again, and so logs it and marks the occasion as failed in
    // one place.
    if (!worldFolder || !isWorldSaveFileName(name))
        return write(name, text);
    const std::string key = *worldFolder + "/" + name;
    std::optional<ManifestEntry> committed;
    {
        // The content is copied out and this lock released before listedAs takes the transaction's
        // mutex, because commit takes the two in the opposite order and the threads could wait for
        // each other for ever.
        std::lock_guard guard(committedLock);
        const auto kept = committedTexts.find(key);
        if (kept != committedTexts.end() && kept->second.text == text)
            committed = kept->second.content;
    }
    // Both must agree: the kept text tells what this run wrote, the manifest what the folder is
    // meant to hold now.
    if (committed && listedAs(name, *committed)) {
        std::uint64_t size = 0;
        const Kelvane::ConfinedResult found = Kelvane::confinedFileStatus(*worldFolder, name, &size);
        // Only the length is compared, which avoids reading the file: where 2048 bytes were
        // committed, 2048 pass and 2000 are damage. On a match no entry is made, so an occasion
        // with nothing else to change commits without a record.
        if (found && size == committed->size)
            return true;
        damage = found ? fmt::format("{} is {} bytes long where the last save left {}", key, size, committed->size)
                       : found.reason;
        fail(name, damage);
        return false;
    }
    if (!writeEntry(name, text, false))
        return false;
    std::lock_guard lock(mutex);
    // Looked up again because writeEntry has released the mutex, and other tasks may since have
    // added entries and moved the vector's contents. The text waits here until commit moves it to
    // committedTexts.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (entry != entries.end())
        entry->text = std::move(text);
    return true;
}

bool SaveTransaction::listedAs(const std::string& name, const ManifestEntry& content)
{
    std::lock_guard lock(mutex);
    // The manifest is read once, at the first question, and a failed read is remembered too: the
    // answer is then false and files are written whole. The mutex is held during the read, so
    // other tasks wait for the result instead of reading it again.
    if (!manifestLooked) {
        manifestLooked = true;
        std::string problem;
        manifestFound = currentWorldManifest(*worldFolder, problem);
    }
    if (!manifestFound)
        return false;
    const auto listed = manifestFound->files.find(name);
    return listed != manifestFound->files.end() && listed->second == content;
}

void SaveTransaction::remove(const std::string& name)
{
    std::lock_guard lock(mutex);
    if (!isWorldSaveFileName(name)) {
        Kelvane::logError(fmt::format("Unable to delete {}: no file of a save", name));
        writeFailed = true;
        return;
    }
    // A name asked for twice is kept once, so the record has a single line for it.
    if (std::find(removals.begin(), removals.end(), name) == removals.end())
        removals.push_back(name);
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

// Call it with the transaction's mutex free: it is locked here and again in discardTemporaries,
// and a std::mutex cannot be taken twice by one thread. The kept texts of the folder go, so the
// next occasion writes those files whole. Pass an empty reason when the cause is already logged.
// The result is false so that commit can return it directly.
bool SaveTransaction::abandon(const std::string& reason)
{
    {
        std::lock_guard lock(mutex);
        writeFailed = true;
    }
    discardTemporaries();
    if (worldFolder)
        forgetCommittedTextsOf(*worldFolder);
    if (!reason.empty())
        Kelvane::logError(reason);
    Kelvane::logError(fmt::format("Save abandoned: no file of {} was changed", worldFolder.value_or("")));
    return false;
}

bool SaveTransaction::commit()
{
    std::unique_lock lock(mutex);
    // A second call repeats the first one's result and touches no file.
    if (done)
        return !writeFailed;
    // Set under the mutex, so from here writeEntry turns away other threads' files. That lets
    // commit release the mutex for the steps that lock it themselves.
    done = true;
    if (writeFailed || !worldFolder) {
        lock.unlock();
        return abandon("");
    }
    const std::string& folder = *worldFolder;
    if (!entries.empty() || !removals.empty()) {
        lock.unlock();
        // A record left by an earlier occasion whose renames failed goes first, or this one would hide it.
        std::string dropped;
        if (!finishRecordedChange(folder, dropped))
            return abandon("");
        std::string problem;
        std::optional<WorldManifest> manifest = currentWorldManifest(folder, problem);
        if (!manifest)
            return abandon(fmt::format("The manifest of the world does not read: {}", problem));
        // The changes are laid over the manifest as it stands, so files this occasion did not
        // touch stay listed.
        for (const Entry& entry : entries)
            manifest->files[entry.name] = entry.content;
        for (const std::string& name : removals)
            manifest->files.erase(name);
        const std::string manifestText = manifest->toText();
        // The text is made before the manifest becomes an entry itself, so this write does not add
        // it to its own list. As an entry it is recorded and renamed with the other files.
        if (!writeEntry(worldManifestName, manifestText, true))
            return abandon("");
        lock.lock();
        std::string record;
        for (const Entry& entry : entries)
            record += recordLineOf(entry.temporary, entry.content);
        for (const std::string& name : removals)
            record += fmt::format("remove|{}\n", name);
        const std::string recordPath = folder + "/" + saveCommitRecordName;
        // Until this write succeeds, abandon may delete the temporaries. Afterwards they are what
        // a later attempt needs to finish the change, so the failure path below returns without
        // abandon.
        if (const Kelvane::ConfinedResult written =
                Kelvane::writeConfinedFile(folder, saveCommitRecordName, record);
            !written) {
            lock.unlock();
            return abandon(fmt::format("Unable to write the save record {}", written.reason));
        }
        step(SaveStep::CommitRecordWritten, recordPath);
        ++changingOccasions;
        bool renamed = true;
        std::set<std::string> folders{""};
        for (const Entry& entry : entries) {
            // `done` here is the result of the rename and hides the member of that name. A failure
            // does not end the loop; the other files still go into place.
            if (const Kelvane::ConfinedResult done =
                    Kelvane::renameConfined(folder, entry.temporary, entry.name);
                !done) {
                Kelvane::logError(fmt::format("Unable to put a saved file in place: {}", done.reason));
                renamed = false;
            }
            folders.insert(parentOfSaveName(entry.name));
            step(SaveStep::Renamed, folder + "/" + entry.name);
        }
        for (const std::string& name : removals) {
            const Kelvane::ConfinedResult removed = Kelvane::removeConfinedFile(folder, name);
            if (!removed && removed.status != ConfinedStatus::Missing) {
                Kelvane::logError(fmt::format("Unable to delete a saved file: {}", removed.reason));
                renamed = false;
            }
            folders.insert(parentOfSaveName(name));
        }
        // The sync must come before the record is removed: a power loss could otherwise keep the
        // removal and lose the renames, with nothing left to finish them.
        renamed = syncSaveFolders(folder, folders) && renamed;
        if (!renamed) {
            // The record stays: opening the world, or the next occasion, finishes the renames.
            writeFailed = true;
            forgetCommittedTextsOf(folder);
            return false;
        }
        {
            std::lock_guard guard(committedLock);
            // Only now are the new texts what the files hold. A file written through plain write
            // has no text, so its older one is erased and cannot be matched later.
            for (Entry& entry : entries) {
                const std::string key = folder + "/" + entry.name;
                if (entry.text)
                    committedTexts[key] = {std::move(*entry.text), entry.content};
                else
                    committedTexts.erase(key);
            }
            for (const std::string& name : removals)
                committedTexts.erase(folder + "/" + name);
        }
        // Not synced: a record that comes back after a crash names temporaries already in place, and goes
        // again.
        Kelvane::removeConfinedFile(folder, saveCommitRecordName);
    }
    // The actions are moved out and run without the mutex, so an action may call the transaction's
    // methods. They also run when there was nothing to write or remove.
    std::vector<std::function<void()>> actions = std::move(afterCommitActions);
    lock.unlock();
    for (const auto& action : actions)
        action();
    return true;
}

void SaveTransaction::discardTemporaries()
{
    std::lock_guard lock(mutex);
    if (worldFolder)
        for (const Entry& entry : entries)
            Kelvane::removeConfinedFile(*worldFolder, entry.temporary);
    entries.clear();
}

// commit reports the record and the renames with the mutex held, so a callback must not call
// methods that lock it. writeEntry reports without the mutex, on whichever thread wrote the file.
void SaveTransaction::step(SaveStep which, const std::string& path) const
{
    if (onStep)
        onStep(which, path);
}

std::uint64_t committedSaveOccasions()
{
    return changingOccasions;
}

void forgetCommittedTexts()
{
    std::lock_guard guard(committedLock);
    committedTexts.clear();
}

bool recoverSaveTransaction(const std::string& worldFolder, std::string* dropped)
{
    std::string why;
    const bool finished = finishRecordedChange(worldFolder, why);
    // Copied before the result is tested, so the caller learns why a record was dropped even when
    // removing that record failed. An empty text means nothing was dropped.
    if (dropped)
        *dropped = why;
    if (!finished)
        return false;
    // Reached only when no record is waiting; after a failed attempt the temporaries must stay
    // with their record.
    deleteTemporariesIn(worldFolder, "");
    deleteTemporariesIn(worldFolder, "regions");
    return true;
}
