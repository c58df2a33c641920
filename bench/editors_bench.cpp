// The map editor on the core mod's fullest building map: one frame of its level drawing (every tile in
// view at the smallest zoom, the whole core mod in the palette, the visible palette rows walked) within
// 16.7 ms on one core, one frame of the entity editor with all its panels and the core mod listed
// within the same, and a fill of the whole level (4,096 placements, one sync, one cost, one undo
// step) within 100 ms; the procedural editor's preview frame within 16.7 ms; a frame of each data table
// within the same, its refresh time beside it.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "core/WorldReset.h"
#include "core/drawing/LevelDrawing.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/mods/ModLoader.h"
#include "editors/entity/EntityMakerScreen.h"
#include "editors/tables/DataTableScreen.h"
#include "core/maps/RegionMap.h"
#include "data/world/WorldDatabase.h"
#include "editors/map/MapEditState.h"
#include "worldgen/LevelStackDrawing.h"
#include "worldgen/LocalMapGenerator.h"

namespace editorsbench {

using Clock = std::chrono::steady_clock;

// The core map with the most placed names, opened for editing.
std::string fullestCoreMap()
{
    std::string fullest;
    std::size_t most = 0;
    for (const auto& [id, map] : BuildingRegistry::instance().buildingMaps) {
        if (map.width != kEditorMapSide || map.height != kEditorMapSide)
            continue;
        std::size_t names = 0;
        for (const auto& [z, grid] : map.levels)
            for (const auto& column : grid)
                for (const auto& cell : column)
                    names += cell.size();
        if (names > most) {
            most = names;
            fullest = id;
        }
    }
    return fullest;
}

// The pictures go to a recording backend for the whole run: loading the mod makes textures too.
void loadCoreMod()
{
    static bool loaded = false;
    if (loaded)
        return;
    static Kelvane::RecordingGpuBackend gpu;
    gpu.keepVertices = false;
    static Kelvane::ScopedGpuBackend scope{gpu};
    enterCoreModFolder();
    resetWorldState();
    ModLoader::instance().loadMods({"core_2"});
    loaded = true;
}

void BM_MapEditorFrame(benchmark::State& state)
{
    loadCoreMod();
    Kelvane::Renderer renderer;
    renderer.initShaders();
    renderer.initSpriteBatch();
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    camera.centerOn({512.0f, 512.0f});
    camera.updateMatrix();
    Manager& manager = Manager::instance();
    manager.rebuild();
    MapEditState edit(manager);
    const std::string mapId = fullestCoreMap();
    if (mapId.empty() || !edit.openMap(BuildingRegistry::instance().getBuildingMap(mapId))) {
        state.SkipWithError("no 64 x 64 core map");
        return;
    }
    const nlohmann::json palette = EntityDatabase::instance().searchDefinitions("");
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        drawLocalMapPreview(edit.levelMap, manager, renderer, camera, {16, 16}, 1, glm::vec2(0.0f), 0);
        drawLocalMapPreview(edit.levelAbove, manager, renderer, camera, {16, 16}, 1, glm::vec2(0.0f), 100);
        std::size_t rows = 0;
        for (std::size_t i = 0; i < palette.size() && i < 40; ++i)
            rows += palette[i].at("name").get_ref<const std::string&>().size();
        benchmark::DoNotOptimize(rows);
        renderer.end();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 16.7;
    state.counters["palette_entries"] = static_cast<double>(palette.size());
}
BENCHMARK(BM_MapEditorFrame)->Unit(benchmark::kMillisecond);

void BM_MapEditorFill(benchmark::State& state)
{
    loadCoreMod();
    Manager& manager = Manager::instance();
    manager.rebuild();
    std::string tile;
    const EntityDatabase& database = EntityDatabase::instance();
    for (const auto& [id, definition] : database.definitions())
        if (database.isLayerDefinition(id) && !database.needsEntity(id)) {
            tile = id;
            break;
        }
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        MapEditState edit(manager);
        edit.newMap("bench");
        state.ResumeTiming();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(edit.fillLevel(tile));
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms_per_fill"] = total / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 100.0;
}
BENCHMARK(BM_MapEditorFill)->Unit(benchmark::kMillisecond)->Iterations(10);

// The entity editor with every component on (all 48 panels drawn) and the whole core mod listed.
void BM_EntityEditorFrame(benchmark::State& state)
{
    loadCoreMod();
    GlobalSettings& settings = GlobalSettings::instance();
    settings.resolution = {1920, 1080};
    EntityMakerScreen screen;
    screen.renderer->initShaders();
    screen.renderer->initSpriteBatch();
    const std::string font = AssetRegistry::instance().getFontPath(settings.mainFont);
    screen.renderer->loadFont(0, font, settings.mainFontSizeUiSmall);
    screen.renderer->loadFont(5, font, settings.mainFontSizeUiSmall * 2 / 3);
    Kelvane::InputManager input;
    screen.prepare(&input);
    for (int id = 1; id <= entityComponentCount; ++id)
        screen.state.componentEnabled[static_cast<std::size_t>(id)] = true;
    const glm::vec2 window = settings.resolutionSize();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.renderer->begin(screen.camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
        screen.handleInput(input, {-1.0f, -1.0f});
        screen.drawInterface(input, {-1.0f, -1.0f});
        screen.renderer->end();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 16.7;
    state.counters["listed"] = static_cast<double>(screen.searchResults.size());
}
BENCHMARK(BM_EntityEditorFrame)->Unit(benchmark::kMillisecond);

// The procedural map editor's preview of the core mod's fullest setting (the most spawns): one frame of
// the whole 192 x 192 map at the smallest zoom within 16.7 ms on one core, with the time a change of
// the form takes to make the preview again reported beside it.
void BM_ProceduralPreviewFrame(benchmark::State& state)
{
    loadCoreMod();
    const ProceduralMapSettings* fullest = nullptr;
    for (const auto& [biome, list] : WorldDatabase::instance().mapSettings)
        for (const ProceduralMapSettings& settings : list)
            if (!fullest || settings.entities.size() > fullest->entities.size())
                fullest = &settings;
    if (!fullest) {
        state.SkipWithError("no core procedural map setting");
        return;
    }
    Manager preview;
    preview.registerComponents();
    const auto made = Clock::now();
    resetLocalMap();
    LocalMapGenerator generator(11, 0);
    generator.generate(preview, *fullest, std::string(), std::string());
    const double regenerate = std::chrono::duration<double, std::milli>(Clock::now() - made).count();
    Kelvane::Renderer renderer;
    renderer.initShaders();
    renderer.initSpriteBatch();
    Kelvane::Camera2D camera;
    camera.init(Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
    camera.centerOn({96.0f * 4.0f, 96.0f * 4.0f});
    camera.updateMatrix();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        renderer.begin(camera.cameraMatrix, Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        drawLevelStack(renderer, camera, {4.0f, 4.0f}, preview, 0);
        renderer.end();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms_per_frame"] = total / static_cast<double>(state.iterations());
    state.counters["limit_ms"] = 16.7;
    state.counters["regenerate_ms"] = regenerate;
    RegionMap::instance().clearLevelMaps();
}
BENCHMARK(BM_ProceduralPreviewFrame)->Unit(benchmark::kMillisecond);

// One frame of a data table over the whole core mod at 1920 x 1080 (arguments: the table), as a share
// of the 16.7 ms budget on one core, with the refresh that gathers its rows reported beside it.
void BM_DataTableFrame(benchmark::State& state)
{
    loadCoreMod();
    GlobalSettings& settings = GlobalSettings::instance();
    settings.resolution = {1920, 1080};
    DataTableScreen screen;
    screen.onEntry();
    screen.tableBox.selectById(static_cast<int>(state.range(0)));
    const auto gathered = Clock::now();
    screen.refreshRows();
    const double refresh = std::chrono::duration<double, std::milli>(Clock::now() - gathered).count();
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.draw();
        total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double perFrame = total / static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / 16.7;
    state.counters["refresh_ms"] = refresh;
    state.counters["rows"] = static_cast<double>(screen.rows.size());
}
BENCHMARK(BM_DataTableFrame)
    ->ArgName("table")
    ->Arg(WeaponTable)
    ->Arg(AbilityTable)
    ->Arg(BuildingTable)
    ->Arg(EnemyTable)
    ->Arg(ArmorTable)
    ->Arg(ResourceTable)
    ->Arg(ValuableTable)
    ->Arg(FoodTable)
    ->Unit(benchmark::kMillisecond);

} // namespace editorsbench
