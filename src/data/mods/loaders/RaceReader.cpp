// One race of "character.json", read key by key in the file's documented order.

#include <fmt/format.h>

#include "data/character/CharacterTypes.h"
#include "data/history/HistoryNameParts.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/CharacterFile.h"
#include "data/mods/loaders/CharacterNames.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

using NamePartSetter = void (HistoryNameParts::*)(const std::string&, HistoryNameParts::Words);

// One row of the table below: a key under "names" and the two HistoryNameParts setters that take
// its words. The member pointers let readNamePartFile handle every kind with the same code.
struct NamePartKind
{
    std::string_view key;
    NamePartSetter prefixes;
    NamePartSetter suffixes;
};

constexpr NamePartKind namePartKinds[] = {
    {"settlements", &HistoryNameParts::setSettlementPrefixes, &HistoryNameParts::setSettlementSuffixes},
    {"states", &HistoryNameParts::setStatePrefixes, &HistoryNameParts::setStateSuffixes},
    {"surnames", &HistoryNameParts::setSurnamePrefixes, &HistoryNameParts::setSurnameSuffixes},
};

// An id the race names but no loaded mod defines is kept: a later mod may still bring it.
std::string entityNameForLog(const CharacterSource& source, const Race& race, const std::string& id,
                             std::string_view what)
{
    // The lookup covers only the staged entities. An unknown id causes a warning, never an error,
    // and the callers store the id either way.
    std::string name = stagedEntityName(source.loader.stagedEntities, id);
    if (!source.loader.stagedEntities.count(id))
        modLog()->warn("Race [{}] {} in file {} lists the {} {}, which no loaded mod defines.", race.id,
                       race.name, source.path, what, id);
    return name;
}

// Reads the starting list into a local vector and hands it over at the end. Entries keep the
// file's order, and an id listed twice stays as two entries, since nothing merges the amounts.
void readItems(const json& entry, Race& race, const CharacterSource& source)
{
    const json* items = presentMember(entry, "items");
    if (!items)
        return;
    const json& list = readArray(entry, "items");
    std::vector<std::pair<std::string, int>> read;
    for (std::size_t i = 0; i < list.size(); ++i) {
        withContext(fmt::format("items[{}]", i), [&] {
            std::string id = readId(list[i], "id");
            const int amount = readInt(list[i], "amount");
            // entityNameForLog is evaluated as an argument, so its warning about an unknown id
            // appears even when debug messages are switched off. The line must come before the
            // move below, which takes the text out of id.
            modLog()->debug("Adding item [{}] {} to race {}.", id, entityNameForLog(source, race, id, "item"),
                            race.name);
            read.emplace_back(std::move(id), amount);
        });
    }
    race.items = std::move(read);
}

// The member names of the "subraces" object are the ids, and each value must supply a "name".
// Without the object the race keeps the subraces it has.
void readSubraces(const json& entry, Race& race)
{
    const json* subraces = optionalObject(entry, "subraces");
    if (!subraces)
        return;
    for (const auto& [id, subrace] : subraces->items()) {
        // A structured binding cannot be captured by a plain [&] in C++17, so the lambda names
        // subrace explicitly as a reference. The context makes an error point at the entry, such
        // as subraces.hill.
        Subrace read{
            id, withContext("subraces." + id, [&, &subrace = subrace] { return readText(subrace, "name"); })};
        modLog()->debug("Adding subrace [{}] {} to race {}.", read.id, read.name, race.name);
        race.subraces[id] = std::move(read);
    }
}

void readRecipes(const json& entry, Race& race, const CharacterSource& source)
{
    if (!presentMember(entry, "recipes"))
        return;
    // The loop variable is a non-const reference into the temporary list, which lives until the
    // loop ends, so each id can be moved out instead of copied. As with the items, logging comes
    // before the move.
    for (std::string& id : readIdList(entry, "recipes")) {
        modLog()->debug("Adding recipe [{}] {} to race {}.", id, entityNameForLog(source, race, id, "recipe"),
                        race.name);
        race.recipes.push_back(std::move(id));
    }
}

// A key that is left out counts as 0, so a race may list only the values it needs. readRace calls
// this only when the "statistics" object exists.
Statistics readStatistics(const json& object)
{
    Statistics statistics;
    statistics.strength = readInt(object, "strength", 0);
    statistics.dexterity = readInt(object, "dexterity", 0);
    statistics.endurance = readInt(object, "endurance", 0);
    statistics.intelligence = readInt(object, "intelligence", 0);
    statistics.willpower = readInt(object, "willpower", 0);
    statistics.hearing = readInt(object, "hearing", 0);
    statistics.sneaking = readInt(object, "sneaking", 0);
    statistics.healthRegen = readFloat(object, "health_regen", 0.0f);
    statistics.healthRegenTick = readFloat(object, "health_regen_tick", 0.0f);
    statistics.magicPower = readInt(object, "magic_power", 0);
    return statistics;
}

// Each optional key falls back to the value that a new RaceSettlement already holds, so the
// defaults live in that type and not here. The race id is passed in because the settlement object
// does not carry it.
RaceSettlement readSettlement(const json& object, const std::string& raceId)
{
    RaceSettlement s;
    s.raceId = raceId;
    s.centerId = readId(object, "center_id", s.centerId);
    s.areaBackgroundId = readId(object, "area_background_id", s.areaBackgroundId);
    s.carve = readBool(object, "carve", s.carve);
    s.carvables = readTextList(object, "carvables", s.carvables);
    s.nonCarvables = readTextList(object, "non_carvables", s.nonCarvables);
    s.zLevelGrowth = readInt(object, "z_level_growth", s.zLevelGrowth);
    s.zLevelStart = readInt(object, "z_level_start", s.zLevelStart);
    s.road = readBool(object, "road", s.road);
    s.insideHill = readBool(object, "inside_hill", s.insideHill);
    s.stairsUp = readId(object, "stairs_up", s.stairsUp);
    s.stairsDown = readId(object, "stairs_down", s.stairsDown);
    s.startSpawnRate = readFloat(object, "start_spawn_rate", s.startSpawnRate);
    s.buildingSign = readId(object, "building_sign", s.buildingSign);
    s.singleFamily = readBool(object, "single_family", s.singleFamily);
    s.maxRadius = readInt(object, "max_radius", s.maxRadius);
    s.stairs = readInt(object, "stairs", s.stairs);
    s.caravanImage = readInt(object, "caravan_image", s.caravanImage);
    // Once "birth_cost" is given, its amount and resource type are read without a default, so they
    // cannot be left out; only the population limit can.
    if (const json* cost = optionalObject(object, "birth_cost")) {
        withContext("birth_cost", [&] {
            s.birthCostAmount = readInt(*cost, "amount");
            s.birthCostResourceType = readInt(*cost, "resource_type");
            s.birthMaxPopulation = readInt(*cost, "max_population", s.birthMaxPopulation);
        });
    }
    return s;
}

// Loads one file of prefixes and suffixes and stores them under the race id. A file that cannot be
// parsed or has the wrong shape is logged here and not thrown, so the race itself still loads
// without these words.
void readNamePartFile(const CharacterSource& source, const Race& race, const NamePartKind& kind,
                      const std::string& fileName)
{
    auto log = modLog();
    const std::string where = fmt::format("{} race [{}] names.{}", source.path, race.id, kind.key);
    // where serves only to tell modFilePath who asked for the file. No path means there is nothing
    // to read.
    const std::optional<std::string> path = modFilePath(source.folder, fileName, where);
    if (!path)
        return;
    const std::optional<ParsedModFile> file = parseModFile(*path);
    if (!file) {
        log->error("Unable to load the {} name parts of race [{}] {} from file {}.", kind.key, race.id,
                   race.name, *path);
        return;
    }
    try {
        // Both lists are read before either is stored, so a broken file changes nothing.
        std::optional<HistoryNameParts::Words> prefixes;
        // An empty optional means that the file does not give the list, which differs from giving
        // an empty one: only a given list reaches its setter. A file with prefixes alone leaves
        // the stored suffixes untouched.
        std::optional<HistoryNameParts::Words> suffixes;
        if (presentMember(file->document, "prefixes"))
            prefixes = readTextList(file->document, "prefixes");
        if (presentMember(file->document, "suffixes"))
            suffixes = readTextList(file->document, "suffixes");
        HistoryNameParts& parts = HistoryNameParts::instance();
        // The parentheses around parts.*kind.prefixes are required, because a call binds tighter
        // than the .* operator.
        if (prefixes)
            (parts.*kind.prefixes)(race.id, std::move(*prefixes));
        if (suffixes)
            (parts.*kind.suffixes)(race.id, std::move(*suffixes));
    } catch (const DataReadError& error) {
        log->error("Unable to load the {} name parts of race [{}] {} from file {}. Cause: {}", kind.key,
                   race.id, race.name, *path, error.what());
    }
}

// Handles two sorts of names differently. For "male" and "female" only the file names are kept,
// and ModLoader::loadRaceNames opens those files later; the name parts are read from their files
// at once.
void readNames(const json& entry, Race& race, const CharacterSource& source)
{
    const json* names = optionalObject(entry, "names");
    if (!names) {
        modLog()->warn(
            "Race [{}] {} is missing names definition! Unless defined in a different mod, this may "
            "cause instability.",
            race.id, race.name);
        return;
    }
    withContext("names", [&] {
        race.maleNamesFile = readText(*names, "male", "");
        race.femaleNamesFile = readText(*names, "female", "");
        // readNamePartFile uses the race's id and name, so both must be set before this point.
        for (const NamePartKind& kind : namePartKinds) {
            if (presentMember(*names, kind.key))
                readNamePartFile(source, race, kind, readText(*names, kind.key));
        }
    });
}

// A race without ages is accepted, as another mod may define them, and the warning is left out for
// the core mod. Once "ages" is given, all three values are read without a default.
void readAges(const json& entry, Race& race, const CharacterSource& source)
{
    const json* ages = optionalObject(entry, "ages");
    if (!ages) {
        if (source.modName != coreModName)
            modLog()->warn(
                "Race [{}] {} is missing an age definition! Unless defined in a different mod, this "
                "may cause instability.",
                race.id, race.name);
        return;
    }
    withContext("ages", [&] {
        // "elder" begins life stage 3: stage 2 has no age of its own.
        race.ages[0] = readInt(*ages, "child");
        race.ages[1] = readInt(*ages, "adult");
        race.ages[3] = readInt(*ages, "elder");
    });
}

// The array is indexed by MemberType, so the enum's numbers fix where each id lands. When the
// object is given, the four ids are read without a default, and one that cannot be read fails the
// race.
void readBaseEntities(const json& entry, Race& race, const CharacterSource& source)
{
    const json* entities = optionalObject(entry, "base_entities");
    if (!entities) {
        if (source.modName != coreModName)
            modLog()->warn(
                "Race [{}] {} is missing a base_entities definition! Unless defined in a different "
                "mod, this may cause instability.",
                race.id, race.name);
        return;
    }
    withContext("base_entities", [&] {
        race.baseEntities[static_cast<int>(MemberType::Recruit)] = readId(*entities, "recruit");
        race.baseEntities[static_cast<int>(MemberType::Leader)] = readId(*entities, "leader");
        race.baseEntities[static_cast<int>(MemberType::Child)] = readId(*entities, "child");
        race.baseEntities[static_cast<int>(MemberType::Adult)] = readId(*entities, "adult");
    });
}

} // namespace

void logCharacterFailure(const std::string& path, std::string_view cause)
{
    modLog()->error("Unable to load characters data from file {}. Cause: {}", path, cause);
}

// Maps crime numbers to amounts. emplace keeps the first value, so if two names give the same
// number, the one that comes first in key order wins. The name is also passed to jsonInt to label
// an error.
std::map<int, int> readCrimeTable(const json& crimes)
{
    std::map<int, int> table;
    for (const auto& [name, amount] : crimes.items())
        table.emplace(crimeTypeFromName(name), jsonInt(amount, name));
    return table;
}

// Builds the race in a local object and returns it, so an exception from any step leaves the
// caller without a half-read race. Name parts are the exception to this: readNames sends them
// straight to HistoryNameParts.
Race readRace(const json& entry, const CharacterSource& source)
{
    Race race;
    // The id and name come first because the later steps use them in their log lines, and
    // readSettlement and readNamePartFile use the id as a key.
    race.id = readId(entry, "id");
    race.name = readText(entry, "name");
    race.description = readText(entry, "description");
    modLog()->info("Loading race [{}] {}.", race.id, race.name);
    readItems(entry, race, source);
    readSubraces(entry, race);
    readRecipes(entry, race, source);
    race.playable = readBool(entry, "playable");
    if (race.playable)
        modLog()->debug("Race {} set to playable.", race.name);
    // Without "tags" the race keeps its initial tags; the key is checked first because readIdList
    // is called without a default.
    if (presentMember(entry, "tags"))
        race.tags = readIdList(entry, "tags");
    // An absent image becomes -1.
    race.image = readInt(entry, "image", -1);
    if (const json* statistics = optionalObject(entry, "statistics"))
        race.statistics = withContext("statistics", [&] { return readStatistics(*statistics); });
    if (const json* settlement = optionalObject(entry, "settlement"))
        race.settlement = withContext("settlement", [&] { return readSettlement(*settlement, race.id); });
    readNames(entry, race, source);
    race.orphanSurname = readText(entry, "orphan_surname", "");
    // Each text is moved out of the temporary list, which the loop keeps alive until it ends.
    for (std::string& restriction : readTextList(entry, "trade_restrictions", {}))
        race.tradeRestrictions.insert(std::move(restriction));
    readAges(entry, race, source);
    readBaseEntities(entry, race, source);
    race.passives = readTextList(entry, "passives", {});
    if (const json* crimes = optionalObject(entry, "crimes"))
        race.crimes = withContext("crimes", [&] { return readCrimeTable(*crimes); });
    race.forbiddenActions = readTextList(entry, "forbidden_actions", {});
    return race;
}
