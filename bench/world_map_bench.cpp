// The world map tab of the in-game menu: the map of one frame for worlds 65, 129 and 257 regions wide at
// the closest zoom (13) and the farthest (0.4), and one whole tab frame (menu, strip, dial, date, map and
// panel) of a 129-wide world in a 1920 x 1080 window. Zoomed in, only the rows and columns that show are
// visited, so a 257-wide world may cost at most 1.5 times a 65-wide one ("ratio", the 65-wide frame
// measured in the same row); the whole frame should stay within 4 ms ("limit", at most 1 when met).
// Travelling on the history bench's year-100 medium world, pool of 2 workers: the stall of a travelled
// day (the frame of its waited one-day run, with the travel steps and arrival events), mean and 95th
// percentile over 60 days, and the worst frame of a 30-day gap caught up, each within 16.7 ms; beside
// them, the part of each day's stall spent outside the history's simulator groups.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "GeneratedHistory.h"

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Consumer.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "history/HistorySimulationRunner.h"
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

constexpr int kTravelBenchDays = 60;
constexpr int kTravelBenchGap = 30;
constexpr float kTravelBenchFrameMs = 16.7f;

int travelledDays(const WorldClock& clock)
{
    return clock.lastSimulatedYear * clock.daysPerYear + clock.lastSimulatedDay;
}

// Sets off from where the player stands to a land region picked by the engine, until a plan holds.
void setOffSomewhere(WorldMapScreen& map, std::mt19937_64& engine)
{
    const WorldRegions& world = RegionMap::instance().worldRegions;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(world.regions.size()) - 1);
    for (int tries = 0; tries < 1000 && !map.travelling; ++tries) {
        map.selectedRegion = pick(engine);
        map.planRoute(true, true);
    }
}

void BM_WorldMapTravelledDay(benchmark::State& state)
{
    for (auto _ : state) {
        historybench::GeneratedHistory history("tolvren history", historybench::mediumWorldPower, 2);
        history.runToYear(historybench::historyEndYear);
        Manager& manager = Manager::instance();
        const WorldRegions& world = RegionMap::instance().worldRegions;
        int start = 0;
        while (start + 1 < static_cast<int>(world.regions.size()) && world.regions[start].biome >= 1 &&
               world.regions[start].biome <= 3)
            ++start;
        const int player = manager.createEntity();
        manager.addComponent(player, Player{});
        manager.addComponent(player, Position2D({0, 0, 0}, start));
        manager.addComponent(player, Health{});
        manager.addComponent(player, Consumer{});
        playerEntityId = player;
        RegionMap::instance().regionIndex = -1;
        WorldMapScreen map(manager, std::make_unique<HistorySimulationRunner>(250.0f, history.workers()));
        WorldClock& clock = WorldClock::instance();
        std::mt19937_64 engine(7);

        // Each day's stall: the worst frame from one run to the next, the run's own frame among them. Its
        // part outside the history's groups (travel steps, arrivals, the calendar, the runner's own work)
        // tells the map's cost from the simulators'.
        std::vector<double> days;
        std::vector<double> outside;
        double worst = 0.0;
        double worstOutside = 0.0;
        int simulated = travelledDays(clock);
        for (int frames = 0; static_cast<int>(days.size()) < kTravelBenchDays && frames < 100000; ++frames) {
            if (!map.travelling)
                setOffSomewhere(map, engine);
            const auto begun = std::chrono::steady_clock::now();
            map.update(kTravelBenchFrameMs);
            const double frame = historybench::millisecondsSince(begun);
            const bool ran = travelledDays(clock) != simulated;
            double groups = 0.0;
            if (ran)
                for (double group : map.historyRunner->lastRunTimes().groups)
                    groups += group;
            worst = std::max(worst, frame);
            worstOutside = std::max(worstOutside, frame - groups);
            if (ran) {
                simulated = travelledDays(clock);
                days.push_back(worst);
                outside.push_back(worstOutside);
                worst = 0.0;
                worstOutside = 0.0;
            }
        }
        double outsideMean = 0.0;
        for (double day : outside)
            outsideMean += day;
        outsideMean /= static_cast<double>(std::max<std::size_t>(outside.size(), 1));
        double mean = 0.0;
        for (double day : days)
            mean += day;
        mean /= static_cast<double>(std::max<std::size_t>(days.size(), 1));

        // A stay of 30 days inside a region: the map catches up a day a frame.
        map.travelling = false;
        map.route.clear();
        clock.day += kTravelBenchGap;
        while (clock.day > clock.daysPerYear) {
            clock.day -= clock.daysPerYear;
            ++clock.year;
        }
        double gapWorst = 0.0;
        int gapFrames = 0;
        for (; map.historyDaysBehind() > 0 && gapFrames < 10 * kTravelBenchGap; ++gapFrames) {
            const auto begun = std::chrono::steady_clock::now();
            map.update(kTravelBenchFrameMs);
            gapWorst = std::max(gapWorst, historybench::millisecondsSince(begun));
        }
        playerEntityId = 0;

        const double p95 = historybench::percentile(days, 0.95);
        state.counters["days"] = static_cast<double>(days.size());
        state.counters["day_mean_ms"] = mean;
        state.counters["day_p95_ms"] = p95;
        state.counters["day_mean_limit"] = mean / historybench::frameMilliseconds;
        state.counters["day_p95_limit"] = p95 / historybench::frameMilliseconds;
        state.counters["day_outside_history_mean_ms"] = outsideMean;
        state.counters["day_outside_history_p95_ms"] = historybench::percentile(outside, 0.95);
        state.counters["gap_frames"] = gapFrames;
        state.counters["gap_worst_ms"] = gapWorst;
        state.counters["gap_worst_limit"] = gapWorst / historybench::frameMilliseconds;
        if (static_cast<int>(days.size()) < kTravelBenchDays)
            state.SkipWithError("the journey did not last 60 days");
        if (map.historyDaysBehind() > 0)
            state.SkipWithError("the 30 days were not caught up");
    }
}

BENCHMARK(BM_WorldMapTravelledDay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
