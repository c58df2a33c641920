/*
 * Stages the animation definitions of a mod's "animations" folder as checked JSON, not as built
 * objects. Under one id go both the file's path and its document, so the two tables stay in step.
 */
#include "Kelvane/io/Files.h"
#include "data/animations/AnimationDefinitionCheck.h"
#include "data/json/JsonRead.h"
#include "data/mods/LoaderSupport.h"
#include "data/mods/ModLoader.h"
#include "data/mods/StagedUndo.h"

void ModLoader::loadAnimations(const std::string& modName, const std::string& folder)
{
    auto log = modLog();
    log->info("*** Loading animations from mod {}.", modName);
    const std::string directory = folder + "/animations";
    if (!Kelvane::fileExists(directory)) {
        log->info("Missing animations directory, nothing to load.");
        return;
    }
    const std::vector<std::string> files = listModFolder(directory);
    log->info("Found {} animations to load.", files.size());
    nlohmann::json animation;
    for (const std::string& path : files) {
        log->info("--- Loading animation from {}.", path);
        if (!readModFile(animation, path))
            continue;
        log->debug("Loaded file {} successfully.", path);
        try {
            // Id, name and check come before either staging call, so a file that fails one of them
            // stages nothing. They also have to precede the move, after which the document no
            // longer holds its values until the next file is read into it.
            std::string id = readId(animation, "id");
            const std::string name = readText(animation, "name");
            // Checked here, once, so that building it while the game runs never meets a bad value.
            checkAnimationDefinition(animation);
            stageEntry(stagedAnimationFiles, id, path);
            stageEntry(stagedAnimations, id, std::move(animation));
            log->debug("Loaded resource {} under id {}.", name, id);
        } catch (const DataReadError& error) {
            logUnableToLoad("animation", path, error.what());
        }
    }
}
