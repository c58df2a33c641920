#pragma once
// Debug lines of the attack systems go to the acting entity's log, and only while debug logging is on.

#include <utility>

#include "Kelvane/log/Logger.h"
#include "data/manager/EntityLog.h"

namespace Combat {

template <class... Args> void logInfo(spdlog::format_string_t<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->info(format, std::forward<Args>(args)...);
}

template <class... Args> void logWarning(spdlog::format_string_t<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->warn(format, std::forward<Args>(args)...);
}

} // namespace Combat
