// Kills a save half-way, again and again, and checks that the world folder always comes back whole.
//
// World A is saved; then, each time, a child process saves world B over it and is killed with SIGKILL:
// at random instants spread over a measured save, and right after each file step of the save (a
// temporary written, the commit record written, each rename). After every kill the folder is opened
// as the game opens it; its files must be those of A or those of B, byte for byte, and load with no
// error.
//
// Usage: save_kill [--random N] [--steps all|N] [--seed S]
// Prints "kills: N, old: X, new: Y, mixed: M, failed: F"; exits non-zero when M or F is not 0.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "core/save/SampleWorld.h"

namespace {

namespace fs = std::filesystem;

struct KillOptions
{
    int randomKills = 100;
    // -1: every step.
    int stepKills = -1;
    std::uint64_t seed = 0;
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

} // namespace

int main(int argc, char** argv)
{
    const KillOptions options = readOptions(argc, argv);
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
