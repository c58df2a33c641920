/*
 * Answers whether a process is tracing this one, read from Linux's /proc, and where the executable
 * lies, asked of SDL.
 */
#include "platform/SystemServices.h"

#include <fstream>

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

namespace platform {

bool isDebuggerPresent()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = "TracerPid:";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        // A non-zero process id has at least one digit from 1 to 9: "TracerPid: 0" gives false,
        // "TracerPid: 120" true.
        for (size_t i = key.size(); i < line.size(); ++i) {
            if (line[i] >= '1' && line[i] <= '9')
                return true;
        }
        return false;
    }
    return false;
}

std::string executableFolder()
{
    char* base = SDL_GetBasePath();
    if (base == nullptr)
        return "";
    std::string folder = base;
    // SDL allocated the string, so it is freed once copied.
    SDL_free(base);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace platform
