#pragma once
// The core mod's entity definitions, loaded once for the benchmarks that spawn from them.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/io/Files.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"

inline std::filesystem::path coreEntitiesFolder()
{
    if (const char* root = std::getenv("TOLVREN_SOURCE_DIR"))
        return std::filesystem::path(root) / "data" / "mods" / "core_2" / "entities";
    return std::filesystem::path(__FILE__).parent_path() / ".." / "data" / "mods" / "core_2" / "entities";
}

// Every race the people name gets a bare record, so that race lookups do not log on every spawn.
// False when a file cannot be read or one of `required` is missing.
inline bool loadCoreDefinitions(const std::vector<std::string>& required)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(coreEntitiesFolder()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::map<std::string, nlohmann::json> definitions;
    for (const std::filesystem::path& file : files) {
        std::string text;
        if (!Kelvane::readFile(file.string(), text))
            return false;
        nlohmann::json definition = nlohmann::json::parse(text);
        const std::string id = definition.at("id").get<std::string>();
        if (const auto humanoid = definition.find("humanoid");
            humanoid != definition.end() && humanoid->is_object()) {
            Race race;
            race.id = humanoid->value("race", "");
            if (!race.id.empty())
                CharacterDatabase::instance().setRace(race);
        }
        definitions[id] = std::move(definition);
    }
    EntityTemplates::instance().start();
    EntityDatabase::instance().loadDefinitions(std::move(definitions));
    for (const std::string& id : required) {
        if (!EntityDatabase::instance().definitions().count(id))
            return false;
    }
    return true;
}
