// "buildings.sav" of 20,000 buildings and 5,000 orders, written and read, against a quarter-size one
// measured in the same run: at most 4.5 times its cost, within 50 ms to write and 150 ms to read.
//
// A road between two settlements of a 129-wide world of 60 settlements: within 50 ms, with the plain
// searches one route took, against one plain grid search between the same settlements.

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Kelvane/map/PathFinding.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/RoadRegistry.h"

namespace buildingbench {

// Buildings of the full size; the quarter size is the baseline.
constexpr int fullBuildings = 20000;
constexpr int fullOrders = 5000;

void fillBuildings(BuildingRegistry& registry, int buildings, int orders)
{
    std::mt19937_64 engine(31);
    for (int i = 1; i <= buildings; ++i) {
        const auto id = static_cast<unsigned>(i);
        BuildingDefinition& record = registry.buildings[id];
        record.id = "farm_" + std::to_string(i % 40);
        record.givenName = "Oak|ford's *farm* " + std::to_string(i);
        for (int w = 0; w < 3; ++w)
            record.workerIds.insert(static_cast<unsigned>(engine() % 100000));
        BuildingInstance& placed = registry.instances[id];
        placed.id = id;
        placed.definitionId = record.id;
        placed.mapName = record.id + "_a";
        placed.region = static_cast<int>(engine() % 16641);
        placed.position = {static_cast<int>(engine() % 200), static_cast<int>(engine() % 200), 0};
        placed.footprint = BuildingMapRect(placed.position.x, placed.position.y, 12, 9);
        placed.materials = {{2, "oak"}, {5, "granite"}};
    }
    for (int i = 1; i <= orders; ++i) {
        CraftingOrder order;
        order.id = i;
        order.kind = 1;
        order.item = "bread^fine";
        order.quantity = 3;
        order.ingredients = {{"flour", 2}, {"salt", 1}};
        order.customer = static_cast<unsigned>(engine() % 100000);
        order.crafter = static_cast<unsigned>(engine() % 100000);
        registry.orders[static_cast<unsigned>(i % buildings + 1)].push_back(order);
    }
    registry.lastBuildingId = buildings;
    registry.lastOrderId = orders;
}

// Milliseconds per pass of the quarter size, by direction, for the full size's ratio.
std::map<int, double>& buildingBaselines()
{
    static std::map<int, double> baselines;
    return baselines;
}

// Arg 0: 1 writes, 2 reads. Arg 1: the divisor of the full size (4: the quarter-size baseline).
void BM_BuildingsSave(benchmark::State& state)
{
    const int direction = static_cast<int>(state.range(0));
    const int divisor = static_cast<int>(state.range(1));
    BuildingRegistry registry;
    WorldWriteLock guard(registry.lock);
    fillBuildings(registry, fullBuildings / divisor, fullOrders / divisor);
    const std::string text = registry.serialize();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (direction == 1)
            benchmark::DoNotOptimize(registry.serialize());
        else
            registry.deserialize(text);
    }
    const double perPass =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["ms_per_pass"] = perPass;
    state.counters["limit_ms"] = direction == 1 ? 50.0 : 150.0;
    if (divisor == 4)
        buildingBaselines()[direction] = perPass;
    else if (const auto baseline = buildingBaselines().find(direction); baseline != buildingBaselines().end())
        state.counters["ratio_to_quarter"] = perPass / baseline->second;
}
BENCHMARK(BM_BuildingsSave)
    ->Args({1, 4})
    ->Args({1, 1})
    ->Args({2, 4})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// A 129-wide land world with 60 settlements, and the pairs of them the routes join.
struct RouteWorld
{
    static constexpr int side = 129;
    std::vector<WorldRegion> regions = std::vector<WorldRegion>(static_cast<std::size_t>(side * side));
    std::vector<int> settlements;

    RouteWorld()
    {
        for (WorldRegion& region : regions)
            region.biome = 5;
        std::mt19937_64 engine(60);
        while (settlements.size() < 60) {
            const int region = static_cast<int>(engine() % regions.size());
            if (regions[static_cast<std::size_t>(region)].settlementId != 0)
                continue;
            regions[static_cast<std::size_t>(region)].settlementId = static_cast<int>(settlements.size()) + 1;
            settlements.push_back(region);
        }
    }

    std::pair<int, int> pair(std::size_t n) const
    {
        return {settlements[n % settlements.size()], settlements[(n + 7) % settlements.size()]};
    }
};

// Milliseconds of one plain grid search between the same pairs: the baseline of a whole route.
double& plainSearchBaseline()
{
    static double baseline = 0.0;
    return baseline;
}

void BM_PlainRoadSearch(benchmark::State& state)
{
    const RouteWorld world;
    const std::vector<WorldRegion>& regions = world.regions;
    const Kelvane::CellBiome biomeOf = [&regions](int cell) {
        return cell >= 0 && static_cast<std::size_t>(cell) < regions.size() ? regions[static_cast<std::size_t>(cell)].biome
                                                                             : 0;
    };
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto [from, to] = world.pair(n++);
        std::vector<int> path;
        Kelvane::findGridPath(Kelvane::GridPathGraph{}, path, RouteWorld::side, biomeOf, from, to, true, false, 10000,
                              Kelvane::kLandCellsOnly);
        benchmark::DoNotOptimize(path);
    }
    plainSearchBaseline() = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(state.iterations());
    state.counters["ms_per_search"] = plainSearchBaseline();
}
BENCHMARK(BM_PlainRoadSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

// A fresh registry per route, so every route is searched, not found stored.
void BM_FindRoute(benchmark::State& state)
{
    RouteWorld regions;
    RoadWorld world;
    world.regions = &regions.regions;
    world.width = RouteWorld::side;
    world.wrapHorizontally = true;
    world.settlementLevel = [](int) { return 1; };
    double searches = 0;
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RoadRegistry registry;
        WorldWriteLock guard(registry.lock);
        const auto [from, to] = regions.pair(n++);
        benchmark::DoNotOptimize(registry.findRoute(world, from, to));
        searches += registry.lastSearchCount;
    }
    const double perRoute =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    state.counters["searches_per_route"] = searches / static_cast<double>(state.iterations());
    state.counters["ms_per_route"] = perRoute;
    state.counters["limit_ms"] = 50.0;
    if (plainSearchBaseline() > 0.0)
        state.counters["ratio_to_plain_search"] = perRoute / plainSearchBaseline();
}
BENCHMARK(BM_FindRoute)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace buildingbench
