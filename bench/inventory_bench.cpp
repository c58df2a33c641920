// Taking items off the map into backpacks, the work of every pick-up and every unequip: 1,000 items
// lying on level 0 go into the backpacks of 24 carriers, once with 1 loaded level and once with 20,
// timed in the same run. "ratio" is the 20-level time over the 1-level time, wanted at most 1.5: the
// item's layer is looked for on its own tile, so the other levels must cost next to nothing.

#include <ctime>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Position2D.h"
#include "components/Weight.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "systems/items/ItemHelper.h"

namespace inventorybench {

constexpr int kItems = 1000;
constexpr int kCarriers = 24;

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The time of taking every item off a map of `levels` levels into the carriers' backpacks.
double takeItemsUp(int levels, std::mt19937& random)
{
    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    for (int z = 0; z < levels; ++z)
        map.setLevelMap(LocalMap(), {0, 0, z});
    Manager manager;
    manager.registerComponents();
    std::vector<int> carriers;
    for (int i = 0; i < kCarriers; ++i) {
        carriers.push_back(manager.createEntity());
        manager.addComponent(carriers.back(), Equipment());
    }
    std::vector<int> items;
    for (int i = 0; i < kItems; ++i) {
        const int item = manager.createEntity();
        const Kelvane::GridPosition tile{static_cast<int>(random() % LocalMap::kLevelSide),
                                         static_cast<int>(random() % LocalMap::kLevelSide), 0};
        manager.addComponent(item, Item(1, 0));
        manager.addComponent(item, Weight());
        manager.addComponent(item, Name("bench_helmet", "Helmet", "", "", ""));
        manager.addComponent(item, Position2D(tile, 0));
        TileLayer layer;
        layer.entityId = item;
        layer.name = "bench_helmet";
        map.pushLayer(layer, tile);
        items.push_back(item);
    }
    const double start = cpuMilliseconds();
    for (int i = 0; i < kItems; ++i) {
        Equipment& equipment = manager.getComponent<Equipment>(carriers[static_cast<std::size_t>(i / 42)]);
        ItemHelper::putInContainer(manager, items[static_cast<std::size_t>(i)], equipment, true, true);
    }
    const double elapsed = cpuMilliseconds() - start;
    benchmark::DoNotOptimize(manager.getComponent<Equipment>(carriers.back()).backpack.data());
    map.clearLevelMaps();
    return elapsed;
}

void BM_TakeItemsOffTheMap(benchmark::State& state)
{
    std::mt19937 random(4021);
    double oneLevelMs = 0.0;
    double twentyLevelsMs = 0.0;
    for (auto _ : state) {
        oneLevelMs += takeItemsUp(1, random);
        twentyLevelsMs += takeItemsUp(20, random);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["one_level_ms"] = oneLevelMs / runs;
    state.counters["twenty_levels_ms"] = twentyLevelsMs / runs;
    state.counters["ratio"] = twentyLevelsMs / oneLevelMs;
}

BENCHMARK(BM_TakeItemsOffTheMap)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace inventorybench
