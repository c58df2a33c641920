#pragma once
// The core mod for the benchmarks: its entity definitions loaded once for those that spawn from them,
// or a working folder laid out as beside the program for those that load the whole mod.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Kelvane/io/Files.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"

inline std::filesystem::path benchSourceRoot()
{
    if (const char* root = std::getenv("TOLVREN_SOURCE_DIR"))
        return root;
    return std::filesystem::absolute(std::filesystem::path(__FILE__)).parent_path().parent_path();
}

inline std::filesystem::path coreEntitiesFolder()
{
    return benchSourceRoot() / "data" / "mods" / "core_2" / "entities";
}

// Once per run: a temporary working folder whose "data/mods/core_2" and "Assets" are the source tree's,
// removed at exit, with "core_2" as the chosen mods. Cursors are not made, as there is no window.
inline void enterCoreModFolder()
{
    static bool entered = false;
    if (entered)
        return;
    const std::filesystem::path root = benchSourceRoot();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tolvren_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "data" / "mods");
    std::filesystem::create_directory_symlink(root / "data" / "mods" / "core_2", folder / "data" / "mods" / "core_2");
    std::filesystem::create_directory_symlink(root / "data" / "Assets", folder / "Assets");
    std::filesystem::current_path(folder);
    static const std::filesystem::path made = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    AssetRegistry::instance().setCursorLoader(
        [](AssetRegistry::CursorTable&, std::int32_t, const std::string&, int, int) {});
    GlobalSettings::instance().mods = {"core_2"};
    entered = true;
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

// An entity of a scene made by hand. Spawned entities take their ids from the game's registry, whatever
// manager they go to: one made by the manager's own counter would share an id with one of them.
inline int newSceneEntity(Manager& manager)
{
    Manager& game = Manager::instance();
    int id = 0;
    {
        std::unique_lock lock(game.mutex);
        id = game.createEntity();
    }
    manager.registerEntity(id);
    manager.entityCounter = std::max(manager.entityCounter, id);
    return id;
}
