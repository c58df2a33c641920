#pragma once
// Lines of the creatures' reasoning go to the log of the creature being handled. They are only
// formatted while debug logging is on, as a thousand creatures plan every turn.

#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "data/manager/EntityLog.h"

template <typename... Args> void aiDebug(fmt::format_string<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->debug(format, std::forward<Args>(args)...);
}

template <typename... Args> void aiInfo(fmt::format_string<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->info(format, std::forward<Args>(args)...);
}

template <typename... Args> void aiWarn(fmt::format_string<Args...> format, Args&&... args)
{
    if (debugLogging())
        Kelvane::getLogger("")->warn(format, std::forward<Args>(args)...);
}
