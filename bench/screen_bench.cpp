// The menu's item screens. "Equipment": one frame of the equipment tab at 1920 x 1080 and interface
// scale 3 over a backpack of 200 filled entries (stacks, worn things, producers) and every worn slot
// filled, four companions in the party strip and a carried item chosen, so its action row shows: seven
// update steps (the cleaning of the entries among them), the layout, the input and the drawing, within
// 2 ms. The row prints its time against the limit and against queueing as many plain tiles in the same
// run, the statistics panel's share of the time (its derived statistics and eight armour rows drawn alone
// in the same frames), and the heap in use after 1,000 frames against after 10 (1 when nothing grows).
// It reads the core mod's texts.
// "Crafting": one frame of the crafting tab at 1920 x 1080 and scale 3
// for a player who knows every core recipe, with a search text and a category filter active: seven
// update steps, the layout, the drawing and the input (limit 3 ms on one core). Printed besides: how often
// the recipe list was searched per frame (0 once nothing changes) and how many tool searches a frame
// made (at most the visible recipe cells).

#include <chrono>
#include <fstream>
#include <set>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Actor.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Skills.h"
#include "components/Producer.h"
#include "components/Stackable.h"
#include "components/Statistics.h"
#include "components/Weight.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/skills/SkillDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "ui/equipment/EquipmentScreen.h"
#include "components/Crafter.h"
#include "components/Position2D.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "ui/crafting/CraftingScreen.h"

namespace screenbench {

using ScreenBenchClock = std::chrono::steady_clock;

constexpr double kEquipmentLimitMs = 2.0;
constexpr double kCraftingLimitMs = 3.0;
constexpr int kBackpackEntries = 200;
constexpr int kUpdateSteps = 7;
constexpr int kBenchCompanions = 4;
constexpr const char* kScreenFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Kelvane::Texture screenBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 48;
    texture.height = 48;
    return texture;
}

double screenMillisecondsSince(ScreenBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(ScreenBenchClock::now() - start).count();
}

struct EquipmentScene
{
    Kelvane::RecordingGpuBackend gpu;
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::Renderer renderer;
    Manager manager;
    Kelvane::InputManager input;
    Kelvane::TileSheet plainSheet;
    int player = 0;

    EquipmentScene()
    {
        gpu.keepVertices = false;
        renderer.initShaders();
        renderer.initSpriteBatch();
        for (int font : {0, 1, 2, 3, 5})
            renderer.loadFont(font, kScreenFont, 14);
        manager.registerComponents();
        manager.inputManager = &input;
        GlobalSettings& settings = GlobalSettings::instance();
        settings.resolution = {1920, 1080};
        settings.scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        for (int image : {1, 5, 6, 9, 21, 22, 23, 24, 25, 26, 27, 34, 91, 92, 100, 101, 102, 123, 142, 143, 145,
                          147, 155, 156, 157, 168})
            assets.uiImages[image] = screenBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {2, 3, 12, 25, 29, 30, 31, 36, 54})
            assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
        plainSheet = Kelvane::TileSheet(screenBenchTexture(3000), 8, 8);
        MessageDatabase& texts = MessageDatabase::instance();
        std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
        texts.document = nlohmann::json::parse(messages);
        texts.readSections(true);

        player = manager.createEntity();
        manager.addComponent(player, Player{});
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Statistics{});
        manager.addComponent(player, Name("player", "Maren", "", "", ""));
        Equipment equipment;
        equipment.backpack.assign(kBackpackEntries, 0u);
        for (int k = 0; k < kBackpackEntries; ++k)
            equipment.backpack[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(item(k));
        for (int slot = 0; slot < static_cast<int>(kWornSlotCount); ++slot)
            equipment.slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(item(1000 + slot));
        manager.addComponent(player, equipment);
        playerEntityId = player;
        leadCompanions();
    }
    ~EquipmentScene() { playerEntityId = 0; }

    // A milestone's passive lets the player lead four, and four follow.
    void leadCompanions()
    {
        Passive leader;
        leader.id = "screen_bench_leader";
        PassiveProperty property;
        property.kind = PassivePropertyKind::Companion;
        property.value = EffectValue::ofInt(kBenchCompanions);
        leader.properties = {property};
        SkillDatabase::instance().setPassive(leader);
        Milestone milestone;
        milestone.id = "screen_bench_milestone";
        milestone.skillId = "lore";
        MilestoneReward reward;
        reward.passive = leader.id;
        milestone.rewards = {reward};
        SkillDatabase::instance().setMilestone(milestone);
        manager.getOrAdd<Skills>(player).unlockedMilestones = {milestone.id};
        for (int k = 0; k < kBenchCompanions; ++k) {
            const int companion = manager.createEntity();
            Equipment carried;
            carried.backpack.assign(8, 0u);
            manager.addComponent(companion, carried);
            manager.addComponent(companion, Party{});
            manager.addComponent(companion, Statistics{});
            manager.addComponent(companion, Name("screen_bench_friend", "Friend " + std::to_string(k), "", "", ""));
        }
    }

    // Every third a stack, every fifth a producer, the rest single things of 23 kinds.
    int item(int k)
    {
        const std::string definition = "screen_bench_" + std::to_string(k % 23);
        AssetRegistry::instance().itemTileSheets[definition] = plainSheet;
        const int entity = manager.createEntity();
        manager.addComponent(entity, Item(1 + k % 21, k % 64));
        manager.addComponent(entity, Name(definition, "Thing " + std::to_string(k), "", "", ""));
        Weight weight;
        weight.weight = 0.5f;
        manager.addComponent(entity, weight);
        if (k % 3 == 0) {
            Stackable stack;
            stack.count = 1 + k % 40;
            manager.addComponent(entity, stack);
        }
        if (k % 5 == 0)
            manager.addComponent(entity, Producer{});
        return entity;
    }

    double plainMilliseconds(std::size_t quads)
    {
        const auto start = ScreenBenchClock::now();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        for (std::size_t i = 0; i < quads; ++i)
            renderer.drawTile(Kelvane::Rect(static_cast<float>(i % 120 * 16), static_cast<float>(i / 120 % 68 * 16), 16, 16),
                              plainSheet, static_cast<int>(i % 64), 1.0f, 1.0f, Kelvane::WHITE);
        renderer.end();
        return screenMillisecondsSince(start);
    }
};

// One frame as the menu runs its tab; the pointer rests on a backpack cell, so a card is built too.
std::size_t equipmentFrame(EquipmentScene& scene, EquipmentScreen& screen)
{
    for (int step = 0; step < kUpdateSteps; ++step)
        screen.update(17.0f);
    scene.input.beginFrame();
    screen.layout(Kelvane::Rect(12.0f, 12.0f, 1899.0f, 1005.0f), scene.renderer, 3.0f);
    screen.input();
    scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
    screen.drawUI(scene.renderer);
    const std::size_t quads = scene.renderer.spriteBatch->glyphs().size();
    scene.renderer.end();
    return quads;
}

void BM_EquipmentFrame(benchmark::State& state)
{
    EquipmentScene scene;
    EquipmentScreen screen(scene.manager);
    screen.selection = 20;
    equipmentFrame(scene, screen);
    const glm::vec2 cell = screen.backpackContentRect.center();
    scene.input.pointer = glm::vec2(cell.x, 1080.0f - cell.y);

    // The heap after 10 frames and after 1,000: a frame that keeps what it made grows it.
    for (int frame = 0; frame < 10; ++frame)
        equipmentFrame(scene, screen);
    const double early = static_cast<double>(mallinfo2().uordblks);
    for (int frame = 10; frame < 1000; ++frame)
        equipmentFrame(scene, screen);
    const double late = static_cast<double>(mallinfo2().uordblks);

    double ms = 0.0;
    double plainMs = 0.0;
    double statisticsMs = 0.0;
    double quads = 0.0;
    for (auto _ : state) {
        const auto start = ScreenBenchClock::now();
        quads = static_cast<double>(equipmentFrame(scene, screen));
        ms += screenMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
        const auto panelStart = ScreenBenchClock::now();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        screen.drawStatisticsPanel(scene.renderer);
        scene.renderer.end();
        statisticsMs += screenMillisecondsSince(panelStart);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / kEquipmentLimitMs;
    state.counters["plain_ratio"] = ms / plainMs;
    state.counters["quads"] = quads;
    state.counters["statistics_share"] = statisticsMs / ms;
    state.counters["heap_growth_ratio"] = late / early;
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
        renderer.loadFont(font, kScreenFont, 14);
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
        ms += screenMillisecondsSince(start);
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

BENCHMARK(screenbench::BM_EquipmentFrame)->Name("Equipment")->Unit(benchmark::kMillisecond);
BENCHMARK(screenbench::BM_CraftingTabFrame)->Name("Crafting")->Unit(benchmark::kMillisecond);
