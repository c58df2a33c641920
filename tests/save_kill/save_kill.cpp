// Kills a save half-way, again and again, and checks that the world folder always comes back whole.
//
// World A is saved; then, each time, a child process saves world B over it and is killed with SIGKILL:
// at random instants spread over a measured save, and right after each file step of the save (a
// temporary written, the commit record written, each rename). After every kill the folder is opened
// as the game opens it; its files must be those of A or those of B, byte for byte, and load with no
// error.
//
// Usage: save_kill [--random N] [--steps all|N] [--seed S] [--mode world|cemetery]
// Prints "kills: N, old: X, new: Y, mixed: M, failed: F"; exits non-zero when M or F is not 0.
//
// The cemetery mode kills the writer of a cemetery record instead, at random instants: afterwards
// every record in the folder is whole (all its keys, parsed), and the next write leaves no temporary.

#include <chrono>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "components/Achievements.h"
#include "core/Cemetery.h"
#include "core/save/SampleWorld.h"

namespace {

namespace fs = std::filesystem;

struct KillOptions
{
    int randomKills = 100;
    // -1: every step.
    int stepKills = -1;
    std::uint64_t seed = 0;
    bool cemetery = false;
};

struct KillTally
{
    int kills = 0;
    int oldFiles = 0;
    int newFiles = 0;
    int mixed = 0;
    int failed = 0;
};

KillOptions readOptions(int argc, char** argv)
{
    KillOptions options;
    options.seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--random")
            options.randomKills = std::stoi(value);
        else if (name == "--steps")
            options.stepKills = value == "all" ? -1 : std::stoi(value);
        else if (name == "--seed")
            options.seed = std::stoull(value);
        else if (name == "--mode" && (value == "world" || value == "cemetery"))
            options.cemetery = value == "cemetery";
        else {
            std::fprintf(stderr, "Unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    return options;
}

std::map<std::string, std::string> rawFiles(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) {
            std::string text;
            Kelvane::readFile(entry.path().string(), text);
            files[fs::relative(entry.path(), folder).string()] = std::move(text);
        }
    return files;
}

void putBack(const fs::path& folder, const std::map<std::string, std::string>& files)
{
    fs::remove_all(folder);
    fs::create_directories(folder / "regions");
    for (const auto& [name, text] : files)
        if (!Kelvane::writeFile(text, (folder / name).string()))
            std::exit(2);
}

// A save of world B over the folder in a child process; `killAtStep` (from 0) makes it kill itself
// right after that file step. Returns the child's id.
pid_t startChildSave(int killAtStep)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    SaveGameIO& io = SaveGameIO::instance();
    SaveTransaction occasion(io.worldFolderPath(sampleworld::kFolder));
    int steps = 0;
    occasion.onStep = [&](SaveStep, const std::string&) {
        if (steps++ == killAtStep)
            ::raise(SIGKILL);
    };
    const bool saved = sampleworld::saveSampleWorld(io, occasion) && occasion.commit();
    // No destructors, no exit handlers: the parent's world is not this process's to tidy.
    ::_exit(saved ? 0 : 3);
}

// Opens the folder as the game does and sorts it into the tally. False when it held neither world.
bool checkFolder(const fs::path& folder, const std::map<std::string, std::string>& worldA,
                 const std::map<std::string, std::string>& worldB, KillTally& tally)
{
    SaveGameIO& io = SaveGameIO::instance();
    const bool loaded = sampleworld::loadSampleWorld(io) && !io.worldDamaged;
    const auto files = sampleworld::savedFiles(folder);
    if (files == worldA)
        ++tally.oldFiles;
    else if (files == worldB)
        ++tally.newFiles;
    else
        ++tally.mixed;
    if (!loaded)
        ++tally.failed;
    return loaded && (files == worldA || files == worldB);
}

// The step indices to kill at: all of them, or `count` spread over the save with the commit record
// always among them.
std::set<int> chosenSteps(int total, int temporaries, int count)
{
    std::set<int> steps;
    if (count < 0 || count >= total) {
        for (int i = 0; i < total; ++i)
            steps.insert(i);
        return steps;
    }
    steps.insert(temporaries);
    for (int i = 0; i + 1 < count; ++i)
        steps.insert(count > 2 ? i * (total - 1) / (count - 2) : 0);
    return steps;
}

// A long life, so that a write takes long enough to be cut at many instants.
Achievements longLife()
{
    Achievements run;
    for (int i = 0; i < 20000; ++i)
        run.killed["creature_" + std::to_string(i)] = i;
    run.createdByRarity = {{0, 3}, {4, 1}};
    return run;
}

void writeRecord(const fs::path& folder, const Achievements& run)
{
    CemeteryEntry entry;
    entry.name = "Kill Test";
    entry.killedBy = "A wolf\n[color=1,2,3,255]grey[/color]";
    if (!writeCemeteryRecord(folder.string(), entry, run, std::chrono::system_clock::now(), "0.8"))
        ::_exit(3);
}

// Every record whole; temporaries are counted apart.
bool recordsWhole(const fs::path& folder, int& temporaries)
{
    temporaries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (Kelvane::isTemporaryFileName(name)) {
            ++temporaries;
            continue;
        }
        std::string text;
        Kelvane::readFile(entry.path().string(), text);
        const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
        if (!record.is_object() || record.size() != 35 || record["killed"].size() != 20000) {
            std::printf("the record %s is not whole\n", name.c_str());
            return false;
        }
    }
    return true;
}

int killCemeteryWrites(const KillOptions& options, const fs::path& root)
{
    const fs::path folder = root / "cemetery";
    const Achievements run = longLife();
    const auto started = std::chrono::steady_clock::now();
    writeRecord(folder, run);
    const auto writeLength = std::chrono::steady_clock::now() - started;
    std::printf("record write %.1f ms; seed %llu\n", std::chrono::duration<double, std::milli>(writeLength).count(),
                static_cast<unsigned long long>(options.seed));
    KillTally tally;
    std::mt19937_64 engine(options.seed);
    std::uniform_int_distribution<long long> instant(0, std::max<long long>(1, writeLength.count()));
    int temporaries = 0;
    for (int done = 0, tries = 0; done < options.randomKills && tries < 3 * options.randomKills + 10; ++tries) {
        const pid_t child = ::fork();
        if (child == 0) {
            writeRecord(folder, run);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::nanoseconds(instant(engine)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        done += killed ? 1 : 0;
        tally.kills += killed ? 1 : 0;
        if (!killed && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
            ++tally.failed;
        if (!recordsWhole(folder, temporaries))
            ++tally.mixed;
    }
    writeRecord(folder, run);
    if (!recordsWhole(folder, temporaries) || temporaries != 0) {
        std::printf("after the last write: %d temporaries\n", temporaries);
        ++tally.failed;
    }
    tally.newFiles = static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
    std::printf("kills: %d, old: %d, new: %d, mixed: %d, failed: %d\n", tally.kills, tally.oldFiles, tally.newFiles,
                tally.mixed, tally.failed);
    return tally.mixed == 0 && tally.failed == 0 && tally.kills > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const KillOptions options = readOptions(argc, argv);
    if (options.cemetery) {
        const fs::path root = fs::temp_directory_path() / ("cemetery_kill_" + std::to_string(::getpid()));
        const int result = killCemeteryWrites(options, root);
        std::error_code ignored;
        fs::remove_all(root, ignored);
        return result;
    }
    const fs::path root = fs::temp_directory_path() / ("save_kill_" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::current_path(root);
    SaveGameIO& io = SaveGameIO::instance();
    io.savesFolder = (root / "saves").string();
    const fs::path folder = root / "saves" / sampleworld::kFolder;
    const fs::path scratch = root / "saves" / "Scratch";
    fs::create_directories(folder / "regions");
    fs::create_directories(scratch / "regions");
    sampleworld::SampleWorldScope scope;

    sampleworld::buildSampleWorld(0);
    if (!sampleworld::saveSampleWorld(io))
        return 2;
    const auto rawA = rawFiles(folder);
    const auto worldA = sampleworld::savedFiles(folder);

    // World B once into a folder of its own: its files, its length and its steps.
    sampleworld::buildSampleWorld(1);
    RegionMap::instance().worldFolderName = "Scratch";
    int temporaries = 0;
    int steps = 0;
    const auto started = std::chrono::steady_clock::now();
    {
        SaveTransaction occasion(io.worldFolderPath("Scratch"));
        occasion.onStep = [&](SaveStep step, const std::string&) {
            ++steps;
            temporaries += step == SaveStep::TemporaryWritten ? 1 : 0;
        };
        if (!sampleworld::saveSampleWorld(io, occasion) || !occasion.commit())
            return 2;
    }
    const auto saveLength = std::chrono::steady_clock::now() - started;
    const auto worldB = sampleworld::savedFiles(scratch);
    std::printf("save of %d files, %d steps, %.1f ms; seed %llu\n", temporaries, steps,
                std::chrono::duration<double, std::milli>(saveLength).count(),
                static_cast<unsigned long long>(options.seed));

    KillTally tally;
    std::mt19937_64 engine(options.seed);
    auto killOnce = [&](int killAtStep, std::chrono::nanoseconds delay) {
        putBack(folder, rawA);
        sampleworld::buildSampleWorld(1);
        const pid_t child = startChildSave(killAtStep);
        if (killAtStep < 0) {
            std::this_thread::sleep_for(delay);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (killed)
            ++tally.kills;
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++tally.failed;
        if (!checkFolder(folder, worldA, worldB, tally))
            std::printf("after a kill %s: the folder is not whole\n",
                        killAtStep >= 0 ? ("at step " + std::to_string(killAtStep)).c_str() : "at random");
        return killed;
    };

    for (int step : chosenSteps(steps, temporaries, options.stepKills))
        killOnce(step, {});
    std::uniform_int_distribution<long long> instant(0, std::max<long long>(1, saveLength.count()));
    for (int done = 0, tries = 0; done < options.randomKills && tries < 3 * options.randomKills + 10; ++tries)
        done += killOnce(-1, std::chrono::nanoseconds(instant(engine))) ? 1 : 0;

    std::printf("kills: %d, old: %d, new: %d, mixed: %d, failed: %d\n", tally.kills, tally.oldFiles,
                tally.newFiles, tally.mixed, tally.failed);
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(root, ignored);
    return tally.mixed == 0 && tally.failed == 0 && tally.kills > 0 ? 0 : 1;
}
