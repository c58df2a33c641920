/*
 * Lays a mod's worldgen.json over the world settings in force, changing just the values the file
 * names. loadWorldGeneration works on a copy of the settings, hands each top-level key to applyKey
 * and stores the copy back after the last one. The threshold tables tie a name in the file to a
 * WorldSettings member, and applyThresholds checks and writes through them. A key that throws is
 * logged, and the remaining keys are still applied.
 */
#include <array>
#include <map>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

using Threshold = std::pair<std::string_view, double WorldSettings::*>;

// Shares are fractions of the map; the forest factor multiplies one, so it only has to stay positive.
enum class SettingRange {
    share,
    positive,
};

// Throws, naming the key, for a number the generator cannot work with (a land share of 2, a negative
// rain share), so the file's earlier value stands.
double checkedSetting(double value, std::string_view key, SettingRange range)
{
    // Both tests ask whether the value is inside, so NaN fails them too. A landmass of 1.5 throws
    // "landmass: 1.5 is outside 0..1", while a forest factor of 1.5 passes because it only has to
    // be above 0.
    const bool inside = range == SettingRange::share ? value >= 0.0 && value <= 1.0 : value > 0.0;
    if (!inside)
        throw DataReadError(fmt::format("{}: {} is outside {}", key, value,
                                        range == SettingRange::share ? "0..1" : "the numbers above 0"));
    return value;
}

// A new land setting takes a row here: the member pointer says which field applyThresholds fills.
// All rows of a table share the one SettingRange that applyBiomes passes with it.
constexpr std::array<Threshold, 7> landThresholds{{
    {"peak", &WorldSettings::peakShare},
    {"high_mountain", &WorldSettings::highMountainShare},
    {"mountain", &WorldSettings::mountainShare},
    {"hills", &WorldSettings::hillsShare},
    {"desert", &WorldSettings::dryShare},
    {"grasslands", &WorldSettings::grasslandMoistureShare},
    {"swamp", &WorldSettings::wetShare},
}};

constexpr std::array<Threshold, 1> precipitationThresholds{{
    {"forest", &WorldSettings::forestMoistureFactor},
}};

constexpr std::array<Threshold, 5> temperatureThresholds{{
    {"tundra", &WorldSettings::tundraHeatShare},
    {"boreal_forest", &WorldSettings::borealHeatShare},
    {"desert", &WorldSettings::desertHeatShare},
    {"jungle", &WorldSettings::jungleHeatShare},
    {"savanna", &WorldSettings::savannaHeatShare},
}};

// The seaport names are the generator's own, not the biome names of the other files.
constexpr std::array<std::pair<std::string_view, int>, 12> seaportBiomes{{
    {"desert", 4},
    {"savanna", 6},
    {"jungle", 7},
    {"grasslands", 8},
    {"forest", 9},
    {"swamp", 10},
    {"hills", 12},
    {"mountain", 13},
    {"high_mountain", 14},
    {"boreal_forest", 16},
    {"tundra", 17},
    {"snow", 18},
}};

// The whole object is read before any value is stored, so a bad value changes nothing of it.
template <std::size_t N>
void applyThresholds(const json& biomes, std::string_view key, const std::array<Threshold, N>& table,
                     SettingRange range, WorldSettings& settings)
{
    // A group left out of the file keeps the values already in the settings copy.
    const json* group = findMember(biomes, key);
    if (!group)
        return;
    std::map<std::string, double> numbers;
    withContext(key, [&] {
        // Names outside the table are read as numbers as well, then go unused because both loops
        // below walk the table.
        for (const auto& [name, value] : readObject(biomes, key).items())
            numbers[name] = jsonDouble(value, name);
        for (const auto& [name, field] : table) {
            if (auto found = numbers.find(std::string(name)); found != numbers.end())
                checkedSetting(found->second, name, range);
        }
    });
    // This second pass starts after the last check. With {"peak": 0.1, "hills": 3} the throw on
    // hills comes before 0.1 can reach peakShare.
    for (const auto& [name, field] : table) {
        if (auto found = numbers.find(std::string(name)); found != numbers.end())
            settings.*field = found->second;
    }
}

// Each group is stored as a whole, but the three are not one unit: a throw in precipitation leaves
// the land values stored and skips temperature.
void applyBiomes(const json& biomes, WorldSettings& settings)
{
    if (!biomes.is_object())
        throw DataReadError("biomes: expected an object, found " + jsonValueText(biomes));
    applyThresholds(biomes, "land", landThresholds, SettingRange::share, settings);
    applyThresholds(biomes, "precipitation", precipitationThresholds, SettingRange::positive, settings);
    applyThresholds(biomes, "temperature", temperatureThresholds, SettingRange::share, settings);
}

// The texts are all read first, so a throw while reading them leaves the seaport names as they
// were. Names missing from seaportBiomes are ignored, and biomes the file does not name keep their
// text.
void applySeaports(const json& document, WorldSettings& settings)
{
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : readObject(document, "seaports").items())
        texts[name] = jsonText(value, "seaports." + name);
    for (const auto& [name, biome] : seaportBiomes) {
        if (auto found = texts.find(std::string(name)); found != texts.end())
            settings.seaports[biome] = found->second;
    }
}

// A key that matches none of the four branches is passed over without a message.
void applyKey(const json& document, const std::string& key, WorldSettings& settings)
{
    if (key == "landmass")
        settings.landShare = checkedSetting(readDouble(document, key), key, SettingRange::share);
    else if (key == "water_on_edges")
        settings.waterOnEdgesChance = checkedSetting(readDouble(document, key), key, SettingRange::share);
    else if (key == "biomes")
        withContext("biomes", [&] { applyBiomes(document.at(key), settings); });
    else if (key == "seaports")
        applySeaports(document, settings);
}

} // namespace

void ModLoader::loadWorldGeneration(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/worldgen.json";
    if (!Kelvane::fileExists(path))
        return;
    WorldSettings settings = WorldDatabase::instance().settings;
    auto log = modLog();
    log->info("*** Loading world generation settings from mod {}.", modName);
    // A file that does not parse changes nothing; its reason is already logged.
    if (!readModFile(document, path))
        return;
    if (!document.is_object()) {
        log->error("Unable to load world settings from file {}. Cause: the file must hold an object, not {}",
                   path, jsonValueText(document));
        return;
    }
    for (const auto& [key, value] : document.items()) {
        try {
            applyKey(document, key, settings);
        } catch (const std::exception& error) {
            log->error("Unable to load world settings from file {}. Cause: {}", path, error.what());
        }
    }
    // The early returns above skip this store, so a file that does not parse or holds no object
    // leaves the shared settings untouched.
    WorldDatabase::instance().settings = settings;
    log->info("WorldGen settings loaded.");
}
