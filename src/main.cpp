// Entry point: enters the program's folder, arms crash reporting, gives the game its systems and screens
// and runs it.

#include <cstdio>
#include <filesystem>
#include <ios>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/app/VersionText.h"
#include "Kelvane/io/Files.h"
#include "core/Game.h"
#include "core/StartUpServices.h"
#include "data/manager/SystemFactoryTable.h"
#include "platform/CrashHandler.h"
#include "platform/SystemServices.h"
#include "ui/GameSetUp.h"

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

int main(int, char**)
{
    enterProgramFolder();
    // Under a debugger faults should stop there, not in our handler.
    if (!platform::isDebuggerPresent())
        platform::installCrashHandler(Kelvane::readVersionText("version.txt"));
    std::ios::sync_with_stdio(false);

    installGameSystems(SystemFactoryTable::instance());
    installScreens(game);

    int exitCode = 1;
    if (game.init()) {
        game.run();
        exitCode = 0;
    }
    threadPool.shutdown();
    // Only now can no transfer be running.
    cleanUpHttp();
    return exitCode;
}
