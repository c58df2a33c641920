/*
 * Reads a mod's locations.json into the location database, and passes settlement pictures and
 * names on to the asset registry, the world database and the message database. The top-level keys
 * are handled one after another and most results are stored as soon as they are read. The first
 * error therefore ends the whole file: what was stored before it stays, and the keys after it are
 * not read.
 */
#include <unordered_map>

#include <fmt/format.h>

#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/locations/LocationDatabase.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/SpecialLocationReader.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/Biome.h"
#include "data/world/WorldDatabase.h"

using nlohmann::json;

namespace {

using CulturePictures = std::unordered_map<std::string, WorldDatabase::CulturePictures>;

// Each name is stored at once, so the cultures ahead of a broken one keep their names.
void readCultures(const json& document)
{
    const json& cultures = readArray(document, "cultures");
    for (std::size_t i = 0; i < cultures.size(); ++i) {
        withContext(fmt::format("cultures[{}]", i), [&] {
            LocationDatabase::instance().setCultureName(readText(cultures[i], "id"),
                                                        readText(cultures[i], "name"));
        });
    }
}

// Builds the definition without touching a database, so a settlement with a bad field throws
// before any of it is stored. Only the starting weight, natural resources and biomes may be left
// out.
SettlementDefinition readSettlement(const json& object)
{
    SettlementDefinition settlement;
    settlement.culture = readText(object, "culture");
    settlement.level = readInt(object, "level");
    settlement.cost = readInt(object, "cost");
    settlement.name = readText(object, "name");
    settlement.fullName = readText(object, "full_name");
    settlement.buildings = readTextList(object, "buildings");
    settlement.minPopulation = readInt(object, "min_population");
    settlement.startingWeight = readDouble(object, "starting_weight", 0.0);
    if (const json* resources = findMember(object, "natural_resources"); resources && !resources->is_null()) {
        const json& list = readArray(object, "natural_resources");
        for (std::size_t i = 0; i < list.size(); ++i) {
            withContext(fmt::format("natural_resources[{}]", i), [&] {
                // Assigning through [] means an entity listed twice keeps its last chance: 0.2 and
                // then 0.5 leaves 0.5.
                settlement.naturalResources[readId(list[i], "entity")] = readDouble(list[i], "chance");
            });
        }
    }
    for (const std::string& biome : readTextList(object, "biomes", {}))
        settlement.biomes.push_back(biomeFromName(biome));
    return settlement;
}

// A settlement is kept before its picture is read: a missing picture stops the file after it.
void readSettlements(const json& document, AssetRegistry& assets)
{
    // Collects picture and level pairs by culture over the whole list. Two settlements of one
    // culture with image 4 at level 1 and image 7 at level 2 give (4, 1), (7, 2), in file order.
    CulturePictures pictures;
    const json& settlements = readArray(document, "settlements");
    for (std::size_t i = 0; i < settlements.size(); ++i) {
        withContext(fmt::format("settlements[{}]", i), [&] {
            const json& object = settlements[i];
            const SettlementDefinition settlement = readSettlement(object);
            LocationDatabase::instance().addSettlement(settlement);
            auto& list = pictures[settlement.culture];
            const int image = readInt(object, "image");
            // A negative image means no tile sheet to register, but the pair is still recorded,
            // for example (-1, 3) at level 3.
            if (image >= 0)
                assets.registerSettlementTileSheet(settlement.culture, settlement.level);
            list.emplace_back(image, settlement.level);
            MessageDatabase::instance().addCategoryText(settlement.culture, settlement.level,
                                                        settlement.fullName);
        });
    }
    // Reached only when every settlement was read. After an error the world database keeps its
    // earlier culture pictures, although the settlements read so far are already in the location
    // database.
    WorldDatabase::instance().setCulturePictures(pictures);
}

// Locations are added one by one, so those ahead of a broken entry remain.
void readSpecialLocations(const json& document, AssetRegistry& assets)
{
    const json& special = readArray(document, "special");
    for (std::size_t i = 0; i < special.size(); ++i) {
        withContext(fmt::format("special[{}]", i), [&] {
            LocationDatabase::instance().addSpecialLocation(readSpecialLocation(special[i], assets));
        });
    }
}

// Keys in text order: cultures, settlements, special, unknown_special_images.
void readLocations(const json& document, AssetRegistry& assets)
{
    if (!document.is_object())
        throw DataReadError("expected an object, found " + jsonValueText(document));
    // Each reader fetches its own member from the document, so the loop only decides which readers
    // run and in what order; other keys are ignored. A broken settlement also keeps "special" and
    // "unknown_special_images" from being read.
    for (const auto& [key, value] : document.items()) {
        if (key == "cultures")
            readCultures(document);
        else if (key == "settlements")
            readSettlements(document, assets);
        else if (key == "special")
            readSpecialLocations(document, assets);
        else if (key == "unknown_special_images")
            LocationDatabase::instance().unknownSpecialImages = readIntList(document, key);
    }
}

} // namespace

void ModLoader::loadLocations(const std::string& modName, const std::string& folder, bool overwrite)
{
    const std::string path = folder + "/locations.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading locations from mod {}.", modName);
    // A file that does not parse leaves the other mods' locations alone, overwrite or not.
    if (!readModFile(document, path))
        return;
    if (overwrite) {
        // This has to come before readLocations, which writes straight into the database; clearing
        // later would remove the mod's own settlements.
        LocationDatabase::instance().clearSettlements();
        log->info("Mod set to overwrite, clearing all locations");
    }
    // The catch is wider than DataReadError so that failures in the picture and database calls are
    // logged here too, instead of leaving the loader.
    try {
        readLocations(document, assetRegistry());
    } catch (const std::exception& error) {
        log->error("Unable to load locations from {}. Cause: {}", path, error.what());
    }
}
