#include "Kelvane/util/ModuleRandom.h"

#include <algorithm>

namespace Kelvane {

namespace {

struct ModuleEngineList
{
    std::mutex mutex;
    std::vector<ModuleRandom*> engines;
};

// Built by the first engine, so it outlives every engine made at start-up.
ModuleEngineList& moduleEngineList()
{
    static ModuleEngineList list;
    return list;
}

} // namespace

ModuleRandom::ModuleRandom()
{
    ModuleEngineList& list = moduleEngineList();
    std::lock_guard guard(list.mutex);
    list.engines.push_back(this);
}

ModuleRandom::~ModuleRandom()
{
    ModuleEngineList& list = moduleEngineList();
    std::lock_guard guard(list.mutex);
    std::erase(list.engines, this);
}

void ModuleRandom::reseed()
{
    std::lock_guard guard(mutex);
    engine.seed(1);
}

void reseedModuleEngines()
{
    ModuleEngineList& list = moduleEngineList();
    std::lock_guard guard(list.mutex);
    for (ModuleRandom* engine : list.engines)
        engine->reseed();
}

} // namespace Kelvane
