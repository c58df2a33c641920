// The settlement tab of the in-game menu: one whole frame of the tab (selector, frames, families and
// buildings panels) for a settlement of 40 families, 60 buildings and 300 workers in a 1920 x 1080
// window, which should stay within 4 ms ("limit", at most 1 when met); and one worker put into a
// building and taken out again, within 1 ms for the pair ("limit" likewise). With trade: the same
// frame with 200 caravans registered (30 of them the settlement's) and 60 goods in its stock, within
// 4 ms; and the destination chooser opened on a world of the history's medium size (100 settlements
// on 20 x 20 regions, every one a candidate), within 50 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Glyph.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "core/maps/RegionMap.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/world/RegionListLock.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"

namespace {

// Times a settlement screen and its worker edits on a synthetic world built in memory. Each
// benchmark makes its own scene, whose constructor fills the process-wide settings, assets,
// definitions and registries before any timing starts. The trade and chooser benchmarks then add
// towns, stock and caravans to that scene. Times are added up by hand from the steady clock, and
// each "limit" counter is the mean time divided by the allowed one. Since the registries outlive a
// scene, the fill methods clear them first, and the settlement has to be filled before the trade.
constexpr const char* kSettlementBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSettlementBenchFamilies = 40;
constexpr int kSettlementBenchBuildings = 60;
constexpr int kSettlementBenchWorkers = 300;
constexpr int kSettlementBenchWorldSide = 20;
constexpr int kSettlementBenchTowns = 100;
constexpr int kSettlementBenchCaravans = 200;
constexpr int kSettlementBenchOwnCaravans = 30;
constexpr int kSettlementBenchGoods = 60;

// Sets only an id and a 32 x 32 size. No image is loaded or uploaded here, so the asset tables can
// be filled without the game's picture files.
Kelvane::Texture settlementBenchTexture(std::uint32_t id)
{
    Kelvane::Texture texture;
    texture.id = id;
    texture.width = 32;
    texture.height = 32;
    return texture;
}

struct SettlementBenchScene
{
    Kelvane::RecordingGpuBackend gpu;
    // Member order matters here. The scope is built after the backend it refers to and before the
    // renderer, and destruction runs in reverse, so the renderer is gone before the scope ends and
    // the scope ends before the backend goes. The screen likewise comes after the manager it is
    // given.
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::InputManager input;
    Manager manager;
    Kelvane::Renderer renderer;
    SettlementScreen screen{manager};
    int settlementId = 0;
    unsigned firstBuilding = 0;
    // Zero means not chosen yet; fillSettlement stores the first family's idle person here.
    int idlePerson = 0;

    SettlementBenchScene()
    {
        GlobalSettings::instance().resolution = {1920, 1080};
        GlobalSettings::instance().scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        // Images get ids from 1000 and tile sheets ids from 2000, so no two of these textures
        // share an id: image 157 becomes 1157, while sheet 2 becomes 2002.
        for (int image : {1, 9, 82, 83, 102, 110, 143, 144, 147, 155, 156, 157})
            assets.uiImages[image] = settlementBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {2, 23, 24, 25, 30, 54, 61, 65, 68}) {
            Kelvane::TileSheet tiles;
            tiles.init(settlementBenchTexture(static_cast<std::uint32_t>(2000 + sheet)), 4, 4);
            assets.tileSheets[sheet] = tiles;
        }
        for (int font : {0, 1, 2, 3})
            renderer.loadFont(font, kSettlementBenchFont, 14);
        renderer.initShaders();
        renderer.initSpriteBatch();
        manager.registerComponents();
        manager.inputManager = &input;
        const int player = manager.createEntity();
        manager.addComponent(player, Player{});
        playerEntityId = player;
        Race race;
        race.id = "bench_folk";
        race.baseEntities = {{1, "bench_recruit"}, {4, "bench_adult"}};
        CharacterDatabase::instance().setRace(race);
        // These are the ids the scene refers to by name: the two base entities of the race and the
        // occupation of the buildings. The definitions hold nothing but an id and a name.
        for (const char* id : {"bench_recruit", "bench_adult", "bench_worker"})
            EntityDatabase::instance().putDefinition({{"id", id}, {"name", id}});
        fillSettlement();
    }
    // The player id is a global that names an entity of this scene's manager, so it is cleared
    // before it could be read against another manager.
    ~SettlementBenchScene() { playerEntityId = 0; }

    // Writes only the person's side of the family and workplace links. The caller must add the
    // returned id to the family's members and, unless the workplace is 0, to the building's
    // workerIds, or the two sides disagree.
    int addPerson(int family, unsigned workplace)
    {
        const int person = manager.createEntity();
        manager.addComponent(person, Position2D({0, 0, 0}, 0));
        Name name;
        name.definitionId = "bench_adult";
        manager.addComponent(person, name);
        Humanoid humanoid;
        humanoid.race = "bench_folk";
        manager.addComponent(person, humanoid);
        manager.addComponent(person, Persona{});
        manager.addComponent(person, Glyph({GlyphFrame{0, Kelvane::WHITE, 0}}, false));
        Member member;
        member.family = family;
        member.workplace = workplace;
        manager.addComponent(person, member);
        return person;
    }

    // 20 buildings of the settlement's own, one building per family, 7 or 8 workers in each.
    void fillSettlement()
    {
        FactionRegistry& factions = FactionRegistry::instance();
        BuildingRegistry& buildings = BuildingRegistry::instance();
        // Both locks are held exclusively until the method returns, so they also cover the calls
        // to addPerson, which takes neither of them itself.
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
        // The benchmark library may call a benchmark function several times while it settles the
        // iteration count, and each call builds a new scene. Without this clearing, families and
        // buildings of an earlier scene would remain, pointing at entities of a destroyed manager.
        factions.reset();
        buildings.buildings.clear();
        Faction& settlement = factions.createSettlement("Benchford", 0, 0, "player");
        settlement.playerFounded = true;
        settlementId = settlement.id;
        for (int b = 0; b < kSettlementBenchBuildings; ++b) {
            BuildingDefinition record;
            record.id = "bench_workshop";
            record.name = "Workshop";
            record.workers = {0, 8};
            record.occupation = "bench_worker";
            record.image = 1;
            buildings.buildings[static_cast<unsigned>(1000 + b)] = record;
        }
        firstBuilding = 1000;
        // Buildings 1000 to 1019 go to the settlement and stay without workers; family f gets
        // building 1020 + f, up to 1059.
        for (int b = 0; b < kSettlementBenchBuildings - kSettlementBenchFamilies; ++b)
            factions.getSettlement(settlementId).buildings.insert(static_cast<unsigned>(1000 + b));
        int workers = 0;
        for (int f = 0; f < kSettlementBenchFamilies; ++f) {
            const int family = factions.createFamily({}, settlementId, 0, "bench_folk").id;
            const unsigned building = static_cast<unsigned>(1000 + kSettlementBenchBuildings - kSettlementBenchFamilies + f);
            factions.getFamily(family).buildings.insert(building);
            // The target is a running total, multiplied before it is divided so that rounding
            // never loses a worker. It goes 7, 15, 22, 30, which gives the families 7, 8, 7 and 8
            // workers, and for the last family it is exactly 300.
            const int target = kSettlementBenchWorkers * (f + 1) / kSettlementBenchFamilies;
            for (; workers < target; ++workers) {
                const int person = addPerson(family, building);
                factions.getFamily(family).members.insert(static_cast<unsigned>(person));
                buildings.buildings[building].workerIds.insert(static_cast<unsigned>(person));
            }
            // Each family also gets one member with workplace 0 who is in no building's workerIds,
            // so the scene holds 340 people besides the player.
            const int idle = addPerson(family, 0);
            factions.getFamily(family).members.insert(static_cast<unsigned>(idle));
            if (idlePerson == 0)
                idlePerson = idle;
        }
    }

    // A world of the history's medium size with towns on every fourth region, the settlement on
    // region 0; caravans and stock for the trade panels.
    void fillTrade()
    {
        {
            // The world is installed before the locks below are taken and before its region list
            // is fetched. Its 400 regions have indices 0 to 399, so the last town, on region 4 *
            // 99 = 396, still fits.
            std::vector<WorldRegion> regions(kSettlementBenchWorldSide * kSettlementBenchWorldSide);
            for (WorldRegion& region : regions)
                region.biome = 8;
            RegionMap::instance().installWorld(kSettlementBenchWorldSide, regions);
        }
        FactionRegistry& factions = FactionRegistry::instance();
        CaravanRegistry& caravans = CaravanRegistry::instance();
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {caravans.lock, LockMode::Exclusive},
                           {regionListLock(), LockMode::Exclusive}};
        WorldRegions& world = RegionMap::instance().worldRegions;
        world.getRegion(0).settlementId = settlementId;
        Faction& home = factions.getSettlement(settlementId);
        for (int g = 0; g < kSettlementBenchGoods; ++g) {
            const std::string good = "bench_good_" + std::to_string(g);
            EntityDatabase::instance().putDefinition({{"id", good}, {"name", good}});
            // Stock runs from 10 to 69, so the 10 of good 1 and 12 of good 4 in the trade frame's
            // pending caravan are covered by the 11 and 14 held here.
            home.resources[good] = 10.0 + g;
        }
        // Counting starts at 1 because the home settlement is already the first of the 100.
        for (int t = 1; t < kSettlementBenchTowns; ++t) {
            Faction& town = factions.createSettlement("Town " + std::to_string(t), t * 4, 3000, "bench_folk");
            town.resources = {{"bench_good_1", 50.0}, {"bench_good_2", 5.0}};
            world.getRegion(t * 4).settlementId = town.id;
        }
        caravans.reset();
        for (int c = 0; c < kSettlementBenchCaravans; ++c) {
            Caravan& caravan = caravans.createCaravan();
            // The first 30 caravans are based on region 0. For the rest, 1 + c % 99 lies between 1
            // and 99, so their home is a town's region and never 0: caravan 30 gets region 124 and
            // caravan 99 gets region 4.
            caravan.homeRegion = c < kSettlementBenchOwnCaravans ? 0 : 4 * (1 + c % 99);
            // As 7 and 99 share no factor, any 99 caravans in a row have 99 different targets.
            // None of them is region 0.
            caravan.targetRegion = 4 * (1 + (c * 7) % 99);
            // Index 1 is the middle entry, region 1, which has no settlement as it is not a
            // multiple of four. Every caravan is therefore between its two ends.
            caravan.path = {caravan.targetRegion, 1, caravan.homeRegion};
            caravan.pathIndex = 1;
            caravan.goods = {{"bench_good_1", 20}, {"bench_good_2", 30}, {"bench_good_3", 5}};
            // Coins run from -10 to 189, so the home settlement's 30 caravans include negative,
            // zero and positive sums.
            caravan.coins = c - 10;
            caravan.forSettlement = c % 2 == 0;
        }
    }

    // Runs one frame in the order begin, layout, input, draw and returns its wall time in
    // milliseconds. The scale passed to layout repeats the 3.0 set in the global settings, and the
    // rectangle fits the 1920 x 1080 resolution set there; change them together. No input events
    // are fed in, so each frame sees an idle player.
    double frameMs()
    {
        const auto start = std::chrono::steady_clock::now();
        renderer.spriteBatch->begin();
        screen.layout(Kelvane::Rect(12.0f, 12.0f, 1899.0f, 1005.0f), renderer, 3.0f);
        screen.input();
        screen.drawUI(renderer);
        benchmark::DoNotOptimize(renderer.spriteBatch.get());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_SettlementTabFrame(benchmark::State& state)
{
    SettlementBenchScene scene;
    // One frame is drawn and its time dropped, so that work done only on the first frame stays out
    // of the mean.
    scene.frameMs();
    double ms = 0.0;
    for (auto _ : state)
        ms += scene.frameMs();
    const double perFrame = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perFrame;
    state.counters["limit"] = perFrame / 4.0;
    state.counters["quads"] = static_cast<double>(scene.renderer.queuedQuads().size());
}

BENCHMARK(BM_SettlementTabFrame)->Unit(benchmark::kMillisecond);

void BM_SettlementTradeFrame(benchmark::State& state)
{
    SettlementBenchScene scene;
    scene.fillTrade();
    // Set before the untimed frame, so that frame already meets the same pending goods as the
    // timed ones.
    scene.screen.pendingCaravan.goods = {{"bench_good_1", 10}, {"bench_good_4", 12}};
    scene.frameMs();
    double ms = 0.0;
    for (auto _ : state)
        ms += scene.frameMs();
    const double perFrame = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perFrame;
    state.counters["limit"] = perFrame / 4.0;
}

BENCHMARK(BM_SettlementTradeFrame)->Unit(benchmark::kMillisecond);

void BM_SettlementChooserOpen(benchmark::State& state)
{
    SettlementBenchScene scene;
    scene.fillTrade();
    const std::map<std::string, int> goods{{"bench_good_1", 100}, {"bench_good_2", 40}, {"bench_good_3", 7},
                                           {"bench_good_4", 1}};
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // There is no untimed opening first, so the mean includes the cost of the very first one.
        scene.screen.chooser.computeCandidates(0, goods);
        benchmark::DoNotOptimize(scene.screen.chooser.candidates.data());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perOpening = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perOpening;
    state.counters["limit"] = perOpening / 50.0;
    // Taken from the last opening; a small number here would show that the time was measured on
    // less work than intended.
    state.counters["candidates"] = static_cast<double>(scene.screen.chooser.candidates.size());
}

BENCHMARK(BM_SettlementChooserOpen)->Unit(benchmark::kMillisecond);

void BM_SettlementAssignPair(benchmark::State& state)
{
    SettlementBenchScene scene;
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The two calls take person and building in opposite order, and as int and unsigned
        // convert silently, a swap would still compile. The building starts with no workers and
        // the person with no workplace; taking the worker out again lets the next pass repeat the
        // same edit.
        assignWorker(scene.manager, scene.idlePerson, scene.firstBuilding);
        unassignWorker(scene.manager, scene.firstBuilding, scene.idlePerson);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perPair = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perPair;
    state.counters["limit"] = perPair / 1.0;
}

// The unit affects only the library's own time columns; the "ms" counter stays in milliseconds.
BENCHMARK(BM_SettlementAssignPair)->Unit(benchmark::kMicrosecond);

} // namespace
