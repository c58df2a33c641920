/*
 * Fills the SkillDatabase from a mod's "ability_amplifiers.json". readEntryArray hands the entries
 * to a callback that stores the amplifier and, when it has an image, a copy of the tile sheet
 * under the same id.
 */
#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/SkillDatabase.h"

using nlohmann::json;

void ModLoader::loadAbilityAmplifiers(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/ability_amplifiers.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading amplifiers from mod {}.", modName);
    AssetRegistry& registry = assetRegistry();
    SkillDatabase& skills = SkillDatabase::instance();
    const bool read = readEntryArray(document, path, "amplifier", "amplifiers", [&](const json& entry) {
        AbilityAmplifier amplifier = readAbilityAmplifier(entry);
        // The id and the image test are taken before the move, which may leave the amplifier's
        // text empty. Image 0 counts as an image; a negative one gets no sheet copy.
        const std::string id = amplifier.id;
        const bool hasImage = amplifier.image >= 0;
        skills.setAmplifier(std::move(amplifier));
        if (hasImage)
            registry.storeSheetCopy(registry.amplifierTileSheets, DefinitionSheet::amplifiers, id);
    });
    if (!read)
        return;
    log->info("Amplifiers loaded.");
}
