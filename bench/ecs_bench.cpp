// Entity-component core over 1,000,000 entities: creation, adds, view walks, removal, destruction.
// The registry holds 74 storages, as the game's does: a destroy visits only the few its entity holds.
// Adds go through the registry and straight to the storages side by side: what the registry adds to
// an add shows as the "manager/direct" ratio.

#include <algorithm>
#include <ctime>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "Kelvane/ecs/Manager.h"

namespace {

struct BenchPosition
{
    float x = 0;
    float y = 0;
};

struct BenchVelocity
{
    float dx = 1;
    float dy = 1;
};

struct BenchHealth
{
    int current = 10;
    int maximum = 10;
};

template <int N> struct Filler
{
    int value = N;
};

} // namespace

namespace Kelvane {
template <> struct ComponentTypeId<BenchPosition> : std::integral_constant<int, 1>
{
};
template <> struct ComponentTypeId<BenchVelocity> : std::integral_constant<int, 2>
{
};
template <> struct ComponentTypeId<BenchHealth> : std::integral_constant<int, 3>
{
};
template <int N> struct ComponentTypeId<Filler<N>> : std::integral_constant<int, N>
{
};
} // namespace Kelvane

namespace {

constexpr int kEntities = 1'000'000;
constexpr int kFirstId = 2;
constexpr int kVelocity = 2;

template <int... N> void registerFillers(Kelvane::Manager& manager, std::integer_sequence<int, N...>)
{
    (manager.registerComponentType<Filler<N + 4>>(), ...);
}

std::unique_ptr<Kelvane::Manager> makeManager()
{
    auto manager = std::make_unique<Kelvane::Manager>();
    manager->registerComponentType<BenchPosition>();
    manager->registerComponentType<BenchVelocity>();
    manager->registerComponentType<BenchHealth>();
    registerFillers(*manager, std::make_integer_sequence<int, 71>());
    return manager;
}

// Every entity gets the first `types` of BenchPosition, BenchVelocity, BenchHealth; with `half`,
// BenchVelocity and BenchHealth go to every other entity only.
std::unique_ptr<Kelvane::Manager> populated(int types, bool half = false)
{
    auto manager = makeManager();
    for (int i = 0; i < kEntities; ++i) {
        const int entity = manager->createEntity();
        const bool partial = !half || i % 2 == 0;
        if (types >= 1)
            manager->addComponent(entity, BenchPosition{});
        if (types >= 2 && partial)
            manager->addComponent(entity, BenchVelocity{});
        if (types >= 3 && partial)
            manager->addComponent(entity, BenchHealth{});
    }
    return manager;
}

void finish(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_CreateEntities(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = makeManager();
        state.ResumeTiming();
        for (int i = 0; i < kEntities; ++i)
            benchmark::DoNotOptimize(manager->createEntity());
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    finish(state);
}

void BM_AddComponents(benchmark::State& state)
{
    const auto types = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = populated(0);
        state.ResumeTiming();
        for (int entity = kFirstId; entity < kFirstId + kEntities; ++entity) {
            manager->addComponent(entity, BenchPosition{});
            if (types >= 2)
                manager->addComponent(entity, BenchVelocity{});
            if (types >= 3)
                manager->addComponent(entity, BenchHealth{});
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    finish(state);
}

// The same adds as BM_AddComponents, straight into the storages: no entry looked up to refuse an add
// (the storages still mark the entries).
void BM_AddComponentsDirect(benchmark::State& state)
{
    const auto types = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = populated(0);
        auto& positions = manager->getStorage<BenchPosition>();
        auto& velocities = manager->getStorage<BenchVelocity>();
        auto& healths = manager->getStorage<BenchHealth>();
        state.ResumeTiming();
        for (int entity = kFirstId; entity < kFirstId + kEntities; ++entity) {
            positions.add(entity, BenchPosition{});
            if (types >= 2)
                velocities.add(entity, BenchVelocity{});
            if (types >= 3)
                healths.add(entity, BenchHealth{});
        }
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    finish(state);
}

// Processor time, not wall time: the ratio should not move when another program takes the core.
template <bool ThroughManager> double secondsToAdd(int types)
{
    auto manager = populated(0);
    auto& positions = manager->getStorage<BenchPosition>();
    auto& velocities = manager->getStorage<BenchVelocity>();
    auto& healths = manager->getStorage<BenchHealth>();
    const std::clock_t start = std::clock();
    for (int entity = kFirstId; entity < kFirstId + kEntities; ++entity) {
        if constexpr (ThroughManager) {
            manager->addComponent(entity, BenchPosition{});
            if (types >= 2)
                manager->addComponent(entity, BenchVelocity{});
            if (types >= 3)
                manager->addComponent(entity, BenchHealth{});
        } else {
            positions.add(entity, BenchPosition{});
            if (types >= 2)
                velocities.add(entity, BenchVelocity{});
            if (types >= 3)
                healths.add(entity, BenchHealth{});
        }
    }
    benchmark::ClobberMemory();
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Both ways in every iteration, back to back, taking turns at going first, so that both meet the
// machine in the same state; "manager/direct" is the median of the iterations' ratios, which a spell of
// another program on the core or of the kernel slow to hand out pages moves in one iteration only.
// The row's time is the registry's.
void BM_AddThroughManagerAgainstDirect(benchmark::State& state)
{
    const auto types = static_cast<int>(state.range(0));
    std::vector<double> ratios;
    bool managerFirst = false;
    for (auto _ : state) {
        double managerRun = 0;
        if (managerFirst)
            managerRun = secondsToAdd<true>(types);
        const double directRun = secondsToAdd<false>(types);
        if (!managerFirst)
            managerRun = secondsToAdd<true>(types);
        ratios.push_back(managerRun / directRun);
        managerFirst = !managerFirst;
        state.SetIterationTime(managerRun);
    }
    std::sort(ratios.begin(), ratios.end());
    const std::size_t middle = ratios.size() / 2;
    state.counters["manager/direct"] =
        ratios.size() % 2 == 1 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2.0;
    finish(state);
}

void BM_ViewTwoTypes(benchmark::State& state)
{
    auto manager = populated(2, state.range(0) == 1);
    for (auto _ : state) {
        for (int entity : manager->view<BenchPosition, BenchVelocity>()) {
            BenchPosition& position = manager->getComponent<BenchPosition>(entity);
            const BenchVelocity& velocity = manager->getComponent<BenchVelocity>(entity);
            position.x += velocity.dx;
            position.y += velocity.dy;
        }
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_ViewThreeTypes(benchmark::State& state)
{
    auto manager = populated(3, state.range(0) == 1);
    for (auto _ : state) {
        for (int entity : manager->view<BenchPosition, BenchVelocity, BenchHealth>()) {
            BenchPosition& position = manager->getComponent<BenchPosition>(entity);
            const BenchVelocity& velocity = manager->getComponent<BenchVelocity>(entity);
            position.x += velocity.dx;
            manager->getComponent<BenchHealth>(entity).current -= 1;
        }
        benchmark::ClobberMemory();
    }
    finish(state);
}

void BM_RemoveFromEveryOtherEntity(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = populated(2);
        state.ResumeTiming();
        for (int entity = kFirstId; entity < kFirstId + kEntities; entity += 2)
            manager->removeComponent(entity, kVelocity);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities / 2);
}

void BM_DestroyAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = populated(3);
        state.ResumeTiming();
        for (int entity = kFirstId; entity < kFirstId + kEntities; ++entity)
            manager->destroyEntity(entity);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    finish(state);
}

} // namespace

BENCHMARK(BM_CreateEntities)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddComponents)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddComponentsDirect)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AddThroughManagerAgainstDirect)
    ->ArgName("types")
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16);
BENCHMARK(BM_ViewTwoTypes)->ArgName("half")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewThreeTypes)->ArgName("half")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveFromEveryOtherEntity)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_DestroyAll)->Unit(benchmark::kMillisecond)->Iterations(10);
