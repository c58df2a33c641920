#include "Kelvane/io/Files.h"
#include "data/assets/AssetRegistry.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"

void ModLoader::loadAssets(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading assets from mod {}.", modName);
    // Emptied even when the mod has no asset file, so the abilities that follow find no combat sounds
    // of an earlier mod.
    document = nlohmann::json();
    const std::string path = folder + "/assets.json";
    if (!Kelvane::fileExists(path)) {
        log->info("Missing assets.json file, nothing to load.");
        return;
    }
    if (!readModFile(document, path))
        return;
    AssetRegistry& registry = assetRegistry();
    registry.document = document;
    // A sound file of a mod other than the core mod that cannot be read throws AssetLoadError before the
    // registry changes; the mod is then skipped.
    registry.loadModAssets(folder, audioEngine(), modName == "core_2");
    log->info("Assets loaded.");
}
