#include "Kelvane/log/Logger.h"

#include "Kelvane/log/LoggerRegistry.h"

namespace Kelvane {

namespace {

LoggerRegistry& registry()
{
    static LoggerRegistry instance;
    return instance;
}

} // namespace

std::shared_ptr<spdlog::logger> getLogger(const std::string& name, bool enabled)
{
    return registry().get(name, enabled);
}

void flushAllLoggers()
{
    registry().flushAll();
}

} // namespace Kelvane
