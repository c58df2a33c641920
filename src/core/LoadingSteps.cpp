#include "core/LoadingSteps.h"

#include <iterator>
#include <string>

#include "Kelvane/log/Logger.h"
#include "core/StartUpServices.h"
#include "data/mods/ModLoader.h"

namespace {

// The mod loader's file steps that start-up runs, in order: building groups (14), ability stackers (24)
// and race names wait for the full mod load.
constexpr int fileSteps[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 15,
                             16, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28};

constexpr int firstLoaderStep = 2;
constexpr int loaderStepCount = static_cast<int>(std::size(fileSteps));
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
        // The core mod is the base, so the loaders that take the overwrite flag all get it.
        loader.runFileStep(fileSteps[step - firstLoaderStep], mod, folder, true);
    } else if (step == LoadingSteps::finishServices) {
        loader.announceLoadFinished();
        finishStartUpServices();
    }
}
