// Path finding and the level map's per-frame work at full size. The path rows time the heap search
// corner to corner across a 192 × 192 level with 30 % walls, limit 100000, beside the plain sorted-list
// search it replaced, measured in the same run; "speedup" is the plain time over the heap time (wanted:
// at least 10) and "heap_ms" should stay under 5. The level rows want one 50 ms animation step and one
// area computation over three layers per tile under 2 ms each ("ms").

#include <cstdint>
#include <ctime>
#include <random>

#include <benchmark/benchmark.h>

#include "../tests/Kelvane/map/LiteralPathSearch.h"
#include "Kelvane/map/PathFinding.h"
#include "components/Actor.h"
#include "components/Glyph.h"
#include "core/maps/LocalMap.h"
#include "data/manager/Manager.h"

namespace {

constexpr int kSide = 192;
constexpr int kLimit = 100000;

class WalledLevel : public Kelvane::BaseMap
{
  public:
    WalledLevel() : BaseMap(kSide, kSide), walls_(static_cast<std::size_t>(kSide * kSide), 0)
    {
        std::mt19937_64 random(192);
        for (std::uint8_t& wall : walls_)
            wall = random() % 100 < 30 ? 1 : 0;
        walls_.front() = 0;
        walls_.back() = 0;
    }

    bool isPassable(Kelvane::Manager*, const Kelvane::GridPosition& p, bool, bool) const override
    {
        return walls_[static_cast<std::size_t>(p.x + p.y * kSide)] == 0;
    }

  private:
    std::vector<std::uint8_t> walls_;
};

const WalledLevel& level()
{
    static const WalledLevel walled;
    return walled;
}

// Argument 0: the region map's octile estimate; 1: the map generators' Manhattan estimate.
Kelvane::PathGraph benchGraph(std::int64_t estimate)
{
    Kelvane::PathGraph graph;
    graph.heuristic = estimate == 0 ? octileDistance : manhattanDistance;
    return graph;
}

const Kelvane::GridPosition kFrom{0, 0, 0};
const Kelvane::GridPosition kTo{kSide - 1, kSide - 1, 0};

// Processor time of this thread, so that other work on a shared machine does not count.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_HeapPathAcrossLevel(benchmark::State& state)
{
    const Kelvane::PathGraph graph = benchGraph(state.range(0));
    std::vector<Kelvane::GridPosition> path;
    for (auto _ : state) {
        Kelvane::findPath(graph, path, nullptr, level(), kFrom, kTo, kLimit, true);
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["length"] = static_cast<double>(path.size());
}

// Baseline and ratio row: both searches timed in the same run.
void BM_HeapAgainstPlainSearch(benchmark::State& state)
{
    const Kelvane::PathGraph graph = benchGraph(state.range(0));
    double heapMs = 0.0;
    double plainMs = 0.0;
    bool same = true;
    for (auto _ : state) {
        std::vector<Kelvane::GridPosition> path;
        double start = threadMilliseconds();
        Kelvane::findPath(graph, path, nullptr, level(), kFrom, kTo, kLimit, true);
        heapMs += threadMilliseconds() - start;
        start = threadMilliseconds();
        const std::vector<Kelvane::GridPosition> plain =
            Kelvane::literal::findPath(graph, level(), kFrom, kTo, kLimit, true);
        plainMs += threadMilliseconds() - start;
        same = same && plain == path;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["heap_ms"] = heapMs / runs;
    state.counters["plain_ms"] = plainMs / runs;
    state.counters["speedup"] = plainMs / heapMs;
    state.counters["same_path"] = same ? 1.0 : 0.0;
}

// The same race with the goal walled in: both searches run until the limit or until nothing is left,
// where the plain search pays most for its sorted list.
void BM_HeapAgainstPlainSearchWalledGoal(benchmark::State& state)
{
    const Kelvane::PathGraph graph = benchGraph(0);
    const Kelvane::GridPosition walledGoal{-5, -5, 0};
    double heapMs = 0.0;
    double plainMs = 0.0;
    bool same = true;
    for (auto _ : state) {
        std::vector<Kelvane::GridPosition> path;
        double start = threadMilliseconds();
        Kelvane::findPath(graph, path, nullptr, level(), kTo, walledGoal, kLimit, true);
        heapMs += threadMilliseconds() - start;
        start = threadMilliseconds();
        const std::vector<Kelvane::GridPosition> plain =
            Kelvane::literal::findPath(graph, level(), kTo, walledGoal, kLimit, true);
        plainMs += threadMilliseconds() - start;
        same = same && plain == path;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["heap_ms"] = heapMs / runs;
    state.counters["plain_ms"] = plainMs / runs;
    state.counters["speedup"] = plainMs / heapMs;
    state.counters["same_path"] = same ? 1.0 : 0.0;
}

// Ground, an animated creature and a visible cover on every tile.
class FullLevel
{
  public:
    FullLevel()
    {
        manager.registerComponents();
        Glyph glyph({GlyphFrame{1, {}, 120}, GlyphFrame{2, {}, 120}}, false);
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) {
                TileLayer ground;
                ground.name = "grass";
                ground.remembered = true;
                map.pushLayer(ground, {x, y, 0});
                TileLayer creature;
                creature.entityId = manager.createEntity();
                creature.animated = true;
                creature.visible = (x + y) % 2 == 0;
                creature.blocksMovement = (x * 7 + y * 3) % 10 < 3;
                manager.addComponent(creature.entityId, glyph);
                manager.addComponent(creature.entityId, Actor{});
                map.pushLayer(creature, {x, y, 0});
                TileLayer cover;
                cover.name = "leaves";
                cover.visible = true;
                map.pushLayer(cover, {x, y, 0});
            }
    }

    Manager manager;
    LocalMap map;
};

void BM_AnimationStepOfFullLevel(benchmark::State& state)
{
    FullLevel full;
    double total = 0.0;
    for (auto _ : state) {
        const double start = threadMilliseconds();
        full.map.updateAnimations(full.manager, 50.0f);
        total += threadMilliseconds() - start;
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

void BM_AreasOfFullLevel(benchmark::State& state)
{
    FullLevel full;
    double total = 0.0;
    for (auto _ : state) {
        full.map.changed = true;
        const double start = threadMilliseconds();
        full.map.computeAreas(full.manager);
        total += threadMilliseconds() - start;
    }
    state.counters["ms"] = total / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_HeapPathAcrossLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapAgainstPlainSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HeapAgainstPlainSearchWalledGoal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AnimationStepOfFullLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreasOfFullLevel)->Unit(benchmark::kMillisecond);
