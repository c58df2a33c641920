// The world map tab of the in-game menu: the map of one frame for worlds 65, 129 and 257 regions wide at
// the closest zoom (13) and the farthest (0.4), and one whole tab frame (menu, strip, dial, date, map and
// panel) of a 129-wide world in a 1920 x 1080 window. Zoomed in, only the rows and columns that show are
// visited, so a 257-wide world may cost at most 1.5 times a 65-wide one ("ratio", the 65-wide frame
// measured in the same row); the whole frame should stay within 4 ms ("limit", at most 1 when met).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/menu/GameMenuSystem.h"
#include "ui/worldmap/WorldMapScreen.h"

namespace {

constexpr const char* kWorldMapBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Kelvane::Texture worldMapBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 32;
    texture.height = 32;
    return texture;
}

WorldRegions worldMapBenchWorld(int side)
{
    WorldRegions world;
    world.size = side;
    world.regions.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (std::size_t i = 0; i < world.regions.size(); ++i) {
        WorldRegion& region = world.regions[i];
        region.tileVariant = static_cast<int>(i % 16);
        region.thirdTileVariant = i % 3 == 0 ? 2 : -1;
        region.transitions = {{3, Kelvane::WHITE}};
        region.features.entries = {{"bench_stone", 4, 0, false, 0}, {"bench_wood", 2, 0, true, 0}};
    }
    return world;
}

struct WorldMapBenchScene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::InputManager input;
    Manager manager;
    Kelvane::Renderer renderer;
    std::unique_ptr<GameMenuSystem> menu;
    int player = 0;

    WorldMapBenchScene()
    {
        GlobalSettings::instance().resolution = {1920, 1080};
        GlobalSettings::instance().scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        for (int image : {1, 2, 45, 102, 141, 142, 143, 144, 145, 146, 162})
            assets.uiImages[image] = worldMapBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {2, 6, 15, 17, 20, 21, 23, 24, 25, 27, 28, 57, 59, 66}) {
            Kelvane::TileSheet tiles;
            tiles.init(worldMapBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 4, 4);
            assets.tileSheets[sheet] = tiles;
        }
        for (int font : {0, 1, 2, 3})
            renderer.loadFont(font, kWorldMapBenchFont, 14);
        renderer.initShaders();
        renderer.initSpriteBatch();
        manager.registerComponents();
        manager.inputManager = &input;
        player = manager.createEntity();
        manager.addComponent(player, Player{});
        manager.addComponent(player, Position2D({0, 0, 0}, 0));
        playerEntityId = player;
        menu = std::make_unique<GameMenuSystem>(manager);
        menu->menuOpen = true;
        manager.getComponent<Player>(player).state = 31;
    }
    ~WorldMapBenchScene() { playerEntityId = 0; }

    void standInTheMiddle()
    {
        const int side = RegionMap::instance().worldRegions.size;
        manager.getComponent<Position2D>(player).region = side / 2 * side + side / 2;
        menu->worldMap().selectedRegion = side / 2 * side + side / 2 + 1;
    }

    // One frame's map, viewed from its middle, in milliseconds.
    double mapMs(float zoom)
    {
        WorldMapScreen& map = menu->worldMap();
        const int side = RegionMap::instance().worldRegions.size;
        map.zoom = zoom;
        const float mapSide = static_cast<float>(side) * std::floor(zoom * 16.0f);
        map.viewOffset = {mapSide / 2.0f, mapSide / 2.0f};
        const auto start = std::chrono::steady_clock::now();
        renderer.spriteBatch->begin();
        map.drawMap(renderer);
        benchmark::DoNotOptimize(renderer.spriteBatch.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    double tabMs()
    {
        const auto start = std::chrono::steady_clock::now();
        renderer.spriteBatch->begin();
        menu->input();
        menu->drawUI(renderer);
        benchmark::DoNotOptimize(renderer.spriteBatch.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_WorldMapFrame(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const float zoom = static_cast<float>(state.range(1)) / 10.0f;
    WorldMapBenchScene scene;
    WorldRegions world = worldMapBenchWorld(side);
    WorldRegions baseline = worldMapBenchWorld(65);
    WorldRegions& installed = RegionMap::instance().worldRegions;
    std::swap(installed, world);
    scene.tabMs();
    scene.standInTheMiddle();
    double ms = 0.0;
    for (auto _ : state)
        ms += scene.mapMs(zoom);
    std::swap(installed, world);
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    state.counters["quads"] = static_cast<double>(scene.renderer.queuedQuads().size());
    if (zoom >= 13.0f) {
        std::swap(installed, baseline);
        scene.standInTheMiddle();
        double baselineMs = 0.0;
        for (int i = 0; i < static_cast<int>(state.iterations()); ++i)
            baselineMs += scene.mapMs(zoom);
        std::swap(installed, baseline);
        state.counters["ratio"] = ms / baselineMs;
    }
}

BENCHMARK(BM_WorldMapFrame)
    ->ArgsProduct({{65, 129, 257}, {130, 4}})
    ->ArgNames({"side", "zoom_x10"})
    ->Unit(benchmark::kMillisecond);

void BM_WorldMapTabFrame(benchmark::State& state)
{
    WorldMapBenchScene scene;
    WorldRegions world = worldMapBenchWorld(129);
    WorldRegions& installed = RegionMap::instance().worldRegions;
    std::swap(installed, world);
    scene.tabMs();
    scene.standInTheMiddle();
    double ms = 0.0;
    for (auto _ : state)
        ms += scene.tabMs();
    std::swap(installed, world);
    const double perFrame = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perFrame;
    state.counters["limit"] = perFrame / 4.0;
}

BENCHMARK(BM_WorldMapTabFrame)->Unit(benchmark::kMillisecond);

} // namespace
