// Spawning 100,000 entities from the core mod's definitions: armed people whose equipment spawns
// nested items, loose items, trees and ground, in a fixed mix.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "CoreDefinitions.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kSpawns = 100'000;

// Per ten spawns: two people, four items, two plants and furniture, two ground tiles.
const std::vector<std::string> kMix{
    "core_2_Tarn_Militia", "core_2_Flanged_Mace", "core_2_Oak_Tree", "430", "core_2_Leather_Boots",
    "core_2_Tarn_Militia", "core_2_Arrows",       "core_2_Anvil",    "430", "core_2_Acorns",
};

void BM_SpawnMix(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions(kMix);
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    EntityDatabase& database = EntityDatabase::instance();
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<Manager>();
        manager->registerComponents();
        state.ResumeTiming();
        for (int i = 0; i < kSpawns; ++i)
            benchmark::DoNotOptimize(database.createEntity(kMix[static_cast<std::size_t>(i) % kMix.size()],
                                                           {i % 200, i / 200, 0}, *manager, 0, -1, 0, {}));
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSpawns);
}
BENCHMARK(BM_SpawnMix)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
