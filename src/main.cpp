// Entry point: enters the program's folder, arms crash reporting, gives the game its systems and screens
// and runs it.

#include <cstdio>
#include <filesystem>
#include <ios>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/app/VersionText.h"
#include "Kelvane/io/Files.h"
#include "core/Game.h"
#include "core/StartUpServices.h"
#include "data/manager/SystemFactoryTable.h"
#include "editors/ProgramComposition.h"
#include "platform/CrashHandler.h"
#include "platform/SystemServices.h"
#ifdef TOLVREN_TESTS
#include "ui/GameSetUp.h"
#include "ui/play/PlayDriver.h"
#endif

namespace {

// Built before main runs: the pool's workers exist from the start. main stops and joins them before it
// returns, so no task is still running when the singletons it uses are destroyed.
Kelvane::ThreadPool& threadPool = Kelvane::globalThreadPool();

Game game;

// "data/", "logs/" and "version.txt" are found beside the program, wherever it was started from.
void enterProgramFolder()
{
    const std::string folder = platform::executableFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "The program's folder is unknown; staying in the current folder.\n");
        return;
    }
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error)
        Kelvane::fatalError(
            fmt::format("Unable to enter the program's folder {}: {}", folder, error.message()));
}

} // namespace

int main(int argc, char** argv)
{
#ifdef TOLVREN_TESTS
    // Read before the program enters its own folder, so a relative path means what the caller meant.
    std::string playScript;
    if (argc == 3 && std::string(argv[1]) == "--play")
        playScript = std::filesystem::absolute(argv[2]).string();
#else
    (void)argc;
    (void)argv;
#endif
    enterProgramFolder();
    // Armed under a tracer too: a debugger stops at each signal before the handler sees it, and a
    // tracer that is none (strace, a sandbox) would otherwise leave a crash without its report.
    platform::installCrashHandler(Kelvane::readVersionText("version.txt"));
    std::ios::sync_with_stdio(false);

    composeProgram(game, SystemFactoryTable::instance());
#ifdef TOLVREN_TESTS
    std::unique_ptr<PlayDriver> play;
    if (!playScript.empty() && !(play = installPlayScript(game, playScript))) {
        threadPool.shutdown();
        return 2;
    }
#endif

    int exitCode = 1;
    if (game.init()) {
        game.run();
        exitCode = 0;
    }
#ifdef TOLVREN_TESTS
    // Closing the window half way is no pass.
    if (play && (!play->finished() || play->failed()))
        exitCode = 1;
#endif
    threadPool.shutdown();
    // Only now can no transfer be running.
    cleanUpHttp();
    return exitCode;
}
