#include "core/LoadingSteps.h"

#include <string>

#include "Kelvane/log/Logger.h"
#include "core/StartUpServices.h"
#include "data/mods/ModLoader.h"

namespace {

using Loader = void (*)(ModLoader& loader, const std::string& mod, const std::string& folder);

// Steps 2 to 26 in order. Loaders that take an overwrite flag all get it: the core mod is the base.
constexpr Loader loaderSteps[] = {
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadAnimations(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadAssets(m, f); },
    [](ModLoader& l, const std::string&, const std::string& f) { l.loadAbilities(f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadDialogues(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadEntities(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadMessages(m, f, true); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadWeather(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadCharacter(m, f, true); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadEvents(m, f, true); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadBuildings(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadBuildingMaps(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadBuildingNames(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadRegionNames(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadProceduralMaps(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadNaturalResources(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadWorldTiles(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadLocations(m, f, true); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadCompanies(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadSkills(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadMilestones(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadAbilityAmplifiers(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadPassives(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadPortraits(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadConversations(m, f); },
    [](ModLoader& l, const std::string& m, const std::string& f) { l.loadWorldGeneration(m, f); },
};

constexpr int firstLoaderStep = 2;
constexpr int loaderStepCount = static_cast<int>(std::size(loaderSteps));
static_assert(firstLoaderStep + loaderStepCount == LoadingSteps::finishServices);

} // namespace

void runLoadingStep(int step)
{
    ModLoader& loader = ModLoader::instance();
    const std::string mod = LoadingSteps::coreMod;
    const std::string folder = LoadingSteps::coreModFolder;
    if (step == 0) {
        loader.clearAll({mod});
    } else if (step == 1) {
        loader.applyModOptions(loader.readModJson(mod));
        Kelvane::getLogger("")->info("Loading mod {} on startup", mod);
    } else if (step >= firstLoaderStep && step < LoadingSteps::finishServices) {
        loaderSteps[step - firstLoaderStep](loader, mod, folder);
    } else if (step == LoadingSteps::finishServices) {
        finishStartUpServices();
    }
}
