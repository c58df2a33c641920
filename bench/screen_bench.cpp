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
// made (at most the visible recipe cells). The tab is opened on a partner whose family and settlement
// stock 200 definitions each, with 20 orders of the player's in its workshop: the picker and the orders
// list read them every frame.
// "Skills": one frame of the skills tab at 1920 x 1080 and scale 3 with the whole core mod loaded: every
// core skill listed, every milestone group unlocked, the skill with the most groups chosen, 40 abilities
// with amplifier slots and 20 known amplifiers (limit 2 ms on one core). Printed besides: how often the
// chosen skill's milestones were gathered and sorted per frame (0 while the choice stays).
// "Stash": one frame of the stash overlay at 1920 x 1080 and scale 3 with 150 carried items, five on
// each of the nine tiles around the player and a settlement of 300 stock entries and 100 stashed items:
// the input and the drawing within 2 ms on one core, with the heap after 1,000 frames against after 10.
// "Trading": one frame of the trading overlay at 1920 x 1080 and scale 3: 200 goods over the player and two
// companions, a family with 100 items and every core trade good in stock, 30 lines in the deal; the input
// and the drawing within 3 ms on one core. Printed besides: how often a frame took the trade goods from
// the definitions (0 once they are taken).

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
#include "components/Value.h"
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
#include "components/AbilityUser.h"
#include "components/Humanoid.h"
#include "components/Skills.h"
#include "data/mods/ModLoader.h"
#include "data/skills/SkillDatabase.h"
#include "ui/skills/SkillsScreen.h"
#include "components/Member.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "ui/stashing/StashingScreen.h"
#include "components/Party.h"
#include "ui/trading/TradingScreen.h"

namespace screenbench {

using ScreenBenchClock = std::chrono::steady_clock;

// Each limit is the frame time in milliseconds that a row's "ms" counter is divided by to give
// "limit_ratio". An equipment frame of 1.5 ms against 2.0 gives 0.75, and anything above 1 is over
// the limit. Nothing here stops or fails a run that goes over, so the ratio has to be read.
constexpr double kEquipmentLimitMs = 2.0;
constexpr double kCraftingLimitMs = 3.0;
constexpr double kTradingLimitMs = 3.0;
constexpr double kSkillsLimitMs = 2.0;
constexpr double kStashLimitMs = 2.0;
constexpr int kBackpackEntries = 200;
// Used by the equipment and skills frames. The crafting frame writes its own 7, so a change here
// has to be repeated there to keep the tabs comparable. The stash and trading frames run no update
// steps at all.
constexpr int kUpdateSteps = 7;
// Serves both as the number of companions the passive allows and as the number created, so the
// party stays exactly at the size the player may lead.
constexpr int kBenchCompanions = 4;
// An absolute system path, so the machine running the bench needs this font installed there. Every
// scene loads it for the font numbers 0, 1, 2, 3 and 5.
constexpr const char* kScreenFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Makes a texture from an id and a size alone, with no pixels behind it. Callers add the image or
// sheet number to a different thousand for each kind, so image 54 becomes 1054 and sheet 54
// becomes 2054, and the two never look like one texture to the renderer.
Kelvane::Texture screenBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 48;
    texture.height = 48;
    return texture;
}

// Keeps fractions by converting to a double; whole milliseconds would turn a frame of 1.9 ms into
// 1 and make limits of 2 and 3 ms useless. The steady clock never jumps back, so a difference
// cannot be negative.
double screenMillisecondsSince(ScreenBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(ScreenBenchClock::now() - start).count();
}

// A complete player with belongings and party, shared by the equipment and stash rows. The member
// order matters: members are built from top to bottom and destroyed in reverse, so the backend and
// its scope exist before the renderer and outlive it. Keep those three in this order.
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
        // Set before the first draw, because a scene is drawn well over a thousand times and its
        // heap is compared between frames.
        gpu.keepVertices = false;
        renderer.initShaders();
        renderer.initSpriteBatch();
        for (int font : {0, 1, 2, 3, 5})
            renderer.loadFont(font, kScreenFont, 14);
        manager.registerComponents();
        manager.inputManager = &input;
        // The settings, assets, texts and skills are process-wide singletons. What is written here
        // stays after the scene is gone, which is why each row sets the values it relies on again
        // instead of assuming defaults.
        GlobalSettings& settings = GlobalSettings::instance();
        settings.resolution = {1920, 1080};
        settings.scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        for (int image : {1, 5, 6, 9, 21, 22, 23, 24, 25, 26, 27, 34, 91, 92, 100, 101, 102, 123, 142, 143, 145,
                          147, 155, 156, 157, 168})
            assets.uiImages[image] = screenBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {2, 3, 12, 25, 29, 30, 31, 36, 54})
            assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
        // Has two uses: it is the sheet of every item made by item(), and the single sheet from
        // which plainMilliseconds() queues its tiles.
        plainSheet = Kelvane::TileSheet(screenBenchTexture(3000), 8, 8);
        MessageDatabase& texts = MessageDatabase::instance();
        // The texts are read from the source tree, so the bench needs it at hand. If the file
        // cannot be opened, the JSON parser throws on the empty input and the row ends there
        // instead of measuring a screen without texts.
        std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
        texts.document = nlohmann::json::parse(messages);
        // Works on the document assigned just above, so the two steps cannot be swapped.
        texts.readSections(true);

        player = manager.createEntity();
        manager.addComponent(player, Player{});
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Statistics{});
        manager.addComponent(player, Name("player", "Maren", "", "", ""));
        // The equipment is filled completely before it is handed to the manager. The items it
        // names are entities of the same manager, created as the list is filled.
        Equipment equipment;
        equipment.backpack.assign(kBackpackEntries, 0u);
        for (int k = 0; k < kBackpackEntries; ++k)
            equipment.backpack[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(item(k));
        // Worn items count from 1000, so their names cannot repeat those of the backpack, which
        // uses 0 to 199. Slot 0 gets item(1000): definition "screen_bench_11" (1000 % 23 = 11),
        // named "Thing 1000", a producer because 1000 divides by 5, and no stack.
        for (int slot = 0; slot < static_cast<int>(kWornSlotCount); ++slot)
            equipment.slots[static_cast<std::size_t>(slot)] = static_cast<std::uint32_t>(item(1000 + slot));
        manager.addComponent(player, equipment);
        playerEntityId = player;
        leadCompanions();
    }
    // The id belongs to this scene's manager, which dies with it. Resetting the global keeps the
    // next row from looking up a player that no longer exists.
    ~EquipmentScene() { playerEntityId = 0; }

    // A milestone's passive lets the player lead four, and four follow.
    void leadCompanions()
    {
        // The right to lead is reached through a chain of ids: the player's unlocked milestone
        // names a milestone, its reward names a passive, and the passive's Companion property
        // holds the number 4. All three links must agree, or the party would be larger than the
        // player's skills allow.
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
        // Replaces the whole set of unlocked milestones, so this one is the only milestone the
        // player has. getOrAdd is needed because the constructor gave the player no Skills
        // component.
        manager.getOrAdd<Skills>(player).unlockedMilestones = {milestone.id};
        for (int k = 0; k < kBenchCompanions; ++k) {
            // The four share one definition and differ in their shown name, "Friend 0" to "Friend
            // 3". Each has a backpack of eight entries, all left at 0, so the party brings no
            // further items into the scene.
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
        // Everything follows from k, so each run builds the same scene. For k = 30 the definition
        // is "screen_bench_7", the name "Thing 30" and the stack count 1 + 30 % 40 = 31; it is a
        // producer too, since multiples of 15 pass both tests below. Of the backpack's 200
        // entries, 67 are stacks, 40 are producers and 14 are both.
        const std::string definition = "screen_bench_" + std::to_string(k % 23);
        // Written again for every item, but with only 23 definition names the registry gains at
        // most 23 entries however many items are made.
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

    // The yardstick for "plain_ratio": it times the queueing and ending of as many tiles as the
    // screen drew, with no layout, text or item lookups. Since it runs beside the real frame on
    // the same machine, the ratio depends less on the machine's speed than the milliseconds do.
    double plainMilliseconds(std::size_t quads)
    {
        const auto start = ScreenBenchClock::now();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        // Lays the tiles in a grid of 120 columns and 68 rows of 16 pixels, which covers 1920 x
        // 1080. Tile 121 lands at (16, 16), and tile 8160 starts again at the top left, so any
        // number of tiles stays on the screen.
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
    // The steps stand for the fixed updates that pass between two drawn frames. They run inside
    // the measured time, so work done in update() counts seven times in a frame.
    for (int step = 0; step < kUpdateSteps; ++step)
        screen.update(17.0f);
    scene.input.beginFrame();
    // The content area is the screen less 21 pixels of width and 75 of height. The crafting and
    // skills rows write the same rectangle as subtractions. Layout comes before input and drawing,
    // so both work with the rectangles of this frame.
    screen.layout(Kelvane::Rect(12.0f, 12.0f, 1899.0f, 1005.0f), scene.renderer, 3.0f);
    screen.input();
    scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
    screen.drawUI(scene.renderer);
    // Taken after the screen has queued its tiles and before end() closes the batch. The result
    // tells plainMilliseconds() how many tiles to queue for a fair comparison.
    const std::size_t quads = scene.renderer.spriteBatch->glyphs().size();
    scene.renderer.end();
    // The recording backend keeps every batch drawn; only the screen's own memory is weighed.
    scene.gpu.drawnBatches.clear();
    scene.gpu.passes.clear();
    return quads;
}

// The benchmark library may call this function several times with different iteration counts, and
// each call builds a new scene and repeats the 1,000 heap frames outside the timed loop. The
// library's own time column also covers the plain tiles and the extra panel pass in the loop, so
// the "ms" counter is the one to hold against the limit.
void BM_EquipmentFrame(benchmark::State& state)
{
    EquipmentScene scene;
    EquipmentScreen screen(scene.manager);
    screen.selection = 20;
    // One frame has to run before the next line, because backpackContentRect is only worked out by
    // the layout.
    equipmentFrame(scene, screen);
    const glm::vec2 cell = screen.backpackContentRect.center();
    // Layout rectangles count y from the top, while the pointer counts it from the bottom, hence
    // the subtraction. A cell centre at y = 300 needs a pointer at y = 780.
    scene.input.pointer = glm::vec2(cell.x, 1080.0f - cell.y);

    // The heap after 10 frames and after 1,000: a frame that keeps what it made grows it.
    for (int frame = 0; frame < 10; ++frame)
        equipmentFrame(scene, screen);
    // uordblks is the number of bytes malloc has handed out, as glibc reports it. The first ten
    // frames let buffers and caches reach their working size, so the later reading shows lasting
    // growth and not the warm-up.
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
        // Only the frame itself is added here. The plain tiles and the lone panel below are timed
        // separately, so they lengthen the run but not this sum.
        ms += screenMillisecondsSince(start);
        plainMs += scene.plainMilliseconds(static_cast<std::size_t>(quads));
        const auto panelStart = ScreenBenchClock::now();
        // The panel gets a begin and end of its own, because it is drawn a second time outside the
        // screen's frame. The share therefore includes the small cost of that extra pass.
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
    // Compares the whole process heap, so a slow leak moves it only a little. With 50 MB in use, 1
    // KB kept by each of the 990 frames in between gives about 1.02, which already deserves a
    // look.
    state.counters["heap_growth_ratio"] = late / early;
}

void BM_CraftingTabFrame(benchmark::State& state)
{
    // SkipWithError only marks the run as failed and does not leave the function, so the return
    // after it is needed. The club named here is also the item ordered from the partner further
    // down.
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
    // Texture ids from 4000 and 5000 replace those another row may have stored under the same
    // image and sheet numbers in the shared registry. The lists differ between rows, so a screen
    // that starts using another image needs it added in its own row.
    for (int image : {1, 5, 6, 21, 22, 23, 24, 25, 26, 27, 34, 91, 92, 100, 101, 102, 123, 143, 155, 156, 157, 164, 165,
                      168})
        assets.uiImages[image] = screenBenchTexture(static_cast<std::uint32_t>(4000 + image));
    for (int sheet : {2, 22, 25, 30, 31, 37, 54})
        assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(5000 + sheet)), 8, 8);
    MessageDatabase& texts = MessageDatabase::instance();
    std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
    texts.document = nlohmann::json::parse(messages);
    texts.readSections(true);

    RegionMap& map = RegionMap::instance();
    // The map is shared by the whole process, so levels left by another row go first. The new
    // level is 32 x 32 tiles and the player is placed at (16, 16), in its middle.
    map.clearLevelMaps();
    LocalMap level({32, 32});
    map.setLevelMap(level, {0, 0, 0});
    map.currentLevel = {0, 0, 0};
    Manager manager;
    manager.registerComponents();
    Kelvane::InputManager input;
    // Parks the pointer in the bottom right corner. The content ends at x = 1911, so x = 1919 lies
    // outside it and the pointer rests on no cell.
    input.pointer = {1919.0f, 0.0f};
    manager.inputManager = &input;
    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    manager.addComponent(player, Position2D({16, 16, 0}, 0));
    manager.addComponent(player, Equipment{});
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    Crafter crafter;
    // Every definition with a "craftable" section counts as a known recipe. The same component is
    // given to the partner below, so the partner knows each recipe the player does, the ordered
    // club's included if it is craftable. This local copy is read once more at the end for
    // "recipes_known".
    for (const auto& [id, definition] : EntityDatabase::instance().definitions())
        if (definition.contains("craftable"))
            crafter.knownRecipes.insert(id);
    manager.addComponent(player, crafter);
    playerEntityId = player;

    // A partner to order from: its family and its settlement stock 200 definitions each, and the
    // player has 20 orders with it.
    constexpr int kBenchFamily = 7;
    // These numbers tie the scene together: the partner's Member names the family and the
    // workshop, the family's parentId names the settlement, and the orders are filed under the
    // workshop. If one of them changes in only one place, the partner loses its stock or its
    // orders.
    constexpr int kBenchSettlement = 3;
    constexpr unsigned kBenchWorkshop = 41;
    const int partner = manager.createEntity();
    manager.addComponent(partner, Name("smith", "Brannoc", "", "", ""));
    Member member;
    member.family = kBenchFamily;
    member.workplace = kBenchWorkshop;
    manager.addComponent(partner, member);
    manager.addComponent(partner, crafter);
    manager.addComponent(partner, Equipment{});
    manager.getComponent<Player>(player).orderPartner = partner;
    {
        FactionRegistry& factions = FactionRegistry::instance();
        // Held while the registry is emptied and filled. The braces around the block release it
        // before the screen is built and its frames run.
        WorldWriteLock guard(factions.lock);
        factions.reset();
        Faction settlement;
        settlement.id = kBenchSettlement;
        settlement.kind = static_cast<int>(FactionKind::Settlement);
        settlement.name = "Oakford";
        Faction family;
        family.id = kBenchFamily;
        family.kind = static_cast<int>(FactionKind::Family);
        family.parentId = kBenchSettlement;
        int stocked = 0;
        // Family and settlement receive the same ids in different amounts, 3 and 5, so the stock
        // comes to 200 different definitions and not 400.
        for (const auto& [id, definition] : EntityDatabase::instance().definitions()) {
            family.resources[id] = 3.0;
            settlement.resources[id] = 5.0;
            if (++stocked == 200)
                break;
        }
        // Fills up with invented ids when the loaded definitions are too few. With 150 definitions
        // the first loop ends at stocked = 150, and "bench_stock_150" to "bench_stock_199" bring
        // the total to 200. With 200 or more this loop does not run.
        for (int extra = stocked; extra < 200; ++extra) {
            family.resources["bench_stock_" + std::to_string(extra)] = 3.0;
            settlement.resources["bench_stock_" + std::to_string(extra)] = 5.0;
        }
        factions.settlements[kBenchSettlement] = settlement;
        factions.families[kBenchFamily] = family;
    }
    {
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        buildings.orders.clear();
        // Quantities go round 1, 2, 3, and only the first order is marked as started, so the list
        // holds both states. Customer and crafter carry the ids of the player and the partner,
        // which makes these the player's orders with this partner.
        for (int n = 0; n < 20; ++n) {
            CraftingOrder order;
            order.kind = 1;
            order.item = "core_2_Knotted_Club";
            order.quantity = 1 + n % 3;
            order.ingredients = {{"core_2_Pine_Log", 1}};
            order.customer = static_cast<unsigned>(player);
            order.crafter = static_cast<unsigned>(partner);
            order.started = n == 0;
            buildings.addOrder(kBenchWorkshop, order);
        }
    }

    CraftingScreen tab(manager);
    const Kelvane::Rect content(12.0f, 12.0f, 1920.0f - 21.0f, 1080.0f - 75.0f);
    const auto frame = [&] {
        // Unlike the equipment frame, input comes last here, so it works with the rectangles of
        // the frame just drawn, and whatever it changes shows up one frame later.
        for (int step = 0; step < 7; ++step)
            tab.update(16.666666f);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        tab.layout(content, renderer, 3.0f);
        tab.drawUI(renderer);
        renderer.end();
        tab.input();
    };
    // The first frame brings the tab up without any filter. The search text and categories are
    // then set and a second frame takes in the change, all before the counters are read; otherwise
    // that one search would appear in the searches per frame.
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
    // Keeps the divisions below valid even if the loop ran no iteration, since the sums would then
    // be divided by 1.
    const double runs = static_cast<double>(std::max(1LL, frames));
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / kCraftingLimitMs;
    state.counters["recipes_known"] = static_cast<double>(crafter.knownRecipes.size());
    state.counters["recipes_listed"] = static_cast<double>(tab.recipeList.size());
    // The tab counts its searches from the moment it was built, so the number before the loop is
    // subtracted. For example, 1,000 more searches over 500 frames give 2 per frame.
    state.counters["list_searches_per_frame"] = static_cast<double>(tab.recipeSearches - searchesBefore) / runs;
    state.counters["tool_searches_per_frame"] = static_cast<double>(tab.toolSearches - toolsBefore) / runs;
    state.counters["visible_cells"] = static_cast<double>(tab.gridCellCount());
    state.counters["picker_entries"] = static_cast<double>(tab.pickerEntries().size());
    state.counters["orders_listed"] = static_cast<double>(tab.playerOrders.size());
    {
        // Orders, factions and the level live in shared registries and would otherwise still be
        // there when the next row builds its own scene.
        BuildingRegistry& buildings = BuildingRegistry::instance();
        std::unique_lock guard(buildings.lock);
        buildings.orders.clear();
    }
    {
        FactionRegistry& factions = FactionRegistry::instance();
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    map.clearLevelMaps();
    playerEntityId = 0;
}

void BM_StashFrame(benchmark::State& state)
{
    EquipmentScene scene;
    AssetRegistry& assets = AssetRegistry::instance();
    // Two sheets the equipment scene does not load. Their ids continue its 2000 range as 2004 and
    // 2040, apart from its images and from the plain sheet at 3000.
    for (int sheet : {4, 40})
        assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 8, 8);
    Manager& manager = scene.manager;
    Equipment& carried = manager.getComponent<Equipment>(scene.player);
    // Cuts the scene's 200 entries to the 150 this row measures. The 50 items dropped from the
    // list stay in the manager as entities nobody carries.
    carried.backpack.resize(150);
    manager.getComponent<Player>(scene.player).state = kStashingState;

    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    map.setLevelMap(LocalMap({32, 32}), {0, 0, 0});
    map.currentLevel = {0, 0, 0};
    manager.addComponent(scene.player, Position2D({16, 16, 0}, 0));
    // k % 3 picks the column and k / 3 % 3 the row around (16, 16). For k = 5 that is (17, 16); k
    // = 9 returns to (15, 15), where k = 0 lies. The 45 items thus go round the nine tiles five
    // times.
    for (int k = 0; k < 45; ++k) {
        const int lying = scene.item(2000 + k);
        const Kelvane::GridPosition at{16 + k % 3 - 1, 16 + k / 3 % 3 - 1, 0};
        // A lying item is recorded twice, as a position on the entity and as a layer on the map's
        // tile. Both use the same coordinates and must keep doing so, or the item would be found
        // from one side only.
        manager.addComponent(lying, Position2D(at, 0));
        TileLayer layer;
        layer.entityId = lying;
        map.pushLayer(layer, at);
    }

    EntityDatabase& database = EntityDatabase::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    {
        WorldWriteLock guard(factions.lock);
        // The town is a reference into the registry, so everything added below goes straight into
        // the stored settlement. The lock stays held until it is complete.
        Faction& town = factions.createSettlement("Stashbury", 0, 5000, factions.playerFactionName);
        town.playerFounded = true;
        // Each good needs three entries under one id: a definition, a tile sheet and an amount in
        // the town's stock. Amounts run from 1.5 to 300.5, so none is empty and every one has a
        // fraction to show. The definitions stay in the shared database after the row; a repeated
        // call puts the same ids again.
        for (int k = 0; k < 300; ++k) {
            const std::string id = "stash_bench_good_" + std::to_string(k);
            database.putDefinition({{"id", id}, {"name", "Good " + std::to_string(k)}, {"item", {{"image", k % 64}}}});
            assets.itemTileSheets[id] = scene.plainSheet;
            town.resources[id] = 1.5 + k;
        }
        for (int k = 0; k < 100; ++k) {
            // Stashed items are real entities held by the town through their ids, in contrast to
            // the stock, which is only an amount per definition. Their numbers start at 3000,
            // clear of the carried, worn and lying ones.
            const int stashed = scene.item(3000 + k);
            manager.addComponent(stashed, Value{});
            town.items.insert(static_cast<unsigned>(stashed));
        }
        // The world is reduced to a single region that carries the town's id, which ties the map
        // the player stands on to the settlement filled above.
        map.worldRegions.regions.assign(1, WorldRegion{});
        map.worldRegions.regions[0].settlementId = town.id;
    }

    StashingScreen screen(manager);
    // The overlay has neither update steps nor a separate layout call here, so a frame is just
    // input and drawing. beginFrame starts the input state afresh before the screen reads it.
    const auto frame = [&] {
        scene.input.beginFrame();
        screen.input();
        scene.renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0, 0, 1920, 1080));
        screen.drawUI(scene.renderer);
        scene.renderer.end();
        // The recording backend keeps every batch drawn; only the overlay's own memory is weighed.
        scene.gpu.drawnBatches.clear();
        scene.gpu.passes.clear();
    };
    for (int k = 0; k < 10; ++k)
        frame();
    // Measured as in the equipment row: ten frames to settle, then 990 more before the second
    // reading.
    const double early = static_cast<double>(mallinfo2().uordblks);
    for (int k = 10; k < 1000; ++k)
        frame();
    const double late = static_cast<double>(mallinfo2().uordblks);
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = ScreenBenchClock::now();
        frame();
        ms += screenMillisecondsSince(start);
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms"] = ms / runs;
    state.counters["limit_ratio"] = ms / runs / kStashLimitMs;
    state.counters["heap_growth_ratio"] = late / early;
    {
        // Removes the town, the region and the level from the shared registries. The scene's
        // destructor resets the player id when the function ends.
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    map.worldRegions.regions.clear();
    map.clearLevelMaps();
}

void BM_SkillsTabFrame(benchmark::State& state)
{
    // The backend is put in place before the mod is loaded, so whatever the loading passes to the
    // graphics layer already goes to the recording one.
    Kelvane::RecordingGpuBackend gpu;
    gpu.keepVertices = false;
    Kelvane::ScopedGpuBackend scope{gpu};
    // The library may call this function more than once, but the mod is loaded into shared
    // databases and needs to be read only once per process. The flag is set after loadMods
    // returns, so a load that throws is not taken for done.
    static bool modLoaded = false;
    if (!modLoaded) {
        enterCoreModFolder();
        ModLoader::instance().loadMods({"core_2"});
        modLoaded = true;
    }
    const SkillDatabase& database = SkillDatabase::instance();
    // Loading is judged by its result: without skills or milestones the tab would have almost
    // nothing to draw, and its time would look good for the wrong reason.
    if (database.skills().empty() || database.milestones().empty()) {
        state.SkipWithError("the core mod's skills could not be read");
        return;
    }
    Kelvane::Renderer renderer;
    renderer.initShaders();
    renderer.initSpriteBatch();
    for (int font : {0, 1, 2, 3, 5})
        renderer.loadFont(font, kScreenFont, 14);
    GlobalSettings& settings = GlobalSettings::instance();
    settings.resolution = {1920, 1080};
    settings.scaling = 3.0f;

    Manager manager;
    manager.registerComponents();
    Kelvane::InputManager input;
    input.pointer = {1919.0f, 0.0f};
    manager.inputManager = &input;
    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    Skills skills;
    std::map<std::string, int> groupsPerSkill;
    // Unlocks every milestone and counts in the same pass how many belong to each skill. The
    // counts decide further down which skill is opened.
    for (const auto& [id, milestone] : database.milestones()) {
        skills.unlockedMilestones.insert(id);
        ++groupsPerSkill[milestone.skillId];
    }
    for (const auto& [id, skill] : database.skills()) {
        // Puts every skill midway, level 6 of 10 with some experience, so none is shown as
        // untouched or as finished.
        skills.levels[id] = 6;
        skills.maxLevels[id] = 10;
        skills.experience[id] = 40;
    }
    manager.addComponent(player, skills);
    AbilityUser user;
    // Takes the first 20 amplifiers in the database's order, or all of them if there are fewer.
    // The "known_amplifiers" counter shows how many it really was.
    for (const auto& [id, amplifier] : database.amplifiers())
        if (user.knownAmplifiers.size() < 20)
            user.knownAmplifiers.insert(id);
    // Copied into a vector because the abilities below pick amplifiers by position, which a set
    // does not offer.
    const std::vector<std::string> known(user.knownAmplifiers.begin(), user.knownAmplifiers.end());
    for (int k = 0; k < 40; ++k) {
        Ability ability;
        ability.id = "bench_ability";
        ability.image = k % 8;
        ability.slots = {{1, 2}, {2, 1}, {3, 2}};
        // Gives each ability two neighbouring amplifiers and wraps at the end: with 20 known,
        // ability 19 gets numbers 19 and 0, and ability 20 gets 0 and 1. The test for an empty
        // list also keeps the remainder from dividing by zero.
        for (std::size_t n = 0; n < 2 && !known.empty(); ++n)
            ability.amplifiers.push_back(known[(static_cast<std::size_t>(k) + n) % known.size()]);
        user.abilities.push_back(ability);
    }
    manager.addComponent(player, user);
    Humanoid humanoid;
    // Any race will do, so the first one is taken. Without races the component keeps its default,
    // as begin() of an empty map must not be read.
    if (!CharacterDatabase::instance().races.empty())
        humanoid.race = CharacterDatabase::instance().races.begin()->first;
    manager.addComponent(player, humanoid);
    playerEntityId = player;

    SkillsScreen tab(manager);
    // Finds the skill with the most milestones, the heaviest one to show. Only a strictly larger
    // count replaces the choice, so with counts of 3, 5 and 5 the second skill wins and the choice
    // is the same on every run.
    for (const auto& [skill, groups] : groupsPerSkill)
        if (tab.selectedSkill.empty() || groups > groupsPerSkill[tab.selectedSkill])
            tab.selectedSkill = skill;
    tab.selectedAbility = 0;
    const Kelvane::Rect content(12.0f, 12.0f, 1920.0f - 21.0f, 1080.0f - 75.0f);
    const auto frame = [&] {
        for (int step = 0; step < kUpdateSteps; ++step)
            tab.update(16.666666f);
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        tab.layout(content, renderer, 3.0f);
        tab.drawUI(renderer);
        renderer.end();
        tab.input();
    };
    // The first frame gathers the milestones of the newly chosen skill. It runs before the counter
    // is read, so the figure per frame shows only repeated work.
    frame();
    const long long sortsBefore = tab.milestoneSorts;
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
    state.counters["limit_ratio"] = ms / runs / kSkillsLimitMs;
    state.counters["skills"] = static_cast<double>(database.skills().size());
    state.counters["milestone_groups"] = static_cast<double>(database.milestones().size());
    state.counters["known_amplifiers"] = static_cast<double>(known.size());
    state.counters["milestone_sorts_per_frame"] = static_cast<double>(tab.milestoneSorts - sortsBefore) / runs;
    playerEntityId = 0;
}

void BM_TradingFrame(benchmark::State& state)
{
    if (!loadCoreDefinitions({})) {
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
    for (int image : {1, 5, 6, 21, 22, 23, 24, 25, 26, 27, 102, 123, 142, 143, 145, 155, 156, 157, 168})
        assets.uiImages[image] = screenBenchTexture(static_cast<std::uint32_t>(6000 + image));
    for (int sheet : {2, 25, 30, 40})
        assets.tileSheets[sheet] = Kelvane::TileSheet(screenBenchTexture(static_cast<std::uint32_t>(7000 + sheet)), 8, 8);
    MessageDatabase& texts = MessageDatabase::instance();
    std::ifstream messages(benchSourceRoot() / "data/mods/core_2/messages.json");
    texts.document = nlohmann::json::parse(messages);
    texts.readSections(true);

    EntityDatabase& database = EntityDatabase::instance();
    // The list is taken from the definitions once for building the scene, and only the ids are
    // kept. The screen's own taking of the goods is counted separately in tradeGoodsBuilds.
    const nlohmann::json goods = database.tradeGoods();
    std::vector<std::string> goodIds;
    for (const nlohmann::json& good : goods)
        goodIds.push_back(good.at("id").get<std::string>());
    // spawn() and the resource requests take remainders by the number of goods, so an empty list
    // must end the row here.
    if (goodIds.empty()) {
        state.SkipWithError("the core mod has no trade goods");
        return;
    }
    Manager manager;
    manager.registerComponents();
    Kelvane::InputManager input;
    input.pointer = {1919.0f, 0.0f};
    manager.inputManager = &input;
    // Coordinates far outside any level, since the spawned goods belong in backpacks and in the
    // family's stock and not on a tile.
    const Kelvane::GridPosition offMap{-10000000, -10000000, -10000000};
    // The factory hands out the game registry's ids: it learns of the ones this registry gave itself.
    const auto spawn = [&](std::size_t k) {
        // Taking the larger of the two counters only ever raises the game registry's. With 120
        // here and 80 there it becomes 120, so the factory does not hand out an id that this
        // manager has already given away.
        Manager::instance().entityCounter = std::max(Manager::instance().entityCounter, manager.entityCounter);
        const int item = database.createEntity(goodIds[k % goodIds.size()], offMap, manager);
        // Some goods may come from the factory without a Value, so one is added before the price
        // is set. Prices follow k, which makes neighbouring goods differ: k = 0 costs 100 and k =
        // 1049 costs 1149. An id of 0 gets no components and is passed on as it is.
        if (item != 0 && !manager.has<Value>(item))
            manager.addComponent(item, Value{});
        if (item != 0)
            manager.getComponent<Value>(item).price = 100 + static_cast<int>(k);
        return item;
    };
    FactionRegistry& factions = FactionRegistry::instance();
    {
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    Faction settlement;
    settlement.id = 1;
    settlement.kind = static_cast<int>(FactionKind::Settlement);
    settlement.name = "Millbrook";
    // Settlement and family can both use id 1 because they are kept in separate maps. The family's
    // parentId points to the settlement, and the partner's Member points to the family.
    factions.settlements[1] = settlement;
    Faction family;
    family.id = 1;
    family.kind = static_cast<int>(FactionKind::Family);
    family.name = "Ashgrove";
    family.parentId = 1;
    // Wealth here and the gold of each owner below are far above the highest price spawn() sets,
    // which is 2149, so no single good is beyond either side's means.
    family.wealth = 1000000;
    for (const std::string& id : goodIds)
        family.resources[id] = 50.0;
    // The items are created and added before the family is copied into the registry. Anything
    // added to this local variable after the copy would not reach the screen.
    for (std::size_t k = 0; k < 100; ++k)
        family.items.insert(static_cast<unsigned>(spawn(k)));
    factions.families[1] = family;

    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    manager.addComponent(player, Statistics{});
    manager.addComponent(player, Name("player", "Maren", "", "", ""));
    const int partner = manager.createEntity();
    Member member;
    member.family = 1;
    manager.addComponent(partner, member);
    // The player must stay first, since index 0 receives 100 goods and each companion 50, which
    // makes the 200 in all. The factor of 1000 separates the owners' ranges, so the first
    // companion's goods cost from 1100 and the second's from 2100.
    std::vector<int> owners{player};
    for (int companion = 0; companion < 2; ++companion) {
        const int entity = manager.createEntity();
        manager.addComponent(entity, Party{});
        owners.push_back(entity);
    }
    for (std::size_t owner = 0; owner < owners.size(); ++owner) {
        Equipment equipment;
        const std::size_t count = owner == 0 ? 100 : 50;
        equipment.backpack.assign(count, 0u);
        for (std::size_t k = 0; k < count; ++k)
            equipment.backpack[k] = static_cast<std::uint32_t>(spawn(owner * 1000 + k));
        equipment.gold = 1000000;
        manager.addComponent(owners[owner], equipment);
    }
    // State and target are set before the screen is built, so it finds a trade with the partner
    // already under way.
    manager.getComponent<Player>(player).state = PlayerState::Trading;
    manager.getComponent<Player>(player).interactionTarget = partner;
    playerEntityId = player;

    TradingScreen screen(manager);
    const Equipment& own = manager.getComponent<Equipment>(player);
    // The deal is put together from three sources, ten lines each: the player's goods, the
    // family's items and its stock. The calls are the screen's own, so the lines pass through the
    // same code as in play.
    for (std::size_t k = 0; k < 10; ++k)
        screen.addPlayerOffer(static_cast<int>(own.backpack[k]), 1, 1);
    std::size_t line = 0;
    // The items are held in a container walked in its own order, so a counter ends the loop when
    // the eleventh is reached.
    for (const unsigned item : factions.families.at(1).items) {
        if (line++ == 10)
            break;
        screen.addTraderItem(static_cast<int>(item));
    }
    for (std::size_t k = 0; k < 10; ++k)
        screen.addResourceRequest(goodIds[k % goodIds.size()], 1, 50);
    const auto frame = [&] {
        screen.input();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        screen.drawUI(renderer);
        renderer.end();
    };
    // The first frame takes the trade goods from the definitions. Reading the counter afterwards
    // leaves that one time out, so any later taking shows up as more than 0 per frame.
    frame();
    const long long buildsBefore = screen.tradeGoodsBuilds;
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
    state.counters["limit_ratio"] = ms / runs / kTradingLimitMs;
    // Adds up the lines the screen really holds. A value below 30 means that some were refused or
    // merged and that the time belongs to a smaller deal.
    state.counters["deal_lines"] = static_cast<double>(screen.playerOffer.size() + screen.traderRequest.size() +
                                                       screen.resourceRequest.size());
    state.counters["trade_goods_taken_per_frame"] = static_cast<double>(screen.tradeGoodsBuilds - buildsBefore) / runs;
    {
        // Empties the shared faction registry again, so the settlement and family made here do not
        // reach the stash row, which runs next.
        WorldWriteLock guard(factions.lock);
        factions.reset();
    }
    playerEntityId = 0;
}

} // namespace screenbench

// The rows run in the order they are registered, and the names given here replace the function
// names in the output and in filters. The unit applies to the library's own time columns; the
// counters are already in milliseconds or plain numbers.
BENCHMARK(screenbench::BM_EquipmentFrame)->Name("Equipment")->Unit(benchmark::kMillisecond);
BENCHMARK(screenbench::BM_CraftingTabFrame)->Name("Crafting")->Unit(benchmark::kMillisecond);
BENCHMARK(screenbench::BM_TradingFrame)->Name("Trading")->Unit(benchmark::kMillisecond);
BENCHMARK(screenbench::BM_StashFrame)->Name("Stash")->Unit(benchmark::kMillisecond);
// Last: it loads the whole core mod, which the rows above do not expect.
BENCHMARK(screenbench::BM_SkillsTabFrame)->Name("Skills")->Unit(benchmark::kMillisecond);
