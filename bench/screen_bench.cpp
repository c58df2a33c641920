// The in-game menu's item screens. "Crafting": one frame of the crafting tab at 1920 x 1080 and scale 3
// for a player who knows every core recipe, with a search text and a category filter active: seven
// update steps, the layout, the drawing and the input (limit 3 ms on one core). Printed besides: how often
// the recipe list was searched per frame (0 once nothing changes) and how many tool searches a frame
// made (at most the visible recipe cells).

#include <chrono>
#include <fstream>
#include <set>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/crafting/CraftingScreen.h"

namespace screenbench {

using ScreenBenchClock = std::chrono::steady_clock;
constexpr const char* kScreenBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kCraftingLimitMs = 3.0;

Kelvane::Texture screenBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 64;
    texture.height = 64;
    return texture;
}

void BM_CraftingTabFrame(benchmark::State& state)
{
    if (!loadCoreDefinitions({"core_2_Knotted_Club"})) {
        state.SkipWithError("the core definitions could not be read");
        return;
    }
    Kelvane::RecordingGpuBackend gpu;
    gpu.keepVertices = false;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::Renderer renderer;
    renderer.initShaders();
    renderer.initSpriteBatch();
    for (int font : {0, 1, 2, 3, 5})
        renderer.loadFont(font, kScreenBenchFont, 14);
    GlobalSettings& settings = GlobalSettings::instance();
    settings.resolution = {1920, 1080};
    settings.scaling = 3.0f;
    AssetRegistry& assets = AssetRegistry::instance();
    for (int image : {1, 5, 6, 22, 23, 24, 25, 26, 27, 91, 92, 100, 101, 102, 123, 143, 168})
        assets.uiImages[image] = screenBenchTexture(static_cast<std::uint32_t>(4000 + image));
    for (int sheet : {22, 25, 30, 31, 37})
        assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(5000 + sheet)), 8, 8);
    MessageDatabase& texts = MessageDatabase::instance();
    std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
    texts.document = nlohmann::json::parse(messages);
    texts.readSections(true);

    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    LocalMap level({32, 32});
    map.setLevelMap(level, {0, 0, 0});
    map.currentLevel = {0, 0, 0};
    Manager manager;
    manager.registerComponents();
    Kelvane::InputManager input;
    input.pointer = {1919.0f, 0.0f};
    manager.inputManager = &input;
    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    manager.addComponent(player, Position2D({16, 16, 0}, 0));
    manager.addComponent(player, Equipment{});
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Crafter crafter;
    for (const auto& [id, definition] : EntityDatabase::instance().definitions())
        if (definition.contains("craftable"))
            crafter.knownRecipes.insert(id);
    manager.addComponent(player, crafter);
    playerEntityId = player;

    CraftingScreen tab(manager);
    const Kelvane::Rect content(12.0f, 12.0f, 1920.0f - 21.0f, 1080.0f - 75.0f);
    const auto frame = [&] {
        for (int step = 0; step < 7; ++step)
            tab.update(16.666666f);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        tab.layout(content, renderer, 3.0f);
        tab.drawUI(renderer);
        renderer.end();
        tab.input();
    };
    frame();
    tab.searchBox.text = "o";
    tab.typeFilter = {2, 5, 8, 10, 6, 9, 11, 13, 14, 1, 4, 7};
    frame();
    const long long searchesBefore = tab.recipeSearches;
    const long long toolsBefore = tab.toolSearches;
    double ms = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        const auto start = ScreenBenchClock::now();
        frame();
        ms += std::chrono::duration<double, std::milli>(ScreenBenchClock::now() - start).count();
        ++frames;
    }
    const double runs = static_cast<double>(std::max(1LL, frames));
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / kCraftingLimitMs;
    state.counters["recipes_known"] = static_cast<double>(crafter.knownRecipes.size());
    state.counters["recipes_listed"] = static_cast<double>(tab.recipeList.size());
    state.counters["list_searches_per_frame"] = static_cast<double>(tab.recipeSearches - searchesBefore) / runs;
    state.counters["tool_searches_per_frame"] = static_cast<double>(tab.toolSearches - toolsBefore) / runs;
    state.counters["visible_cells"] = static_cast<double>(tab.gridCellCount());
    map.clearLevelMaps();
    playerEntityId = 0;
}

} // namespace screenbench

BENCHMARK(screenbench::BM_CraftingTabFrame)->Name("Crafting")->Unit(benchmark::kMillisecond);
