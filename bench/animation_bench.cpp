// Ability animations at their heaviest: every 400 ms an animation whose "Repeat every square" particle
// covers a whole 1920 x 1080 view (60 x 32 tiles), for 600 frames of 16.7 ms, each frame advanced and
// drawn into a recording backend. The row prints the frame time against its 2 ms limit and against the
// same quads queued straight into the renderer in the same run (ratios, at most 1 when the limit is met),
// and the particle pool's size, which must settle and never shrink.

#include <chrono>

#include <benchmark/benchmark.h>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "data/animations/AnimationBuilder.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "systems/animation/AnimationPlayer.h"

namespace animationbench {

using BenchClock = std::chrono::steady_clock;

constexpr int kViewTilesX = 60;
constexpr int kViewTilesY = 32;
constexpr int kFrames = 600;
// Exactly 24 of these steps make up the 400 ms between waves, so 600 frames play 10 seconds of
// game time and start about 25 waves.
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr float kAnimationEveryMs = 400.0f;
constexpr double kLimitMs = 2.0;

// Only the handle and size are filled in and no pixels are uploaded, so such a texture serves for
// queueing quads, not for showing a picture.
Kelvane::Texture benchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 512;
    texture.height = 512;
    return texture;
}

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Members are built in the order they are declared and destroyed in reverse, so the backend must
// stay above the scope that refers to it, and both above the renderer, which then never outlives
// them.
struct Scene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::Renderer renderer;
    Kelvane::Camera2D camera;
    Manager manager;
    RegionMap map;
    AbilityAnimation wave;

    Scene()
    {
        gpu.keepVertices = false;
        renderer.initShaders();
        renderer.initSpriteBatch();
        camera.init(Kelvane::Rect(0, 0, 1920, 1080));
        manager.registerComponents();
        map.setLevelMap(LocalMap(), {0, 0, 0});
        // The settings and assets are shared instances, so these values stay in place after the
        // scene is gone.
        GlobalSettings::instance().tileDimensions = {32, 32};
        GlobalSettings::instance().animationSpeed = 1.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        assets.tileSheets[13] = Kelvane::TileSheet(benchTexture(13), 16, 16);
        assets.uiImages[1] = benchTexture(1);

        // The tile number, the colour and the first background are repeated by hand in
        // bareFrameMilliseconds; change them in both places, or the two timings no longer compare
        // like with like.
        const nlohmann::json definition = {{"id", "wave"},
                                           {"name", "Wave"},
                                           {"sound", {{"id", ""}, {"volume", 0}}},
                                           {"blocking", false},
                                           {"particles",
                                            {{{"flags", 0x1 | 0x8},
                                              {"tile_id", 7},
                                              {"life", 300.0},
                                              {"color", {{255, 120, 0, 255}}},
                                              {"background", {{90, 20, 0, 180}, {120, 40, 0, 180}}},
                                              {"pulse_background", 150.0}}}}};
        // One target per tile, row by row: 60 x 32 gives 1920 targets, with the centre passed
        // below at half of each side.
        std::vector<Kelvane::GridPosition> targets;
        for (int y = 0; y < kViewTilesY; ++y)
            for (int x = 0; x < kViewTilesX; ++x)
                targets.emplace_back(x, y, 0);
        wave = buildAbilityAnimation({}, definition, {30, 16, 0}, targets, 0, 0.0f);
    }

    // The same quads the particles draw, queued directly: what the renderer alone costs a frame.
    double bareFrameMilliseconds()
    {
        // Each frame queues two quads per tile, 3840 in all, and begin and end are timed with
        // them, as they are in the measured loop.
        const auto start = BenchClock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            renderer.begin(camera.cameraMatrix, camera.view);
            for (int y = 0; y < kViewTilesY; ++y)
                for (int x = 0; x < kViewTilesX; ++x) {
                    const Kelvane::Rect tile(static_cast<float>(x * 32), static_cast<float>(y * 32), 32, 32);
                    renderer.drawTexture(tile, benchTexture(1), 2.1f,
                                         Kelvane::Color(90, 20, 0, 180));
                    renderer.drawTile(tile, AssetRegistry::instance().tileSheets[13], 7, 8.6f, 1.0f,
                                      Kelvane::Color(255, 120, 0, 255));
                }
            renderer.end();
        }
        return millisecondsSince(start) / kFrames;
    }
};

// The bare cost is taken before the timed loop, so it stays out of the benchmark's own time. One
// player serves all iterations, so its pool carries over from one to the next and the size check
// spans them.
void BM_AnimationFullViewWaves(benchmark::State& state)
{
    Scene scene;
    const double bare = scene.bareFrameMilliseconds();
    AnimationPlayer player(scene.map, [](const std::string&, int) {});
    double measured = 0.0;
    std::size_t poolSize = 0;
    for (auto _ : state) {
        // Starting at the full interval makes the very first frame launch a wave.
        float sinceWave = kAnimationEveryMs;
        const auto start = BenchClock::now();
        for (int frame = 0; frame < kFrames; ++frame) {
            if (sinceWave >= kAnimationEveryMs) {
                // The player is handed a copy, so the animation built once in the scene can be
                // started again for every wave.
                AbilityAnimation wave = scene.wave;
                player.start(wave);
                // Subtracting keeps the overshoot: a wave started at 410 ms leaves 10 ms towards
                // the next, where a reset to zero would let the waves drift later.
                sinceWave -= kAnimationEveryMs;
            }
            player.update(scene.manager, kFrameMs);
            scene.renderer.begin(scene.camera.cameraMatrix, scene.camera.view);
            player.draw(scene.renderer, scene.camera, scene.manager);
            scene.renderer.end();
            sinceWave += kFrameMs;
            // Growth or an equal size passes; a smaller pool ends the benchmark at once, before
            // any counter is set.
            if (player.pool.size() < poolSize) {
                state.SkipWithError("the particle pool shrank");
                return;
            }
            poolSize = player.pool.size();
        }
        measured += millisecondsSince(start);
    }
    // Three iterations totalling 1800 ms come to 600 ms each and 1 ms a frame, a limit ratio of
    // 0.5.
    const double perFrame = measured / static_cast<double>(state.iterations()) / kFrames;
    state.counters["frame_ms"] = perFrame;
    state.counters["limit_ratio"] = perFrame / kLimitMs;
    state.counters["bare_draw_ratio"] = perFrame / bare;
    state.counters["pool"] = static_cast<double>(poolSize);
}
// The time printed by the library is for a whole iteration of 600 frames; the cost of one frame is
// in the frame_ms counter.
BENCHMARK(BM_AnimationFullViewWaves)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace animationbench
