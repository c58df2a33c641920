#include <array>
#include <map>
#include <string>
#include <utility>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

using Threshold = std::pair<std::string_view, double WorldSettings::*>;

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
                     WorldSettings& settings)
{
    const json* group = findMember(biomes, key);
    if (!group)
        return;
    std::map<std::string, double> numbers;
    withContext(key, [&] {
        for (const auto& [name, value] : readObject(biomes, key).items())
            numbers[name] = jsonDouble(value, name);
    });
    for (const auto& [name, field] : table) {
        if (auto found = numbers.find(std::string(name)); found != numbers.end())
            settings.*field = found->second;
    }
}

void applyBiomes(const json& biomes, WorldSettings& settings)
{
    if (!biomes.is_object())
        throw DataReadError("biomes: expected an object, found " + jsonValueText(biomes));
    applyThresholds(biomes, "land", landThresholds, settings);
    applyThresholds(biomes, "precipitation", precipitationThresholds, settings);
    applyThresholds(biomes, "temperature", temperatureThresholds, settings);
}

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

void applyKey(const json& document, const std::string& key, WorldSettings& settings)
{
    if (key == "landmass")
        settings.landShare = readDouble(document, key);
    else if (key == "water_on_edges")
        settings.waterOnEdgesChance = readDouble(document, key);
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
    WorldDatabase::instance().settings = settings;
    log->info("WorldGen settings loaded.");
}
