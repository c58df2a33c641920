#pragma once
// Where the world history writes.
//
// Its decision lines go to the named logger "settlements.log", never to the process's current logger,
// which another thread may switch at any moment. A simulator fetches it once per run and writes every
// line of that run to it. The file starts over at 16 MB, keeping the three before it
// ("settlements.1.log" the newest). Names of people, families and places come from players and mods: they are
// logged through loggedName, which escapes control characters.
//
// Content that lacks what a step needs (a race without an age stage or base entity, an id that names no
// record) skips that one item; the first time per key and program run it is told in "errors.log".
// Nothing is written through the missed lookup.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

inline constexpr std::size_t settlementsLogRollBytes = 16u * 1024u * 1024u;

std::shared_ptr<spdlog::logger> settlementsLog();
std::string loggedName(std::string_view name);

// The lines written for nearly every worker or person each day are put together by hand: reading a
// format string for each took longer than the rest of their day. These append what "{}" of a whole
// number, "{:.1f}", "{:.2f}" and "{}" of an amount write, and write a finished line as it is.
void appendWhole(std::string& line, std::int64_t value);
void appendTenths(std::string& line, double amount);
void appendHundredths(std::string& line, double amount);
void appendAmount(std::string& line, double amount);
// What loggedName gives, appended without a text of its own.
void appendLoggedName(std::string& line, std::string_view name);
// "[id] name", as the log names a family or settlement.
void appendNamed(std::string& line, std::int64_t id, std::string_view name);
// The same for a record whose id is a text, as a building's.
void appendNamed(std::string& line, std::string_view id, std::string_view name);
void writeLine(spdlog::logger& log, spdlog::level::level_enum level, std::string_view line);

// One "errors.log" line per key and program run; the key names the gap ("race 7 ages"), the line says
// what was skipped.
void reportHistoryGap(const std::string& key, const std::string& line);
// Forgets which gaps were told, for tests.
void forgetReportedHistoryGaps();

// The folder name, under "logs/settlements/" and "logs/settlement_dumps/", of a world's yearly reports:
// the world's folder name without the characters a file name may not hold, without control characters
// and at most settlementLogTagBytes long. Empty when nothing is left: such a world writes no reports.
inline constexpr std::size_t settlementLogTagBytes = 64;
std::string settlementLogTag(std::string_view worldFolderName);
