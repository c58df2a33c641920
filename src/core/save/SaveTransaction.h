#pragma once
// One save occasion (a full save, entering or leaving a region, an autosave) changes the files of a
// world folder all together or not at all. Each file goes into a synced temporary beside its target;
// commit writes a small record naming them (atomically), renames them into place, syncs the folders
// and removes the record. A kill at any instant leaves the old files or, once the record exists, the
// new ones: recoverSaveTransaction, run before a world is read, finishes a recorded change and
// deletes the temporaries of an unrecorded one.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Beside the files it names, in the world folder.
inline constexpr const char* saveCommitRecordName = "save_commit.txt";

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

    // `name` is relative to the world folder ("cycle.sav", "regions/region_4.sav"); a second write of
    // one name replaces the first. Safe from several pool tasks at once. False, logged, when the
    // temporary could not be written: the whole occasion then fails at commit.
    bool write(const std::string& name, const std::string& text);
    // A file whose text could not be made: logged, and the occasion fails at commit.
    void fail(const std::string& name, const std::string& reason);
    // Run once every file is in place, in the order given; never when the occasion fails.
    void afterCommit(std::function<void()> action);
    // False, with nothing renamed, when any write failed; the temporaries are deleted. True for an
    // occasion that wrote nothing.
    bool commit();

    bool failed() const;
    const std::optional<std::string>& folder() const { return worldFolder; }

    // For tests: told after each step, with the target's path (the record's for CommitRecordWritten).
    std::function<void(SaveStep, const std::string&)> onStep;
    // For tests: asked before each temporary is written, with its target; false fails that write as a
    // full disk would.
    std::function<bool(const std::string& path)> writeSeam;

  private:
    struct Entry
    {
        std::string name;
        std::string temporary;
    };

    void discardTemporaries();
    void step(SaveStep step, const std::string& path) const;

    std::optional<std::string> worldFolder;
    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::function<void()>> afterCommitActions;
    bool writeFailed = false;
    bool done = false;
};

// Brings the world folder back to one whole generation of files: a recorded change is finished, the
// temporaries of any other are deleted. Run before any file of the world is read. False, logged, when
// a recorded rename could not be done (the record then stays for the next attempt).
bool recoverSaveTransaction(const std::string& worldFolder);
