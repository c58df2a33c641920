// The region map's work per turn and per region entry, each beside a baseline timed in the same run:
// - the light and visibility reset over 10 full levels ("ms", wanted at most 8) against one plain walk
//   that only hides every layer ("ratio" = reset time over walk time);
// - the covered tiles of 3 levels under open sky ("ms", wanted at most 2) against the literal 99 passes
//   per level ("speedup" = literal time over ours; "same_bits" 1);
// - a path two levels down a 192 × 192 region with four connectors per level ("ms", wanted at most 15)
//   against a search of the same length on one level ("ratio");
// - an unreachable goal ("us", wanted under 10) against the search it would have cost ("speedup");
// - the walk to the nearest edge of a region whose border is walled off one tile in ("ms", wanted at
//   most 50) against one search from the middle to the edge ("ratio").

#include <cstdlib>
#include <ctime>
#include <random>

#include <benchmark/benchmark.h>

#include "../tests/core/maps/LiteralCoveredTiles.h"
#include "components/Actor.h"
#include "components/MapConnector.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageLog.h"

namespace regionbench {

constexpr int kSide = LocalMap::kLevelSide;

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

TileLayer namedLayer(const char* name, bool blocks = false)
{
    TileLayer layer;
    layer.name = name;
    layer.blocksMovement = blocks;
    return layer;
}

// Ground on every tile, a cover on every third, walls where `wall` says; a roofed block in the middle.
template <typename WallRule> LocalMap benchLevel(Kelvane::Manager& manager, WallRule wall)
{
    LocalMap level;
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            TileLayer ground = namedLayer("ground");
            ground.visible = true;
            level.pushLayer(ground, {x, y, 0});
            if ((x + y) % 3 == 0)
                level.pushLayer(namedLayer("leaves"), {x, y, 0});
            if (wall(x, y))
                level.pushLayer(namedLayer("wall", true), {x, y, 0});
            if (x > 60 && x < 130 && y > 60 && y < 130)
                level.covered[static_cast<std::size_t>(x + y * kSide)] = true;
        }
    level.changed = true;
    level.computeAreas(manager);
    return level;
}

bool noWalls(int, int)
{
    return false;
}

struct BenchRegion
{
    BenchRegion() { manager.registerComponents(); }

    Manager manager;
    RegionMap map;
};

void BM_LightResetOfTenLevels(benchmark::State& state)
{
    BenchRegion region;
    for (int z = 0; z < 10; ++z)
        region.map.setLevelMap(benchLevel(region.manager, noWalls), {0, 0, -z});
    WorldClock::instance().phase = 5;
    double resetMs = 0.0;
    double walkMs = 0.0;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        region.map.resetLightAndVisibility();
        resetMs += cpuMilliseconds() - start;
        start = cpuMilliseconds();
        for (int z = 0; z < 10; ++z)
            for (std::vector<LayerStack>& column : region.map.levelAt(-z)->tiles)
                for (LayerStack& stack : column)
                    for (TileLayer& layer : stack)
                        layer.visible = false;
        walkMs += cpuMilliseconds() - start;
        benchmark::ClobberMemory();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = resetMs / runs;
    state.counters["walk_ms"] = walkMs / runs;
    state.counters["ratio"] = resetMs / walkMs;
}

void BM_CoveredTilesUnderOpenSky(benchmark::State& state)
{
    BenchRegion ours;
    BenchRegion literal;
    std::mt19937 random(113);
    for (int z = 0; z < 3; ++z) {
        // Open sky: a few scattered layers on the upper levels, never a full roof.
        LocalMap level;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                if (z == 0 || random() % 20 == 0)
                    level.pushLayer(namedLayer("ground"), {x, y, 0});
        ours.map.setLevelMap(level, {0, 0, z});
        literal.map.setLevelMap(level, {0, 0, z});
    }
    double oursMs = 0.0;
    double literalMs = 0.0;
    bool same = true;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        ours.map.computeCoveredTiles();
        oursMs += cpuMilliseconds() - start;
        start = cpuMilliseconds();
        literal::computeCoveredTiles(literal.map);
        literalMs += cpuMilliseconds() - start;
        for (int z = 0; z < 3; ++z)
            same = same && ours.map.levelAt(z)->covered == literal.map.levelAt(z)->covered;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = oursMs / runs;
    state.counters["literal_ms"] = literalMs / runs;
    state.counters["speedup"] = literalMs / oursMs;
    state.counters["same_bits"] = same ? 1.0 : 0.0;
}

// Three levels with broken wall lines, four connectors down from each of the upper two.
struct ConnectedRegion : BenchRegion
{
    ConnectedRegion()
    {
        const std::array<glm::ivec2, 4> spots{{{40, 150}, {150, 40}, {101, 97}, {170, 171}}};
        // Wall lines with gaps, kept clear of the connectors and their landings.
        for (int z = 0; z < 3; ++z)
            map.setLevelMap(benchLevel(manager,
                                       [z, &spots](int x, int y) {
                                           for (const glm::ivec2& spot : spots)
                                               if (std::abs(x - spot.x) <= 2)
                                                   return false;
                                           return (x + 7 * z) % 24 == 0 && y % 40 > 4;
                                       }),
                            {0, 0, -z});
        for (int z = 0; z < 2; ++z)
            for (std::size_t i = 0; i < spots.size(); ++i) {
                const glm::ivec2 at = spots[i];
                const glm::ivec2 to = spots[(i + 1) % spots.size()];
                const int entity = manager.createEntity();
                MapConnector connector;
                connector.target = {to.x + 1, to.y, -z - 1};
                manager.addComponent(entity, connector);
                manager.addComponent(entity, Position2D({at.x, at.y, -z}, 0));
            }
    }
};

void BM_PathTwoLevelsDown(benchmark::State& state)
{
    ConnectedRegion region;
    const Kelvane::GridPosition from{5, 5, 0};
    const Kelvane::GridPosition to{185, 186, -2};
    Kelvane::PathGraph graph;
    graph.heuristic = octileDistance;
    double pathMs = 0.0;
    double oneLevelMs = 0.0;
    std::size_t length = 0;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        const std::vector<Kelvane::GridPosition> path =
            region.map.findPath(region.manager, from, to, 10000, false, true, octileDistance, false);
        pathMs += cpuMilliseconds() - start;
        length = path.size();
        std::vector<Kelvane::GridPosition> plain;
        start = cpuMilliseconds();
        Kelvane::findPath(graph, plain, &region.manager, region.map, from, {185, 186, 0}, 10000, false);
        oneLevelMs += cpuMilliseconds() - start;
        benchmark::DoNotOptimize(plain.data());
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = pathMs / runs;
    state.counters["one_level_ms"] = oneLevelMs / runs;
    state.counters["ratio"] = pathMs / oneLevelMs;
    state.counters["length"] = static_cast<double>(length);
}

void BM_UnreachableGoal(benchmark::State& state)
{
    BenchRegion region;
    // A closed wall ring around the goal.
    region.map.setLevelMap(benchLevel(region.manager,
                                      [](int x, int y) {
                                          return ((x == 150 || x == 170) && y >= 150 && y <= 170) ||
                                                 ((y == 150 || y == 170) && x >= 150 && x <= 170);
                                      }),
                           {0, 0, 0});
    const Kelvane::GridPosition from{5, 5, 0};
    const Kelvane::GridPosition to{160, 160, 0};
    double answerUs = 0.0;
    double searchUs = 0.0;
    bool empty = true;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        empty =
            empty &&
            region.map.findPath(region.manager, from, to, 10000, false, true, octileDistance, false).empty();
        answerUs += (cpuMilliseconds() - start) * 1000.0;
        start = cpuMilliseconds();
        empty =
            empty &&
            region.map.findPath(region.manager, from, to, 10000, false, true, octileDistance, true).empty();
        searchUs += (cpuMilliseconds() - start) * 1000.0;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["us"] = answerUs / runs;
    state.counters["search_us"] = searchUs / runs;
    state.counters["speedup"] = searchUs / answerUs;
    state.counters["empty"] = empty ? 1.0 : 0.0;
}

void BM_EdgeWalkWalledIn(benchmark::State& state)
{
    Manager manager;
    manager.registerComponents();
    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    // The edge tiles can be entered, but a wall one tile in keeps the player from every one of them.
    map.setLevelMap(benchLevel(manager, [](int x, int y) {
        return x == 1 || y == 1 || x == kSide - 2 || y == kSide - 2;
    }),
                    {0, 0, 0});
    const int player = manager.createEntity();
    manager.addComponent(player, Position2D({96, 96, 0}, 0));
    manager.addComponent(player, Player{});
    manager.addComponent(player, Actor{});
    playerEntityId = player;
    double walkMs = 0.0;
    double searchMs = 0.0;
    bool noWay = true;
    for (auto _ : state) {
        double start = cpuMilliseconds();
        moveToNearestMapEdge(manager);
        walkMs += cpuMilliseconds() - start;
        noWay = noWay && manager.getComponent<Actor>(player).actionQueue.empty();
        start = cpuMilliseconds();
        benchmark::DoNotOptimize(map.findPath(manager, {96, 96, 0}, {96, 0, 0}, 10000, false, true,
                                              octileDistance, true));
        searchMs += cpuMilliseconds() - start;
        MessageLog::instance().lines.clear();
    }
    playerEntityId = 0;
    map.clearLevelMaps();
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = walkMs / runs;
    state.counters["search_ms"] = searchMs / runs;
    state.counters["ratio"] = walkMs / searchMs;
    state.counters["no_way"] = noWay ? 1.0 : 0.0;
}

} // namespace regionbench

BENCHMARK(regionbench::BM_LightResetOfTenLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(regionbench::BM_CoveredTilesUnderOpenSky)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(regionbench::BM_PathTwoLevelsDown)->Unit(benchmark::kMillisecond);
BENCHMARK(regionbench::BM_UnreachableGoal)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(regionbench::BM_EdgeWalkWalledIn)->Unit(benchmark::kMillisecond)->Iterations(10);
