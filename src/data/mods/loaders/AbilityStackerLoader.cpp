/*
 * Reads a mod's "ability_stackers.json" into a local map, gives the stackers with an image their
 * tile sheet copies, and then merges the map into the AbilityDatabase.
 */
#include "Kelvane/io/Files.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityStacker.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

void ModLoader::loadAbilityStackers(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/ability_stackers.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading ability stackers from mod {}.", modName);
    if (!readModFile(document, path))
        return;
    // Within one file the first stacker of an id counts; a file that is not an array, and each broken
    // entry, is logged there.
    std::map<std::string, AbilityStacker> stackers = readAbilityStackers(document, path);
    AssetRegistry& registry = assetRegistry();
    // This loop has to come before the merge, which moves the map away. A stacker whose sheet copy
    // fails is logged but stays in the map, so it is merged all the same.
    for (const auto& [id, stacker] : stackers) {
        if (stacker.image < 0)
            continue;
        try {
            registry.storeSheetCopy(registry.stackerTileSheets, DefinitionSheet::stackers, id);
        } catch (const std::exception& error) {
            log->error("Unable to load ability stacker {} from file {}. Cause: {}", stacker.name, path,
                       error.what());
        }
    }
    AbilityDatabase::instance().mergeStackers(std::move(stackers));
    log->info("Ability stackers loaded.");
}
