#include "Kelvane/util/Random.h"

#include <tuple>

namespace Kelvane {

GlobalRandomEngine globalRandomEngine;

namespace {

// The engine the thread's innermost ScopedRandomEngine lends; null outside every scope.
thread_local std::mt19937_64* scopedEngine = nullptr;
// Nobody else draws from a scoped engine, so its holds lock nothing that matters.
thread_local std::mutex scopedHoldMutex;

} // namespace

GlobalRandomEngine::result_type GlobalRandomEngine::operator()()
{
    if (scopedEngine != nullptr)
        return (*scopedEngine)();
    std::lock_guard lock(mutex_);
    return engine_();
}

GlobalRandomEngine::Hold GlobalRandomEngine::hold()
{
    if (scopedEngine != nullptr)
        return Hold(scopedHoldMutex, *scopedEngine);
    return Hold(mutex_, engine_);
}

std::mt19937_64* scopedRandomEngine()
{
    return scopedEngine;
}

ScopedRandomEngine::ScopedRandomEngine(std::mt19937_64& engine) : previous_(scopedEngine)
{
    scopedEngine = &engine;
}

ScopedRandomEngine::~ScopedRandomEngine()
{
    scopedEngine = previous_;
}

void GlobalRandomEngine::seed(result_type value)
{
    std::lock_guard lock(mutex_);
    engine_.seed(value);
}

void seedRandom(std::uint64_t seed)
{
    globalRandomEngine.seed(seed);
}

std::int32_t randomInt(std::int32_t min, std::int32_t max)
{
    return randomInt(globalRandomEngine, min, max);
}

std::uint64_t randomUpTo(std::uint64_t n)
{
    return randomUpTo(globalRandomEngine, n);
}

double randomDouble()
{
    return randomDouble(globalRandomEngine);
}

bool randomBool()
{
    return randomBool(globalRandomEngine);
}

bool positionLess(const GridPosition& a, const GridPosition& b)
{
    return std::tie(a.z, a.y, a.x) < std::tie(b.z, b.y, b.x);
}

} // namespace Kelvane
