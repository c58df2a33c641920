#pragma once
// The rest of the world's data from the mods: natural-resource spawn tables per biome, world tiles,
// road tiles, region names, settlement pictures per culture, procedural map settings per biome and
// the world-generation settings.
//
// Filled on the main thread while mods load; world generation reads it on the main thread and the
// history tasks read the settlement pictures, without a lock, because nothing writes during play.

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/world/ProceduralMapSettings.h"
#include "data/world/SpawnTable.h"
#include "data/world/WorldSettings.h"
#include "data/world/WorldTile.h"

struct RegionNameRule
{
    std::vector<std::string> prefixes;
    std::vector<std::string> suffixes;
};

class WorldDatabase
{
  public:
    // (picture number, settlement level)
    using CulturePictures = std::vector<std::pair<int, int>>;

    static WorldDatabase& instance();

    // Replaces the natural-resource tables; the "invalid" entry is then always the empty table.
    void setNaturalResources(std::unordered_map<std::string, nlohmann::json> tables);
    // The table of the biome's name, or the empty "invalid" one.
    const nlohmann::json& getBiomeResources(int biome) const;
    // Throws std::out_of_range naming the file and the key when no mod gave a "river" table.
    const nlohmann::json& getRiverResources() const;

    // -1 when the biome has no world tile or nothing to choose from.
    int randomBaseTile(int biome) const;
    // `directions` holds its letters in ascending order.
    int riverTileImage(int biome, const std::string& directions) const;
    int randomOverlayTile(int biome, bool check) const;
    int tileHierarchy(int biome) const;
    // Opaque as read; all zero when the biome has no world tile.
    Kelvane::Color tileColor(int biome) const;
    // "prefix suffix"; the empty text when the biome has no names.
    std::string randomRegionName(int biome) const;

    // Replaces the pictures of each culture the table names; other cultures keep theirs.
    void setCulturePictures(const std::unordered_map<std::string, CulturePictures>& pictures);

    // Replaces the record of the same id in its biome's list, or appends it.
    void addMapSettings(const ProceduralMapSettings& settings);
    const std::vector<ProceduralMapSettings>& getBiomeMapSettings(int biome) const;
    // The first record with the id, biomes in ascending order; a default record when none has it.
    const ProceduralMapSettings& findMapSettings(int id) const;

    // Draws from the global engine, so a second world from the same seed in one run is the first again.
    void rollSpawnTable(SpawnCounts& output, const nlohmann::json& table) const;

    WorldSettings settings;
    // Biome name to spawn table.
    std::unordered_map<std::string, nlohmann::json> naturalResources;
    // Biome type to world tile.
    std::unordered_map<int, WorldTile> worldTiles;
    std::vector<DirectionalTile> roadTiles;
    std::unordered_map<std::string, CulturePictures> culturePictures;
    // Biome type to its records.
    std::map<int, std::vector<ProceduralMapSettings>> mapSettings;
    // Biome type to its name parts.
    std::map<int, RegionNameRule> regionNames;

    WorldDatabase() = default;
    WorldDatabase(const WorldDatabase&) = delete;
    WorldDatabase& operator=(const WorldDatabase&) = delete;

  private:
    const nlohmann::json emptyTable{};
    const std::vector<ProceduralMapSettings> noMapSettings{};
    const ProceduralMapSettings defaultMapSettings{};
};
