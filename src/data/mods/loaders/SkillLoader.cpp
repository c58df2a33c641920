/*
 * Reads a mod's skills.json entry by entry and sets each skill in the SkillDatabase, storing a
 * copy of the skills sheet for those that have a picture.
 */
#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/loaders/DefinitionNames.h"
#include "data/skills/SkillDatabase.h"

using nlohmann::json;

void ModLoader::loadSkills(const std::string& modName, const std::string& folder)
{
    const std::string path = folder + "/skills.json";
    if (!Kelvane::fileExists(path))
        return;
    auto log = modLog();
    log->info("*** Loading skills from mod {}.", modName);
    AssetRegistry& assets = assetRegistry();
    const bool read = readEntryArray(document, path, "skill", "skills", [&](const json& entry) {
        // The picture is taken before the rest is read, so it stays with a skill that fails later.
        const std::string id = readId(entry, "id");
        // The result is dropped: the call only checks the name, before any picture is stored.
        readText(entry, "name");
        // An absent image counts as -1, so no sheet copy is stored for it.
        if (readInt(entry, "image", -1) >= 0)
            assets.storeSheetCopy(assets.skillTileSheets, DefinitionSheet::skills, id);
        SkillDatabase::instance().setSkill(readSkill(entry));
    });
    if (!read)
        return;
    log->info("Skills loaded.");
}
