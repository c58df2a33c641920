#pragma once
// One accessor hands out every logger of the program, by log name under "logs/".

#include <memory>
#include <string>

#include <spdlog/logger.h>

namespace Kelvane {

// Returns the logger selected for `name` ("errors.log", "settlements.log", ...). Passing
// enabled = false switches detailed logging off for the rest of the run: from then on every
// request is served by "logs/errors.log" and lines below warning are dropped.
// Safe from any thread; the logger is returned by value so it outlives later requests.
std::shared_ptr<spdlog::logger> getLogger(const std::string& name, bool enabled = true);

// Writes out everything buffered in every logger; used before the process ends abnormally.
void flushAllLoggers();

} // namespace Kelvane
