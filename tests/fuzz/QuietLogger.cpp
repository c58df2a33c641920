// Fuzz targets link no log files: every logger writes nowhere.

#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include "Kelvane/log/Logger.h"

std::shared_ptr<spdlog::logger> Kelvane::getLogger(const std::string&, bool)
{
    static const auto quiet =
        std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
    return quiet;
}

void Kelvane::flushAllLoggers()
{
}
