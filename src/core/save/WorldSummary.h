#pragma once
// The summary of a saved world ("general.json"): what the world list shows of it and what the world's
// start reads from it. It comes from a save, so it is bounded before anything is made of it.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "Kelvane/io/ConfinedFiles.h"

inline constexpr const char* worldSummaryName = "general.json";
// The longest text a summary may hold, in characters: a world's name, its seed, the player's name, a
// mod's name.
inline constexpr std::size_t longestSummaryText = 256;
inline constexpr std::size_t largestSummaryBytes = std::size_t{1} << 20;

// The summary of the world in `worldFolder`: a JSON object, no larger than largestSummaryBytes and
// nested no deeper than a summary is, whose texts are none longer than longestSummaryText. Nullopt,
// with `problem` set for the log, for any other file; never through a symbolic link. `readStatus`, when
// given, receives how the file read (Done when it read but holds no summary).
std::optional<nlohmann::json> readWorldSummary(const std::string& worldFolder, std::string& problem,
                                               Kelvane::ConfinedStatus* readStatus = nullptr);

// Characters, not bytes, of a UTF-8 text.
std::size_t summaryTextLength(const std::string& text);
