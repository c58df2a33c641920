/*
 * Replaces the world map's biome and road tiles with those of a mod's world_tiles.json.
 * readWorldTiles builds both tables apart from the database, and loadWorldTiles moves them in once
 * the whole document has been read. One bad entry therefore rejects the file and leaves the
 * earlier tiles standing, while a good file takes the place of everything loaded before it,
 * including biomes or roads it does not mention.
 */
#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/world/Biome.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

struct WorldTileTables
{
    std::unordered_map<int, WorldTile> tiles;
    std::vector<DirectionalTile> roads;
};

DirectionalTile readDirectionalTile(const json& object)
{
    DirectionalTile tile;
    tile.directions = readText(object, "directions");
    // Sorting by character makes the order in the file irrelevant: "SNE" and "NES" both become
    // "ENS". Anything compared with directions has to be sorted the same way.
    std::sort(tile.directions.begin(), tile.directions.end());
    const json& image = requireMember(object, "image");
    if (image.is_array())
        tile.images = readIntList(object, "image");
    else
        tile.images.push_back(jsonInt(image, "image"));
    return tile;
}

std::vector<DirectionalTile> readDirectionalTiles(const json& object, std::string_view key)
{
    std::vector<DirectionalTile> tiles;
    const json& list = readArray(object, key);
    // The index goes into the error context, so a failure in the third river is labelled
    // rivers[2].
    for (std::size_t i = 0; i < list.size(); ++i)
        tiles.push_back(
            withContext(fmt::format("{}[{}]", key, i), [&] { return readDirectionalTile(list[i]); }));
    return tiles;
}

WorldTile readWorldTile(const json& object)
{
    WorldTile tile;
    tile.base = readIntList(object, "base");
    const std::vector<int32_t> color = readIntList(object, "color");
    // Numbers past the third are ignored, and alpha is always 255.
    if (color.size() < 3)
        throw DataReadError(
            fmt::format("color: expected red, green and blue, found {} numbers", color.size()));
    tile.color = Kelvane::Color(color[0], color[1], color[2], 255);
    tile.hierarchy = readInt(object, "hierarchy");
    tile.overlays = readIntList(object, "overlays");
    tile.rivers = readDirectionalTiles(object, "rivers");
    return tile;
}

WorldTileTables readWorldTiles(const json& document)
{
    if (!document.is_object())
        throw DataReadError("expected an object of biomes, found " + jsonValueText(document));
    WorldTileTables tables;
    for (const auto& [key, value] : document.items()) {
        if (key == "roads") {
            tables.roads = readDirectionalTiles(document, "roads");
            continue;
        }
        // A key that biomeFromName maps to 0 is skipped before its value is read, so its contents
        // cannot fail the file.
        const int biome = biomeFromName(key);
        if (biome == 0)
            continue;
        // C++17 does not let a lambda capture a structured binding directly, hence the named
        // reference.
        tables.tiles[biome] = withContext(key, [&, &value = value] { return readWorldTile(value); });
    }
    return tables;
}

} // namespace

void ModLoader::loadWorldTiles(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/world_tiles.json";
    if (!Kelvane::fileExists(path))
        return;
    modLog()->info("*** Loading world tiles from mod {}.", modName);
    if (!readModFile(document, path))
        return;
    try {
        WorldTileTables tables = readWorldTiles(document);
        WorldDatabase& world = WorldDatabase::instance();
        world.worldTiles = std::move(tables.tiles);
        world.roadTiles = std::move(tables.roads);
    } catch (const std::exception& error) {
        modLog()->error("Unable to load world tiles from {}. Cause: {}", path, error.what());
    }
}
