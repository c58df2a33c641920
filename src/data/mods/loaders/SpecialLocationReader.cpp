/*
 * Turns one JSON object into a SpecialLocation. readSpecialLocation reads the plain fields, then
 * passes the nested parts to readScenario and readAlgorithm, which use smaller readers for spawns,
 * building maps, rewards and parameters. Names of algorithms and placements become numbers through
 * small tables. Errors are thrown and gather their position from withContext on the way up, so the
 * caller gets either a whole location or an exception. Apart from the result, the code registers a
 * tile sheet with the AssetRegistry and logs building maps it cannot find.
 */
#include "data/mods/loaders/SpecialLocationReader.h"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/world/Biome.h"

using nlohmann::json;

namespace {

// Returns 0 for a name that the table lacks. The tables below number their entries from 1, so 0
// cannot be mistaken for a real entry and must stay unused when one is added.
template <std::size_t N>
int numberOf(std::string_view name, const std::array<std::pair<std::string_view, int>, N>& table)
{
    for (const auto& [text, number] : table) {
        if (text == name)
            return number;
    }
    return 0;
}

// "clearing" gives 3, while a name such as "maze" gives 0 without an error.
constexpr std::array<std::pair<std::string_view, int>, 5> algorithms{{
    {"cavern", 1},
    {"simple_spawn", 2},
    {"clearing", 3},
    {"settlement", 4},
    {"dungeon", 5},
}};

constexpr std::array<std::pair<std::string_view, int>, 5> spawnPlacements{{
    {"random_spread", 1},
    {"random_spread_keep_close", 2},
    {"ring", 3},
    {"full_circle", 4},
    {"near_wall", 5},
}};

constexpr std::array<std::pair<std::string_view, int>, 2> mapPlacements{{{"on_background", 1}, {"carve", 2}}};
constexpr std::array<std::pair<std::string_view, int>, 2> placementModes{{{"one_of", 1}, {"all", 2}}};

// Treats a null value like an absent key, so a file can write null to keep the default.
bool isGiven(const json& object, std::string_view key)
{
    const json* value = findMember(object, key);
    return value && !value->is_null();
}

std::vector<std::string> optionalIds(const json& object, std::string_view key)
{
    return isGiven(object, key) ? readIdList(object, key) : std::vector<std::string>{};
}

// Reads an array with one reader per element and keeps the order. The element type is whatever
// read returns, and an error names the position, such as rewards[1]. An absent or null key gives
// an empty list.
template <class Read> auto each(const json& object, std::string_view key, Read read)
{
    std::vector<decltype(read(object))> list;
    if (!isGiven(object, key))
        return list;
    const json& array = readArray(object, key);
    for (std::size_t i = 0; i < array.size(); ++i)
        list.push_back(withContext(fmt::format("{}[{}]", key, i), [&] { return read(array[i]); }));
    return list;
}

// Entity lists are all numbers or all texts; numbers stand for their decimal texts.
std::vector<std::string> readUniformIds(const json& object, std::string_view key)
{
    if (!isGiven(object, key))
        return {};
    const json& array = readArray(object, key);
    // The first element decides the kind: [12, 7] becomes "12", "7", while a list that starts with
    // anything but a number goes to readTextList as a whole.
    if (array.empty() || !array.front().is_number())
        return readTextList(object, key);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < array.size(); ++i) {
        const std::string what = fmt::format("{}[{}]", key, i);
        // Reached only for lists that start with a number, so [12, "wolf"] throws and names the
        // second entry.
        if (!array[i].is_number())
            throw DataReadError(what + ": a list of numbers cannot also hold " + jsonValueText(array[i]));
        ids.push_back(jsonId(array[i], what));
    }
    return ids;
}

// Reads the fields that building maps and area backgrounds have in common. A field that is not
// given keeps the value already in placement.
void readPlacementFields(const json& object, MapPlacement& placement)
{
    if (isGiven(object, "placement"))
        placement.placement = numberOf(readText(object, "placement"), mapPlacements);
    if (isGiven(object, "mode"))
        placement.mode = numberOf(readText(object, "mode"), placementModes);
    placement.chance = readDouble(object, "chance", placement.chance);
    if (isGiven(object, "count")) {
        const std::vector<int32_t> count = readIntList(object, "count");
        if (count.empty())
            throw DataReadError("count: expected one or two numbers, found none");
        // One number stands for both ends: [4] means 4 to 4, [2, 5] means 2 to 5. Numbers after
        // the second are ignored.
        placement.countMin = count[0];
        placement.countMax = count.size() >= 2 ? count[1] : count[0];
    }
}

LocationSpawn readLocationSpawn(const json& object)
{
    requireObject(object);
    LocationSpawn spawn;
    spawn.entities = readUniformIds(object, "entities");
    spawn.spawnOn = readUniformIds(object, "spawn_on");
    // A placement name that the table lacks gives 0, not an error.
    spawn.placement = numberOf(readText(object, "placement", ""), spawnPlacements);
    spawn.placementRadius = readInt(object, "placement_radius", -1);
    // Unlike "count" in readPlacementFields, a single number is not enough here, and the key is
    // read without a default.
    const std::vector<int32_t> amount = readIntList(object, "amount");
    if (amount.size() < 2)
        throw DataReadError(fmt::format("amount: expected [min, max], found {} numbers", amount.size()));
    spawn.amountMin = amount[0];
    spawn.amountMax = amount[1];
    spawn.chance = readDouble(object, "chance");
    return spawn;
}

MapPlacement readBuildingMaps(const json& object)
{
    requireObject(object);
    MapPlacement placement;
    placement.ids = optionalIds(object, "ids");
    // Building maps load before locations, so every mod loaded so far counts.
    for (const std::string& id : placement.ids) {
        if (!BuildingRegistry::instance().hasBuildingMap(id))
            modLog()->error("Unable to find map {}", id);
    }
    readPlacementFields(object, placement);
    return placement;
}

// "objective" may be left out and is then false, and "spawn_on" may be empty; the other fields are
// read without a default.
LocationReward readLocationReward(const json& object)
{
    requireObject(object);
    LocationReward reward;
    reward.objective = readBool(object, "objective", false);
    reward.entity = readId(object, "entity");
    reward.value = readInt(object, "value");
    reward.chance = readDouble(object, "chance");
    reward.spawnOn = readUniformIds(object, "spawn_on");
    return reward;
}

// Overrides only what the object gives: each key falls back to the value already in environment,
// so the defaults come from LocationAlgorithm.
void readEnvironment(const json& object, LocationAlgorithm& environment)
{
    requireObject(object);
    environment.background = readId(object, "background", environment.background);
    environment.wall = readId(object, "wall", environment.wall);
    environment.door = readId(object, "door", environment.door);
    environment.stairsDown = readId(object, "stairs_down", environment.stairsDown);
    environment.entryLevelEntrance = readId(object, "entry_level_entrance", environment.entryLevelEntrance);
    environment.stairsUp = readId(object, "stairs_up", environment.stairsUp);
    environment.insideHill = readBool(object, "inside_hill", environment.insideHill);
    environment.carve = readBool(object, "carve", environment.carve);
}

LocationScenario readScenario(const json& object)
{
    requireObject(object);
    LocationScenario scenario;
    scenario.spawns = each(object, "spawns", readLocationSpawn);
    scenario.buildingMaps = each(object, "building_maps", readBuildingMaps);
    // The presence check must come first, because at throws when the key does not exist.
    if (isGiven(object, "area_background"))
        scenario.areaBackground =
            withContext("area_background", [&] { return parseMapPlacement(object.at("area_background")); });
    scenario.centerMaps = optionalIds(object, "center_map");
    scenario.rewards = each(object, "rewards", readLocationReward);
    scenario.zLevel = readInt(object, "z_level", scenario.zLevel);
    if (isGiven(object, "environment"))
        withContext("environment", [&] { readEnvironment(object.at("environment"), scenario.environment); });
    // Only this exact text sets the flag; any other type, or none, leaves it false without an
    // error.
    scenario.huntingSpot = readText(object, "type", "") == "hunting_spot";
    return scenario;
}

// Works like readEnvironment: the values already in parameters are the defaults. readAlgorithm
// calls it only when "parameters" is given, so an algorithm may consist of its id alone.
void readParameters(const json& object, LocationAlgorithmParameters& parameters)
{
    requireObject(object);
    parameters.size = readInt(object, "size", parameters.size);
    parameters.preFillPercent = readDouble(object, "pre_fill_percent", parameters.preFillPercent);
    parameters.smoothIterations = readInt(object, "smooth_iteration", parameters.smoothIterations);
    parameters.clearThreshold = readInt(object, "clear_threshold", parameters.clearThreshold);
    parameters.startingZLevel = readInt(object, "starting_z_level", parameters.startingZLevel);
    parameters.zLevels = readInt(object, "z_levels", parameters.zLevels);
    parameters.entryLevelEntrance = readId(object, "entry_level_entrance", parameters.entryLevelEntrance);
    parameters.stairsDown = readId(object, "stairs_down", parameters.stairsDown);
    parameters.stairsUp = readId(object, "stairs_up", parameters.stairsUp);
    parameters.roadIndex = readId(object, "road_index", parameters.roadIndex);
    parameters.rooms = readInt(object, "rooms", parameters.rooms);
    parameters.buildingOnEntrance = readText(object, "building_on_entrance", parameters.buildingOnEntrance);
    if (isGiven(object, "carvables"))
        parameters.carvables = readUniformIds(object, "carvables");
    // Anything but an array leaves the default rooms; a room is never narrower than 3.
    const json* dimensions = findMember(object, "room_dimensions");
    if (dimensions && dimensions->is_array()) {
        const std::vector<int32_t> sides = readIntList(object, "room_dimensions");
        if (sides.size() < 2)
            throw DataReadError("room_dimensions: expected [smallest, largest]");
        // Each side is raised on its own: [2, 8] becomes 3 to 8, and [1, 2] becomes 3 to 3.
        parameters.roomDimensionMin = std::max(sides[0], 3);
        parameters.roomDimensionMax = std::max(sides[1], 3);
    }
}

void readAlgorithm(const json& object, LocationAlgorithmParameters& parameters)
{
    requireObject(object);
    // The name is stored as its number from the algorithms table, so an unknown name is kept as 0
    // and does not fail the location.
    parameters.algorithm = locationAlgorithmFromName(readText(object, "id"));
    if (isGiven(object, "parameters"))
        withContext("parameters", [&] { readParameters(object.at("parameters"), parameters); });
}

} // namespace

int locationAlgorithmFromName(std::string_view name)
{
    return numberOf(name, algorithms);
}

// Differs from readBuildingMaps in that the ids are read as texts and are not looked up in the
// BuildingRegistry.
MapPlacement parseMapPlacement(const json& object)
{
    requireObject(object);
    MapPlacement placement;
    placement.ids = readTextList(object, "ids", {});
    readPlacementFields(object, placement);
    return placement;
}

SpecialLocation readSpecialLocation(const json& object, AssetRegistry& assets)
{
    requireObject(object);
    SpecialLocation location;
    location.id = readId(object, "id");
    location.name = readText(object, "name");
    location.difficulty = readInt(object, "difficulty");
    location.image = readInt(object, "image");
    // A negative image means no tile sheet. The sheet is registered under the id, so the id must
    // be read first, and the registration stays even if a later field throws.
    if (location.image >= 0)
        assets.registerLocationTileSheet(location.id);
    for (const std::string& biome : readTextList(object, "biomes", {}))
        location.biomes.insert(biomeFromName(biome));
    location.matchesResource = readId(object, "matches_resource", "");
    location.scenarios = each(object, "scenarios", readScenario);
    // The reader fills location.algorithm in place, so without the key the location keeps the
    // initial parameters of its type.
    if (isGiven(object, "algorithm"))
        withContext("algorithm", [&] { readAlgorithm(object.at("algorithm"), location.algorithm); });
    return location;
}
