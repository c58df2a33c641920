// The world generation screen's preview map, one frame queued, for worlds 65, 129 and 257 regions wide
// at the closest zoom (13) and the farthest (0.4). Zoomed in, only the squares that show are visited, so
// a 257-wide world may cost at most 1.5 times a 65-wide one ("ratio", the 65-wide frame measured in the
// same row).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>

#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "ui/frontend/WorldGenerationScreen.h"

namespace {

// Fills in only an id and a size, with no pixels loaded; the callers use ids from 1000 for images
// and from 2000 for sheets, so 1157 and 2015 cannot clash.
Kelvane::Texture worldScreenBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 256;
    texture.height = 256;
    return texture;
}

// Builds a repeatable square world without random numbers, so frames of different sides differ in
// extent rather than in kind of content.
WorldRegions worldScreenBenchWorld(int side)
{
    WorldRegions world;
    world.size = side;
    world.regions.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (std::size_t i = 0; i < world.regions.size(); ++i) {
        WorldRegion& region = world.regions[i];
        // Variants run from 0 to 15, matching the 16 tiles of the 4 by 4 sheets set up in the
        // scene.
        region.tileVariant = static_cast<int>(i % 16);
        // Indices 0, 3, 6 and so on get 2, the rest -1; at side 65 that is 1409 of 4225 regions.
        region.thirdTileVariant = i % 3 == 0 ? 2 : -1;
        region.transitions = {{3, Kelvane::WHITE}};
    }
    return world;
}

// Member order matters: the backend is in place before the screen is built, and the screen is
// destroyed before the backend goes.
struct WorldScreenBenchScene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    WorldGenerationScreen screen;

    WorldScreenBenchScene()
    {
        GlobalSettings::instance().resolution = {1366, 768};
        AssetRegistry& assets = AssetRegistry::instance();
        for (int image : {1, 2, 15, 17, 141, 143, 155, 156, 157})
            assets.uiImages[image] = worldScreenBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {15, 20, 21}) {
            Kelvane::TileSheet tiles;
            tiles.init(worldScreenBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 4, 4);
            assets.tileSheets[sheet] = tiles;
        }
        screen.renderer.initShaders();
        screen.renderer.initSpriteBatch();
        screen.layOut();
    }

    // One frame's map of the world in the region map, viewed from its middle, in milliseconds.
    double frameMs(float zoom)
    {
        // The side comes from the installed world, so the caller must swap its world in first.
        const int side = RegionMap::instance().worldRegions.size;
        screen.zoom = zoom;
        // The square is floored to whole pixels: zoom 13 gives 208 and zoom 0.4 gives 6 (from
        // 6.4), so side 257 at 0.4 spans 1542 and the pan is 771.
        const float mapSide = static_cast<float>(side) * std::floor(zoom * 16.0f);
        screen.panX = mapSide / 2.0f;
        screen.panY = mapSide / 2.0f;
        const auto start = std::chrono::steady_clock::now();
        screen.renderer.spriteBatch->begin();
        screen.drawWorldPreview();
        benchmark::DoNotOptimize(screen.renderer.spriteBatch.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_WorldPreviewFrame(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    // Benchmark arguments are integers, so zoom arrives in tenths: 130 becomes 13.0 and 4 becomes
    // 0.4.
    const float zoom = static_cast<float>(state.range(1)) / 10.0f;
    WorldScreenBenchScene scene;
    WorldRegions world = worldScreenBenchWorld(side);
    WorldRegions baseline = worldScreenBenchWorld(65);
    WorldRegions& installed = RegionMap::instance().worldRegions;
    // Swapping avoids copying the regions; the second swap puts the earlier world back.
    std::swap(installed, world);
    double ms = 0.0;
    for (auto _ : state)
        ms += scene.frameMs(zoom);
    std::swap(installed, world);
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    // Read before the baseline frames, which draw through the same renderer.
    state.counters["quads"] = static_cast<double>(scene.screen.renderer.queuedQuads().size());
    if (zoom >= 13.0f) {
        std::swap(installed, baseline);
        double baselineMs = 0.0;
        for (int i = 0; i < static_cast<int>(state.iterations()); ++i)
            baselineMs += scene.frameMs(zoom);
        std::swap(installed, baseline);
        // Both totals cover the same number of frames, so they divide directly; at side 65 the
        // result should be near 1.
        state.counters["ratio"] = ms / baselineMs;
    }
}

BENCHMARK(BM_WorldPreviewFrame)
    ->ArgsProduct({{65, 129, 257}, {130, 4}})
    ->ArgNames({"side", "zoom_x10"})
    ->Unit(benchmark::kMillisecond);

} // namespace
