/*
 * Reads each file of a mod's procedural_maps folder into a ProceduralMapSettings and adds it to
 * the WorldDatabase. loadProceduralMaps goes through the files one by one, and readMapSettings
 * builds the settings with the help of readPair, readDensity and readSpawns. Those helpers check
 * the ranges and throw on bad values, so settings reach the database only when their file was read
 * to the end.
 */
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

// One level's tiles: no map holds more hills or scattered things than that, and a larger number only
// makes the generator loop for nothing.
constexpr int kLevelTiles = 192 * 192;

// Reads a [minimum, maximum] pair; numbers after the second are ignored. With largest at 36864,
// [3, 10] passes, while [10, 3], [-1, 4] and [0, 40000] throw.
std::pair<int, int> readPair(const json& document, std::string_view key, int largest)
{
    const std::vector<int32_t> values = readIntList(document, key);
    if (values.size() < 2)
        throw DataReadError(fmt::format("{}: expected two numbers, found {}", key, values.size()));
    if (values[0] < 0 || values[0] > values[1] || values[1] > largest)
        throw DataReadError(fmt::format("{}: expected 0 <= minimum <= maximum <= {}, found [{}, {}]", key, largest,
                                        values[0], values[1]));
    return {values[0], values[1]};
}

// Both ends are allowed: 0 and 192 * 192 = 36864 pass, 36865 throws.
int readDensity(const json& entry)
{
    const int density = readInt(entry, "density");
    if (density < 0 || density > kLevelTiles)
        throw DataReadError(fmt::format("density: expected 0 to {}, found {}", kLevelTiles, density));
    return density;
}

// Absent or null "entities" give an empty list. Otherwise one bad entry fails the whole file, and
// the error carries its position, such as entities[2].
std::vector<MapEntityDensity> readSpawns(const json& document)
{
    std::vector<MapEntityDensity> spawns;
    const json* entities = findMember(document, "entities");
    if (!entities || entities->is_null())
        return spawns;
    const json& list = readArray(document, "entities");
    for (std::size_t i = 0; i < list.size(); ++i) {
        spawns.push_back(withContext(fmt::format("entities[{}]", i), [&] {
            return MapEntityDensity{readId(list[i], "index"), readDensity(list[i])};
        }));
    }
    return spawns;
}

// Most keys are read without a default; only "entities" may be left out.
ProceduralMapSettings readMapSettings(const json& document)
{
    ProceduralMapSettings settings;
    settings.id = readInt(document, "id");
    settings.background = readId(document, "background");
    settings.underground_background = readId(document, "underground_background");
    settings.underground_wall = readId(document, "underground_wall");
    settings.biome = readInt(document, "biome");
    settings.name = readText(document, "name");
    settings.river = readId(document, "river");
    settings.road = readId(document, "road");
    settings.bridge = readId(document, "bridge");
    settings.hill_wall = readId(document, "hill_wall");
    settings.hill_slope_up = readId(document, "hill_slope_up");
    settings.hill_slope_down = readId(document, "hill_slope_down");
    settings.hill_size = readPair(document, "hill_size", kLevelTiles);
    settings.hill_amount = readPair(document, "hill_amount", kLevelTiles);
    settings.slope_amount = readPair(document, "slope_amount", kLevelTiles);
    settings.entities = readSpawns(document);
    return settings;
}

} // namespace

void ModLoader::loadProceduralMaps(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading map settings from mod {}.", modName);
    const std::vector<std::string> files = listModFolder(folder + "/procedural_maps");
    log->info("Found {} map settings to load.", files.size());
    for (const std::string& path : files) {
        log->info("--- Loading map settings from {}", path);
        if (!readModFile(document, path))
            continue;
        // The try block sits inside the loop, so a broken file is logged and the next one is still
        // loaded.
        try {
            ProceduralMapSettings settings = readMapSettings(document);
            settings.sourceMod = modName;
            // Only the last path component is kept: "procedural_maps/forest.json" becomes
            // "forest.json".
            settings.sourceFile = std::filesystem::path(path).filename().string();
            WorldDatabase::instance().addMapSettings(settings);
        } catch (const std::exception& error) {
            log->error("Unable to load procedural region map from file {}. Cause: {}", path, error.what());
        }
    }
}
