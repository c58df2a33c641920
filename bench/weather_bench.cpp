// One 50 ms step of the world's events at their heaviest: a running weather applies an ability aimed at
// every tile of the disc of radius 30 around the player, and the wind sways 2,000 top glyphs within 32
// tiles. The row prints the step time against its 2 ms limit and against the same disc and noise
// computed bare in the same run (ratios; the first at most 1 when the limit is met).

#include <array>
#include <chrono>

#include <benchmark/benchmark.h>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/render/ImprovedNoise.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/GlyphTop.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/abilities/AbilityTarget.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/WeatherDatabase.h"
#include "systems/events/ProgressEvents.h"

namespace weatherbench {

using BenchClock = std::chrono::steady_clock;

constexpr int kGlyphs = 2000;
constexpr int kActors = 200;
constexpr int kSteps = 200;
constexpr double kLimitMs = 2.0;
const Kelvane::GridPosition kCentre{96, 96, 0};

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

struct WeatherScene
{
    Manager manager;

    WeatherScene()
    {
        manager.registerComponents();
        RegionMap& map = RegionMap::instance();
        map.setLevelMap(LocalMap(), {0, 0, 0});
        map.worldRegions.size = 1;
        map.worldRegions.regions.assign(1, WorldRegion{});
        GlobalSettings::instance().windDisabled = false;

        const int player = manager.createEntity();
        manager.addComponent(player, Position2D(kCentre, 0));
        manager.addComponent(player, Player{});
        playerEntityId = player;
        for (int i = 0; i < kActors; ++i) {
            const int actor = manager.createEntity();
            manager.addComponent(actor, Position2D({kCentre.x - 20 + i % 40, kCentre.y - 20 + i / 40, 0}, 0));
            manager.addComponent(actor, Actor{});
        }
        for (int i = 0; i < kGlyphs; ++i) {
            const int plant = manager.createEntity();
            manager.addComponent(plant,
                                 Position2D({kCentre.x - 32 + i % 64, kCentre.y - 32 + (i / 64) * 2, 0}, 0));
            manager.addComponent(plant, GlyphTop{});
        }

        Ability downpour;
        downpour.id = "bench_downpour";
        downpour.name = "Downpour";
        downpour.target = static_cast<int>(AbilityTarget::Tile);
        downpour.effects.push_back({EffectKind::Damage, EffectValue::ofPair(1, 2)});
        AbilityDatabase::instance().replaceAbilities({{downpour.id, downpour}});
        WeatherDefinition storm;
        storm.id = "bench_storm";
        storm.name = "Storm";
        storm.abilities = {downpour.id};
        storm.duration = 1.0e9f;
        storm.animationTick = 1.0e9f;
        WeatherDatabase::instance().definitions = {storm};
        WeatherDatabase::instance().startWeather(storm.id, 0.0f, true, false, 0.0f);
    }

    ~WeatherScene()
    {
        playerEntityId = 0;
        WeatherDatabase::instance().clear();
        AbilityDatabase::instance().clear();
        RegionMap::instance().clearLevelMaps();
        RegionMap::instance().worldRegions.clear();
    }

    // The disc and the noise of every glyph, nothing else: what the step cannot do without.
    double bareStepMilliseconds()
    {
        const std::array<int, 512>& permutation = Kelvane::improvedNoisePermutation();
        double sink = 0.0;
        const auto start = BenchClock::now();
        for (int step = 0; step < kSteps; ++step) {
            sink += static_cast<double>(Kelvane::discPositions(kCentre, 30).size());
            for (int i = 0; i < kGlyphs; ++i)
                sink += Kelvane::improvedNoise(permutation, (i % 64 - 32) / 15.0, (i / 64 * 2 - 32) / 15.0,
                                               step / 250.0);
        }
        benchmark::DoNotOptimize(sink);
        return millisecondsSince(start) / kSteps;
    }
};

void BM_WeatherStepWithTileAbilityAndWind(benchmark::State& state)
{
    WeatherScene scene;
    const double bare = scene.bareStepMilliseconds();
    ProgressEvents events(scene.manager);
    double measured = 0.0;
    float minute = 0.0f;
    for (auto _ : state) {
        const auto start = BenchClock::now();
        for (int step = 0; step < kSteps; ++step) {
            // A minute a step, so the weather's abilities are applied on every one.
            minute += 1.0f;
            WorldClock::instance().minute = minute;
            events.update(50.0f);
        }
        measured += millisecondsSince(start);
    }
    WorldClock::instance().minute = 0.0f;
    if (WeatherDatabase::instance().running() == nullptr) {
        state.SkipWithError("the weather stopped");
        return;
    }
    const double perStep = measured / static_cast<double>(state.iterations()) / kSteps;
    state.counters["step_ms"] = perStep;
    state.counters["limit_ratio"] = perStep / kLimitMs;
    state.counters["bare_ratio"] = perStep / bare;
}
BENCHMARK(BM_WeatherStepWithTileAbilityAndWind)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace weatherbench
