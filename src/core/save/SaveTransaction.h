#pragma once
// One save occasion (a full save, entering or leaving a region, an autosave) changes the files of a
// world folder all together or not at all. Each file goes into a synced temporary beside its target;
// commit adds the world's manifest (WorldManifest.h) to them, writes a small record naming every
// temporary with its size and checksum (atomically), renames them into place, syncs the folders and
// removes the record. A kill at any instant leaves the old files or, once the record exists, the new
// ones: recoverSaveTransaction, run before a world is read, finishes a recorded change whose
// temporaries are all whole and drops any other. Nothing below the world folder is reached through a
// symbolic link (ConfinedFiles.h).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/save/WorldManifest.h"

// Beside the files it names, in the world folder. A line each:
//     rename|<temporary>|<size>|<checksum>     the temporary goes in place of the file it was written for
//     remove|<file>                            the file goes
inline constexpr const char* saveCommitRecordName = "save_commit.txt";
// An occasion writes the world's files, a region, the player, the persons and the manifest; a record
// longer than this is no record of ours.
inline constexpr std::size_t mostSaveRecordLines = 256;

enum class SaveStep { TemporaryWritten, CommitRecordWritten, Renamed };

class SaveTransaction
{
  public:
    // No folder (a refused world folder name): every write fails and nothing is touched.
    explicit SaveTransaction(std::optional<std::string> worldFolder);
    // An occasion left without commit leaves no temporaries behind.
    ~SaveTransaction();
    SaveTransaction(const SaveTransaction&) = delete;
    SaveTransaction& operator=(const SaveTransaction&) = delete;

    // `name` is relative to the world folder and one a save writes ("cycle.sav",
    // "regions/region_4.sav"); a second write of one name replaces the first. Safe from several pool
    // tasks at once. False, logged, when the temporary could not be written: the whole occasion then
    // fails at commit.
    bool write(const std::string& name, const std::string& text);
    // As write, for a file most occasions find as they left it: a text that an occasion of this run
    // committed to the file, and the manifest still lists so, is not written again. Such a file missing
    // or of another length is damage: `damage` names it, the occasion fails and nothing is written
    // over it.
    bool writeUnlessUnchanged(const std::string& name, std::string text, std::string& damage);
    // The file goes, and leaves the manifest, once the occasion commits.
    void remove(const std::string& name);
    // A file whose text could not be made: logged, and the occasion fails at commit.
    void fail(const std::string& name, const std::string& reason);
    // Run once every file is in place, in the order given; never when the occasion fails.
    void afterCommit(std::function<void()> action);
    // False, with nothing renamed, when any write failed or the manifest does not read; the
    // temporaries are deleted. True for an occasion that changed nothing.
    bool commit();

    bool failed() const;
    const std::optional<std::string>& folder() const { return worldFolder; }

    // For tests: told after each step, with the target's path (the record's for CommitRecordWritten).
    std::function<void(SaveStep, const std::string&)> onStep;
    // For tests: asked before each temporary is written, with its target; false fails that write as a
    // full disk would.
    std::function<bool(const std::string& path)> writeSeam;
    // For tests: the seam every occasion made from now on starts with, for the occasions the game's
    // routines make themselves; empty by default.
    static std::function<bool(const std::string& path)>& occasionWriteSeam();

  private:
    struct Entry
    {
        std::string name;
        std::string temporary;
        ManifestEntry content;
        // The text, for a file written through writeUnlessUnchanged: the next occasion compares with it.
        std::optional<std::string> text;
    };

    // `fromCommit`: the manifest, written once the occasion is closed to other writes.
    bool writeEntry(const std::string& name, const std::string& text, bool fromCommit);
    // Whether the manifest the occasion found lists `name` with `content`.
    bool listedAs(const std::string& name, const ManifestEntry& content);
    bool abandon(const std::string& reason);
    void discardTemporaries();
    void step(SaveStep step, const std::string& path) const;

    std::optional<std::string> worldFolder;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::string> removals;
    std::vector<std::function<void()>> afterCommitActions;
    std::optional<WorldManifest> manifestFound;
    bool manifestLooked = false;
    bool writeFailed = false;
    bool done = false;
};

// How many occasions have changed files so far in this run: what was read of a world before the last
// one may be out of date.
std::uint64_t committedSaveOccasions();

// The texts kept for writeUnlessUnchanged go; the next occasion writes those files whole.
void forgetCommittedTexts();

// Brings the world folder back to one whole generation of files: a recorded change whose temporaries
// are all whole is finished, any other change is dropped with its temporaries, and `dropped` says why
// (a record no save of ours leaves: the folder is not as the last save left it). Run before any file
// of the world is read. False, logged, when a recorded rename could not be done (the record then
// stays for the next attempt).
bool recoverSaveTransaction(const std::string& worldFolder, std::string* dropped = nullptr);

// The manifest of the folder as it stands; for a folder without one (an older world, a new one),
// one made from the save files it holds. Nullopt, with `problem` set, when either cannot be read.
std::optional<WorldManifest> currentWorldManifest(const std::string& worldFolder, std::string& problem);
