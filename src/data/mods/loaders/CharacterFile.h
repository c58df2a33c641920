#pragma once
// The readers of "character.json". Each race, each entry of a list section and each whole-table
// section is read on its own: a broken one is logged with the file and key path and skipped, and the
// rest of the file still loads. A section that replaces a table whole leaves the table as it was when
// any of it is broken.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "data/character/Race.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"

class ModLoader;

struct CharacterSource
{
    ModLoader& loader;
    const std::string& modName;
    const std::string& folder;
    // "character.json" of the mod, for log lines.
    const std::string& path;
};

// "Unable to load characters data from file {path}. Cause: {cause}"
void logCharacterFailure(const std::string& path, std::string_view cause);

// Throws DataReadError naming the key. The race's name-part files go to HistoryNameParts as they are
// read; one that cannot be read is logged and leaves the race loading.
Race readRace(const nlohmann::json& entry, const CharacterSource& source);

// Crime name to amount as crime type to amount; of two names of one type the first in key order stays.
std::map<int, int> readCrimeTable(const nlohmann::json& crimes);

// Every section after "races". Returns the production action ids this file entered into the loader's
// table of first records, whose sounds are then registered.
std::vector<std::string> readCharacterTables(const nlohmann::json& document, const CharacterSource& source);

// `read(element, index)` for each element of the array `section` holds under `key`, each in a failure
// scope of its own. A value that is not an array is logged and nothing is read.
template <class Read>
void forEachCharacterEntry(const nlohmann::json& section, std::string_view key, const std::string& path,
                           Read read)
{
    if (!section.is_array()) {
        logCharacterFailure(path, std::string(key) + ": expected an array, found " + jsonValueText(section));
        return;
    }
    for (std::size_t i = 0; i < section.size(); ++i) {
        try {
            withContext(std::string(key) + fmt::format("[{}]", i), [&] { read(section[i], i); });
        } catch (const DataReadError& error) {
            logCharacterFailure(path, error.what());
        }
    }
}
