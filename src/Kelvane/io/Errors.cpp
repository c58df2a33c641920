// The two error-reporting routines.

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <SDL2/SDL.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/log/Logger.h"

namespace Kelvane {

namespace {

// Static initialisation runs on the main thread; SDL may only be shut down from there.
const std::thread::id mainThreadId = std::this_thread::get_id();

} // namespace

void logError(const std::string& message)
{
    getLogger("errors.log")->error("{}", message);
}

void fatalError(const std::string& message)
{
    try {
        logError(message);
    } catch (...) {
        // Nothing may stop the process from ending here.
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    flushAllLoggers();
    if (std::this_thread::get_id() == mainThreadId)
        SDL_Quit();
    // _Exit, not exit: static destructors would join the thread pool, possibly from one of its workers.
    std::_Exit(2);
}

} // namespace Kelvane
