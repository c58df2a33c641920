// The settlement tab of the in-game menu: one whole frame of the tab (selector, frames, families and
// buildings panels) for a settlement of 40 families, 60 buildings and 300 workers in a 1920 x 1080
// window, which should stay within 4 ms ("limit", at most 1 when met); and one worker put into a
// building and taken out again, within 1 ms for the pair ("limit" likewise).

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
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "ui/settlement/SettlementEdits.h"
#include "ui/settlement/SettlementScreen.h"

namespace {

constexpr const char* kSettlementBenchFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSettlementBenchFamilies = 40;
constexpr int kSettlementBenchBuildings = 60;
constexpr int kSettlementBenchWorkers = 300;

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
    Kelvane::ScopedGpuBackend scope{gpu};
    Kelvane::InputManager input;
    Manager manager;
    Kelvane::Renderer renderer;
    SettlementScreen screen{manager};
    int settlementId = 0;
    unsigned firstBuilding = 0;
    int idlePerson = 0;

    SettlementBenchScene()
    {
        GlobalSettings::instance().resolution = {1920, 1080};
        GlobalSettings::instance().scaling = 3.0f;
        AssetRegistry& assets = AssetRegistry::instance();
        for (int image : {1, 9, 82, 83, 102, 110, 143, 155, 156, 157})
            assets.uiImages[image] = settlementBenchTexture(static_cast<std::uint32_t>(1000 + image));
        for (int sheet : {2, 23, 24, 30, 54}) {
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
        for (const char* id : {"bench_recruit", "bench_adult", "bench_worker"})
            EntityDatabase::instance().putDefinition({{"id", id}, {"name", id}});
        fillSettlement();
    }
    ~SettlementBenchScene() { playerEntityId = 0; }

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
        WorldLockSet locks{{factions.lock, LockMode::Exclusive}, {buildings.lock, LockMode::Exclusive}};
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
        for (int b = 0; b < kSettlementBenchBuildings - kSettlementBenchFamilies; ++b)
            factions.getSettlement(settlementId).buildings.insert(static_cast<unsigned>(1000 + b));
        int workers = 0;
        for (int f = 0; f < kSettlementBenchFamilies; ++f) {
            const int family = factions.createFamily({}, settlementId, 0, "bench_folk").id;
            const unsigned building = static_cast<unsigned>(1000 + kSettlementBenchBuildings - kSettlementBenchFamilies + f);
            factions.getFamily(family).buildings.insert(building);
            const int target = kSettlementBenchWorkers * (f + 1) / kSettlementBenchFamilies;
            for (; workers < target; ++workers) {
                const int person = addPerson(family, building);
                factions.getFamily(family).members.insert(static_cast<unsigned>(person));
                buildings.buildings[building].workerIds.insert(static_cast<unsigned>(person));
            }
            const int idle = addPerson(family, 0);
            factions.getFamily(family).members.insert(static_cast<unsigned>(idle));
            if (idlePerson == 0)
                idlePerson = idle;
        }
    }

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

void BM_SettlementAssignPair(benchmark::State& state)
{
    SettlementBenchScene scene;
    double ms = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        assignWorker(scene.manager, scene.idlePerson, scene.firstBuilding);
        unassignWorker(scene.manager, scene.firstBuilding, scene.idlePerson);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const double perPair = ms / static_cast<double>(state.iterations());
    state.counters["ms"] = perPair;
    state.counters["limit"] = perPair / 1.0;
}

BENCHMARK(BM_SettlementAssignPair)->Unit(benchmark::kMicrosecond);

} // namespace
