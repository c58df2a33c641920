/*
 * Reads a mod's passives.json entry by entry into the skill database, copying the passives sheet
 * for those that have a picture. A missing file is skipped without a log line.
 */
#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/DefinitionNames.h"
#include "data/skills/SkillDatabase.h"

using nlohmann::json;

void ModLoader::loadPassives(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/passives.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading passives from mod {}.", modName);
    AssetRegistry& assets = assetRegistry();
    const bool read = readEntryArray(document, path, "passive", "passives", [&](const json& entry) {
        // The picture is taken before the rest is read, so it stays with a passive that fails later.
        const std::string id = readId(entry, "id");
        // The name is read only to check it, so an entry without a usable one fails before its
        // picture is stored.
        readText(entry, "name");
        // A negative image means the passive has no picture, and no sheet copy is made.
        if (readInt(entry, "image") >= 0)
            assets.storeSheetCopy(assets.passiveTileSheets, DefinitionSheet::passives, id);
        SkillDatabase::instance().setPassive(readPassive(entry));
    });
    if (!read)
        return;
    log->info("Passives loaded.");
}
