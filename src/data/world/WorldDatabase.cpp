/*
 * Answers lookups about biomes: resource tables, tile images, region names and local map settings.
 * Most lookups fall back to a neutral value when nothing is stored, such as -1 for an image, while
 * a missing river table throws. Random picks, including the spawn rolls, use the global engine, so
 * the number and order of draws affect later results.
 */
#include "data/world/WorldDatabase.h"

#include <algorithm>
#include <stdexcept>

#include "Kelvane/util/Random.h"
#include "data/world/Biome.h"

namespace {

// Must match what biomeTypeName gives for an unknown id, so that such ids find this entry
// directly.
const std::string invalidBiome = "invalid";

// A uniform element of a non-empty list, from the global engine; -1 for an empty list.
int pickFrom(const std::vector<int>& list)
{
    if (list.empty())
        return -1;
    return list[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(list.size()) - 1))];
}

// The list must not be empty, since there is no element to refer to; randomRegionName checks this
// first.
const std::string& pickText(const std::vector<std::string>& list)
{
    return list[static_cast<std::size_t>(Kelvane::randomInt(0, static_cast<int>(list.size()) - 1))];
}

} // namespace

WorldDatabase& WorldDatabase::instance()
{
    static WorldDatabase database;
    return database;
}

void WorldDatabase::setNaturalResources(std::unordered_map<std::string, nlohmann::json> tables)
{
    naturalResources = std::move(tables);
    // Overwrites any table loaded under this name with null, from which a spawn roll yields
    // nothing.
    naturalResources[invalidBiome] = nlohmann::json();
}

const nlohmann::json& WorldDatabase::getBiomeResources(int biome) const
{
    if (auto found = naturalResources.find(biomeTypeName(biome)); found != naturalResources.end())
        return found->second;
    // Reached when a valid biome has no table of its own. The last fallback, emptyTable, serves
    // calls made before setNaturalResources.
    if (auto invalid = naturalResources.find(invalidBiome); invalid != naturalResources.end())
        return invalid->second;
    return emptyTable;
}

const nlohmann::json& WorldDatabase::getRiverResources() const
{
    auto found = naturalResources.find("river");
    if (found == naturalResources.end())
        throw std::out_of_range("\"natural_resources.json\" has no \"river\" table");
    return found->second;
}

int WorldDatabase::randomBaseTile(int biome) const
{
    auto tile = worldTiles.find(biome);
    return tile == worldTiles.end() ? -1 : pickFrom(tile->second.base);
}

int WorldDatabase::riverTileImage(int biome, const std::string& directions) const
{
    auto tile = worldTiles.find(biome);
    if (tile == worldTiles.end())
        return -1;
    // The first entry with exactly this directions text decides; if its image list is empty the
    // result is -1, and later entries are not tried.
    for (const DirectionalTile& river : tile->second.rivers) {
        if (river.directions == directions)
            return pickFrom(river.images);
    }
    return -1;
}

int WorldDatabase::randomOverlayTile(int biome, bool check) const
{
    auto tile = worldTiles.find(biome);
    // The tile's flag suppresses overlays only when the caller asks for the check.
    if (tile == worldTiles.end() || (check && tile->second.flag))
        return -1;
    return pickFrom(tile->second.overlays);
}

int WorldDatabase::tileHierarchy(int biome) const
{
    auto tile = worldTiles.find(biome);
    return tile == worldTiles.end() ? 0 : tile->second.hierarchy;
}

Kelvane::Color WorldDatabase::tileColor(int biome) const
{
    auto tile = worldTiles.find(biome);
    return tile == worldTiles.end() ? Kelvane::Color() : tile->second.color;
}

std::string WorldDatabase::randomRegionName(int biome) const
{
    auto names = regionNames.find(biome);
    if (names == regionNames.end() || names->second.prefixes.empty() || names->second.suffixes.empty())
        return {};
    // Drawn in its own statement so that the prefix always comes before the suffix; within one
    // expression the order of the two draws would be unspecified.
    const std::string& prefix = pickText(names->second.prefixes);
    return prefix + " " + pickText(names->second.suffixes);
}

// Merges by culture: a listed culture has its pictures replaced whole, and the others keep theirs.
void WorldDatabase::setCulturePictures(const std::unordered_map<std::string, CulturePictures>& pictures)
{
    for (const auto& [culture, list] : pictures)
        culturePictures[culture] = list;
}

// A record with the same id in the same biome is replaced in place and keeps its position.
// Appending may move the list's elements, so references from findMapSettings should not be held
// across this call.
void WorldDatabase::addMapSettings(const ProceduralMapSettings& settings)
{
    auto& list = mapSettings[settings.biome];
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const ProceduralMapSettings& held) { return held.id == settings.id; });
    if (same != list.end())
        *same = settings;
    else
        list.push_back(settings);
}

const std::vector<ProceduralMapSettings>& WorldDatabase::getBiomeMapSettings(int biome) const
{
    auto found = mapSettings.find(biome);
    return found == mapSettings.end() ? noMapSettings : found->second;
}

// Ids are unique only within a biome, so when two biomes share one, the biome met first in the
// map's order wins.
const ProceduralMapSettings& WorldDatabase::findMapSettings(int id) const
{
    for (const auto& [biome, list] : mapSettings) {
        for (const ProceduralMapSettings& settings : list) {
            if (settings.id == id)
                return settings;
        }
    }
    return defaultMapSettings;
}

// The leading :: in the call is needed: the plain name would find this two-argument member instead
// of the free function.
void WorldDatabase::rollSpawnTable(SpawnCounts& output, const nlohmann::json& table) const
{
    ::rollSpawnTable(output, table, [] { return Kelvane::randomDouble(); });
}
