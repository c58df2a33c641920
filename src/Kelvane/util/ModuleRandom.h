#pragma once
// A source file's own engine for its shuffles, seeded with 1 at start-up like every other. A new world
// puts every one of them back to that start, so that the world follows from its seed text alone, the
// second world of a run as much as the first.

#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

#include "Kelvane/util/Random.h"

namespace Kelvane {

class ModuleRandom
{
  public:
    ModuleRandom();
    ~ModuleRandom();
    ModuleRandom(const ModuleRandom&) = delete;
    ModuleRandom& operator=(const ModuleRandom&) = delete;

    // Inside a ScopedRandomEngine of the calling thread the draws come from the lent engine, and this
    // one is left as it was.
    template <class T> void shuffle(std::vector<T>& list)
    {
        if (std::mt19937_64* scoped = scopedRandomEngine()) {
            shuffleList(*scoped, list);
            return;
        }
        std::lock_guard guard(mutex);
        shuffleList(engine, list);
    }
    // Uniform in [0, n], for loops of a caller's own.
    std::uint64_t upTo(std::uint64_t n)
    {
        if (std::mt19937_64* scoped = scopedRandomEngine())
            return randomUpTo(*scoped, n);
        std::lock_guard guard(mutex);
        return randomUpTo(engine, n);
    }
    // In [0, 1], as randomDouble.
    double unit()
    {
        if (std::mt19937_64* scoped = scopedRandomEngine())
            return randomDouble(*scoped);
        std::lock_guard guard(mutex);
        return randomDouble(engine);
    }
    void reseed();

  private:
    std::mutex mutex;
    std::mt19937_64 engine{1};
};

// Every module engine back to seed 1.
void reseedModuleEngines();

} // namespace Kelvane
