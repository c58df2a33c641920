/*
 * Turns the files of a mod's "buildings" folder into definitions in the BuildingRegistry, then has
 * the registry rebuild its lists by kind. Products are looked up among the staged entities, so the
 * entities a building refers to must be staged before this runs.
 */
#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/history/BuildingRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/BuildingReader.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

// Serves the error line of loadBuildings, where "name" itself may be what failed. It therefore
// accepts what readText would not: a missing name gives an empty text, and a name of another type
// is shown as its JSON value.
std::string buildingNameText(const json& file)
{
    const json* name = findMember(file, "name");
    if (!name)
        return {};
    return name->is_string() ? name->get<std::string>() : jsonValueText(*name);
}

} // namespace

void ModLoader::loadBuildings(const std::string& modName, const std::string& folder)
{
    const std::string buildingsFolder = folder + "/buildings";
    if (!Kelvane::fileExists(buildingsFolder))
        return;
    auto log = modLog();
    log->info("*** Loading buildings from mod {}.", modName);
    const std::vector<std::string> entries = listModFolder(buildingsFolder);
    log->info("Found {} buildings to load.", entries.size());
    BuildingRegistry& registry = BuildingRegistry::instance();
    for (const std::string& path : entries) {
        log->info("--- Loading building from {}.", path);
        // A file that cannot be read or parsed (a folder, a stray note) fails alone.
        const std::optional<ParsedModFile> file = parseModFile(path);
        if (!file) {
            log->error("Unable to load json from file {}", path);
            continue;
        }
        try {
            BuildingDefinition definition = readBuildingDefinition(file->document, stagedEntities);
            // The sheet is registered before the definition is stored, so a building whose
            // registration throws does not reach the registry. The id is still needed here, ahead
            // of the move below.
            if (definition.image >= 0)
                assetRegistry().registerBuildingTileSheet(definition.id);
            registry.definitions.insert_or_assign(definition.id, std::move(definition));
        } catch (const std::exception& error) {
            log->error("Unable to load building {} from file {}. Cause: {}", buildingNameText(file->document),
                       path, error.what());
        }
    }
    // Rebuilt rather than appended to, so a building type stands in each list once however often mods load.
    registry.rebuildKindLists();
}
