// Fuzz targets link no log files: every logger writes nowhere.

#include <string>
#include <string_view>

#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include "Kelvane/log/Logger.h"

std::shared_ptr<spdlog::logger> Kelvane::getLogger(const std::string&, bool)
{
    static const auto quiet =
        std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
    return quiet;
}

std::shared_ptr<spdlog::logger> Kelvane::getNamedLogger(const std::string& name, std::size_t)
{
    return getLogger(name);
}

// Nothing is written, so nothing needs escaping.
std::string Kelvane::escapeControlCharacters(std::string_view text)
{
    return std::string(text);
}

void Kelvane::flushAllLoggers()
{
}
