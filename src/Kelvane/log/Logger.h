#pragma once
// One accessor hands out every logger of the program, by log name under "logs/".

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

namespace Kelvane {

// Returns the logger selected for `name` ("errors.log", "settlements.log", ...). Each file has a size cap
// and keeps a few old ones, and a line repeated in a row is written once with a count. Passing
// enabled = false switches detailed logging off for the rest of the run: from then on every
// request is served by "logs/errors.log" and lines below warning are dropped.
// Safe from any thread; the logger is returned by value so it outlives later requests.
std::shared_ptr<spdlog::logger> getLogger(const std::string& name, bool enabled = true);

// The logger for `name` without making it the current one: for writers on other threads, whose lines
// must land in their own file whatever another caller selected meanwhile. A file logger made here with
// `rollBytes` above 0 starts its file over once it reaches that size rather than at the cap of every
// log (LogFileCaps), keeping a few full ones ("settlements.1.log" the newest); such a log is written by
// a thread of its own in large blocks and reaches the disk at an error line or a flush, where other logs
// flush at every warning. Safe from any thread.
std::shared_ptr<spdlog::logger> getNamedLogger(const std::string& name, std::size_t rollBytes = 0);

// Control characters of `text` as visible escapes ("\n", "\x1b"), so that a name from a player or a mod
// cannot break or forge a log line.
std::string escapeControlCharacters(std::string_view text);

// Writes out everything buffered in every logger; used before the process ends abnormally.
void flushAllLoggers();

} // namespace Kelvane
