// The area previews of an aimed ability, drawn with their markers over a 64 x 64 level with a few
// walls. For the disc and the ring at aoe_range 4, 8 and 16 each row prints the time at 4 and the
// ratios of each doubling against the smaller range in the same run: the disc (rays over its area)
// may grow at most 10 times per doubling, the ring at most 3 times.

#include <chrono>

#include <benchmark/benchmark.h>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/hud/DrawTargeting.h"

namespace targetingbench {

using TargetingBenchClock = std::chrono::steady_clock;

constexpr int kTargetingSide = 64;
// Doubling the reach makes a disc's area 4 times as large and its rays twice as long, about 8
// times the work, so 10 leaves some room. A ring's edge only doubles, hence 3.
constexpr double kDiscDoublingLimit = 10.0;
constexpr double kRingDoublingLimit = 3.0;

struct TargetingScene
{
    // Members are built in this order and destroyed in reverse: the scope refers to gpu, and the
    // renderer is set up and torn down while both still exist.
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    Manager manager;
    int player = 0;

    TargetingScene()
    {
        gpu.keepVertices = false;
        renderer.initShaders();
        renderer.initSpriteBatch();
        camera.init(Kelvane::Rect(0, 0, 1920, 1080));
        manager.registerComponents();
        GlobalSettings::instance().tileDimensions = {16, 16};
        GlobalSettings::instance().videoMode = false;
        Kelvane::Texture texture;
        texture.id = 4000;
        texture.width = texture.height = 256;
        for (int sheet : {10, 41, 52})
            AssetRegistry::instance().tileSheets[sheet] = Kelvane::TileSheet(texture, 8, 8);
        RegionMap& map = RegionMap::instance();
        map.clearLevelMaps();
        LocalMap level({kTargetingSide, kTargetingSide});
        for (int x = 0; x < kTargetingSide; ++x)
            for (int y = 0; y < kTargetingSide; ++y) {
                TileLayer floor;
                floor.name = "floor";
                floor.visible = floor.remembered = true;
                level.tiles[x][y].push_back(floor);
                // A fixed pattern instead of a random one, so every run casts its rays past the
                // same walls. Each column has one wall in every 23 tiles. The player's tile (32,
                // 32) stays open: 224 + 416 = 640, which leaves 19.
                if ((x * 7 + y * 13) % 23 == 0) {
                    // The wall starts as a copy of the floor layer, so it is visible and
                    // remembered too, and it lies on top of the floor.
                    TileLayer wall = floor;
                    wall.blocksMovement = wall.blocksLight = true;
                    level.tiles[x][y].push_back(wall);
                }
            }
        map.setLevelMap(level, {0, 0, 0});
        map.currentLevel = {0, 0, 0};
        player = manager.createEntity();
        manager.addComponent(player, Position2D({32, 32, 0}, 0));
        manager.addComponent(player, Player{});
        manager.addComponent(player, AbilityUser{});
        playerEntityId = player;
    }

    ~TargetingScene()
    {
        // The region map and the player's id are global and outlive the scene, so they are reset
        // here for whatever runs next in the process.
        RegionMap::instance().clearLevelMaps();
        playerEntityId = 0;
    }

    // Milliseconds per preview of the shape at the reach, over `runs` previews.
    double previewMs(DrawTargeting& targeting, int shape, int reach, int runs)
    {
        AbilityUser& user = manager.getComponent<AbilityUser>(player);
        Ability area;
        area.id = "bench_area";
        area.target = 9;
        // The aim is the player's own tile, so the reach of the shape, not this range, sets how
        // many tiles a preview covers.
        area.range = 40;
        area.effects = {{EffectKind::AoeShape, EffectValue::ofInt(shape)},
                        {EffectKind::AoeRange, EffectValue::ofInt(reach)},
                        {EffectKind::AoeBreak, EffectValue::ofInt(1)}};
        // The list is replaced, not extended, so index 0 in slot 0 is the ability built by this
        // call.
        user.abilities = {area};
        user.slots[0] = 0;
        user.selectedSlot = 0;
        const auto start = TargetingBenchClock::now();
        // The sum of the covered tiles gives each preview's result a use, so the compiler cannot
        // drop the work.
        std::size_t covered = 0;
        for (int i = 0; i < runs; ++i) {
            renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
            covered += targeting.previewArea(renderer, camera, {32, 32, 0}, user, {32, 32, 0}, false).size();
            renderer.end();
        }
        benchmark::DoNotOptimize(covered);
        return std::chrono::duration<double, std::milli>(TargetingBenchClock::now() - start).count() / runs;
    }
};

void reportDoublings(benchmark::State& state, int shape, double limit)
{
    // All three reaches share one scene and one DrawTargeting, built before the timed loop, so the
    // ratios compare like with like.
    TargetingScene scene;
    DrawTargeting targeting(scene.manager);
    double at4 = 0.0;
    double at8 = 0.0;
    double at16 = 0.0;
    for (auto _ : state) {
        at4 += scene.previewMs(targeting, shape, 4, 20);
        at8 += scene.previewMs(targeting, shape, 8, 20);
        at16 += scene.previewMs(targeting, shape, 16, 20);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_at_4"] = at4 / runs;
    // Both sums cover the same number of runs, so the count cancels out: sums of 0.3 and 1.8 ms
    // give 6.
    state.counters["ratio_8_to_4"] = at8 / at4;
    state.counters["ratio_16_to_8"] = at16 / at8;
    // The limit is only reported beside the ratios; nothing here compares them.
    state.counters["limit"] = limit;
}

void BM_TargetingDiscPreview(benchmark::State& state) { reportDoublings(state, 1, kDiscDoublingLimit); }
void BM_TargetingRingPreview(benchmark::State& state) { reportDoublings(state, 4, kRingDoublingLimit); }

// With the count fixed at 3, a row draws 3 x 3 x 20 = 180 previews. The library's own time is for
// 60 of them, while ms_at_4 is for one.
BENCHMARK(BM_TargetingDiscPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TargetingRingPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace targetingbench
