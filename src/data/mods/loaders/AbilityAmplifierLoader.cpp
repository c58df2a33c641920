#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/skills/AbilityAmplifier.h"
#include "data/skills/SkillDatabase.h"

using nlohmann::json;

namespace {

std::string nameText(const json& entry, std::size_t index)
{
    const json* name = findMember(entry, "name");
    if (name && name->is_string())
        return name->get<std::string>();
    return name ? jsonValueText(*name) : "at index " + std::to_string(index);
}

} // namespace

void ModLoader::loadAbilityAmplifiers(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/ability_amplifiers.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading amplifiers from mod {}.", modName);
    if (!readModFile(document, path))
        return;
    if (!document.is_array()) {
        logUnableToLoad("amplifiers", path, "the file must hold an array of amplifiers");
        return;
    }
    AssetRegistry& registry = assetRegistry();
    SkillDatabase& skills = SkillDatabase::instance();
    for (std::size_t i = 0; i < document.size(); ++i) {
        const json& entry = document[i];
        try {
            AbilityAmplifier amplifier = readAbilityAmplifier(entry);
            const std::string id = amplifier.id;
            const bool hasImage = amplifier.image >= 0;
            skills.setAmplifier(std::move(amplifier));
            if (hasImage)
                registry.storeSheetCopy(registry.amplifierTileSheets, DefinitionSheet::amplifiers, id);
        } catch (const std::exception& error) {
            log->error("Unable to load amplifier {} from file {}. Cause: {}", nameText(entry, i), path,
                       error.what());
        }
    }
    log->info("Amplifiers loaded.");
}
