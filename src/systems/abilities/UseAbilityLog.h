#pragma once
// Lines of an ability use go to the caster's own log, and only while debug logging is on: every
// creature's use is reasoned about every turn.

#include <utility>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "data/manager/EntityLog.h"

enum class UseLogLevel { Trace, Debug, Info, Warn };

template <typename... Args> void useLog(UseLogLevel level, fmt::format_string<Args...> format, Args&&... args)
{
    if (!debugLogging())
        return;
    auto logger = Kelvane::getLogger("");
    switch (level) {
    case UseLogLevel::Trace: logger->trace(format, std::forward<Args>(args)...); break;
    case UseLogLevel::Debug: logger->debug(format, std::forward<Args>(args)...); break;
    case UseLogLevel::Info: logger->info(format, std::forward<Args>(args)...); break;
    case UseLogLevel::Warn: logger->warn(format, std::forward<Args>(args)...); break;
    }
}
