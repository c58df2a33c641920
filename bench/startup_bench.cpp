// "Startup": the optimised game from its launch to its first main-menu frame drawn, against the program
// bare_window (SDL's video, a window, an OpenGL context, one clear and the first swap), both started as
// new processes on the display of the run and timed until they print their line. The two alternate,
// several starts each, so both meet the same load. Each game start gets a fresh copy of the program's
// folder and a fresh user folder, as a first launch has; sound goes to the dummy driver, as in the smoke
// test. Printed: min and median of both, and "of_target", the medians' ratio over its limit of 3 (1 is the
// limit). Needs a display: tools/bench.sh runs it under Xvfb, on the smoke test's screen.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

extern char** environ;

namespace startupbench {

namespace fs = std::filesystem;

constexpr int starts = 5;
constexpr double limitRatio = 3.0;
constexpr auto startDeadline = std::chrono::seconds(120);

fs::path programFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs `program` in `folder` with `environment` added and its standard output read until a line that
// starts with `line`: the milliseconds from the spawn to that line, or none when it ends or hangs first.
// The program is asked to end (SIGTERM) once the line is read and waited for.
std::optional<double> timeUntilLine(const fs::path& program, const fs::path& folder,
                                    const std::vector<std::string>& environment, const std::string& line)
{
    std::vector<std::string> variables(environment);
    for (char** entry = environ; *entry; ++entry)
        variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "stderr.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (failed) {
        close(out[0]);
        return std::nullopt;
    }

    std::optional<double> ms;
    std::string pending;
    char buffer[4096];
    while (!ms && std::chrono::steady_clock::now() - start < startDeadline) {
        pollfd wait{out[0], POLLIN, 0};
        if (poll(&wait, 1, 1000) <= 0)
            continue;
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t begin = 0, end; (end = pending.find('\n', begin)) != std::string::npos; begin = end + 1) {
            if (pending.compare(begin, line.size(), line) == 0) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
                break;
            }
        }
        pending.erase(0, pending.rfind('\n') == std::string::npos ? 0 : pending.rfind('\n') + 1);
    }
    kill(pid, SIGTERM);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

// A folder laid out as the smoke test lays out the program's: game/ with the program, data/, Assets/ and
// version.txt beside it, and home/ for the user's own files.
fs::path freshGameFolder(const fs::path& root, int start)
{
    const fs::path work = root / ("start" + std::to_string(start));
    const fs::path game = work / "game";
    fs::create_directories(game);
    fs::create_directories(work / "home");
    const fs::path from = programFolder();
    fs::copy(from / "tolvren2", game / "tolvren2");
    fs::copy(from / "data", game / "data", fs::copy_options::recursive);
    fs::copy(from / "Assets", game / "Assets", fs::copy_options::recursive);
    fs::copy(from / "version.txt", game / "version.txt");
    return work;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void BM_StartupAgainstBareWindow(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display (tools/bench.sh runs this under Xvfb)");
        return;
    }
    const fs::path bare = programFolder() / "bare_window";
    if (!fs::exists(programFolder() / "tolvren2") || !fs::exists(bare)) {
        state.SkipWithError("tolvren2 or bare_window is not beside this benchmark");
        return;
    }
    char pattern[] = "/tmp/tolvren-startup-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path root = pattern;

    std::vector<double> bareMs;
    std::vector<double> gameMs;
    std::string fault;
    for (auto _ : state) {
        for (int start = 0; start < starts && fault.empty(); ++start) {
            const std::optional<double> window = timeUntilLine(bare, root, {}, "First frame shown");
            const fs::path work = freshGameFolder(root, start);
            const std::string home = (work / "home").string();
            const std::optional<double> game =
                timeUntilLine(work / "game" / "tolvren2", work / "game",
                              {"HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share", "SDL_AUDIODRIVER=dummy"},
                              "Main menu drawn");
            if (!window)
                fault = "bare_window showed no frame (see " + (root / "stderr.log").string() + ")";
            else if (!game)
                fault = "the game drew no main menu (see " + (work / "game" / "stderr.log").string() + ")";
            else {
                bareMs.push_back(*window);
                gameMs.push_back(*game);
                fs::remove_all(work);
            }
        }
        state.SetIterationTime(gameMs.empty() ? 0.0 : median(gameMs) / 1000.0);
    }
    if (!fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    fs::remove_all(root);
    const double bareMedian = median(bareMs);
    const double gameMedian = median(gameMs);
    state.counters["bare_min_ms"] = *std::min_element(bareMs.begin(), bareMs.end());
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["game_min_ms"] = *std::min_element(gameMs.begin(), gameMs.end());
    state.counters["game_median_ms"] = gameMedian;
    state.counters["game_over_bare"] = gameMedian / bareMedian;
    state.counters["of_target"] = gameMedian / bareMedian / limitRatio;
}
BENCHMARK(BM_StartupAgainstBareWindow)->Name("Startup")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace startupbench
