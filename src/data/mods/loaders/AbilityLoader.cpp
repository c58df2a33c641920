/*
 * Reads a mod's "abilities" folder, one ability a file, and stages the results under their ids
 * together with a tile sheet copy. A file that fails is logged and the loop goes on with the next.
 * The mod's combat sounds come last, from the document the asset loader filled, so the assets have
 * to be loaded before the abilities.
 */
#include "Kelvane/io/Files.h"
#include "data/abilities/AbilityReader.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/StagedUndo.h"
#include "data/mods/loaders/LoaderHelpers.h"

using nlohmann::json;

namespace {

// Older files write "item": 0 for "no item".
void dropZeroItemCost(json& ability)
{
    // A file of an unexpected shape passes through unchanged and is left for readAbility to judge.
    if (!ability.is_object())
        return;
    auto cost = ability.find("cost");
    if (cost == ability.end() || !cost->is_object())
        return;
    auto item = cost->find("item");
    // Comparing as double catches both 0 and 0.0; a text "0" is not a number and stays.
    if (item != cost->end() && item->is_number() && item->get<double>() == 0.0)
        cost->erase(item);
}

} // namespace

void ModLoader::loadAbilities(const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading abilities.");
    const std::string directory = folder + "/abilities";
    if (!Kelvane::fileExists(directory)) {
        log->info("Missing abilities directory, nothing to load.");
        return;
    }
    const std::vector<std::string> files = listModFolder(directory);
    log->info("Found {} abilities to load.", files.size());
    AssetRegistry& registry = assetRegistry();
    // A local value, because the member document still holds "assets.json" for the combat sounds
    // below.
    json file;
    for (const std::string& path : files) {
        log->info("--- Loading ability from {}.", path);
        if (!readModFile(file, path))
            continue;
        dropZeroItemCost(file);
        log->info("Loaded file {} successfully.", path);
        try {
            Ability ability = readAbility(file);
            const std::string id = ability.id;
            log->debug("Ability [{}] {} loaded, adding tilesheet.", id, ability.name);
            stageEntry(stagedAbilities, id, std::move(ability));
            registry.storeSheetCopy(registry.abilityTileSheets, DefinitionSheet::abilities, id);
            log->info("Tilesheet added to ability {}.", id);
        } catch (const std::exception& error) {
            log->error("Unable to load ability {} from file {}. Cause: {}", entryIdText(file), path,
                       error.what());
        }
    }
    // The asset loader just left this mod's "assets.json" in the document.
    registry.loadCombatSounds(document, folder, audioEngine(), isCoreModFolder(folder));
}
