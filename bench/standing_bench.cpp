// A game standing still: the update pass of every system the game composes, frame after frame, while
// the player stands on a 192-tile level among 300 deer and wolves and gives no input. Nothing changes
// but the frame's clock, so what a frame costs here is what the game's systems work out again for
// nothing. The drawing of such a frame is the world and HUD rows' (hud_bench); under a software
// driver most of a standing frame's processor time is the driver's. "frame_ms" is the thread's
// processor time of one update pass, "first_ms" the first pass's, which settles what a new level
// needs once. No target: a standing update is wanted far below a frame's 16.7 ms.

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "CoreDefinitions.h"
#include "Kelvane/input/InputManager.h"
#include "components/Actor.h"
#include "components/Health.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "ui/GameSetUp.h"

namespace standingbench {

constexpr int kSide = 192;
constexpr int kCreatures = 300;
constexpr int kFrames = 120;

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void buildLevel()
{
    LocalMap level({kSide, kSide});
    for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
            TileLayer floor;
            floor.name = "floor";
            floor.visible = true;
            level.pushLayer(floor, {x, y, 0});
        }
    RegionMap& region = RegionMap::instance();
    region.clearLevelMaps();
    region.setLevelMap(level, {0, 0, 0});
    region.currentLevel = {0, 0, 0};
    region.regionIndex = 0;
}

int buildScene(Manager& manager)
{
    buildLevel();
    WorldClock::instance() = WorldClock{};
    WorldClock::instance().phase = 5;
    const Kelvane::GridPosition home{96, 96, 0};
    const int player = newSceneEntity(manager);
    manager.addComponent(player, Name("player", "Player", "", "", ""));
    manager.addComponent(player, Position2D(home, 0));
    manager.addComponent(player, Actor{});
    manager.addComponent(player, Player{});
    manager.addComponent(player, Health{});
    manager.addComponent(player, Moveable{});
    manager.addComponent(player, Sight{});
    TileLayer body;
    body.entityId = player;
    body.name = "player";
    body.blocksMovement = true;
    RegionMap::instance().pushLayer(body, home);
    playerEntityId = player;
    std::mt19937_64 placing(9);
    for (int placed = 0; placed < kCreatures;) {
        const Kelvane::GridPosition at{static_cast<int>(placing() % kSide),
                                       static_cast<int>(placing() % kSide), 0};
        if (at == home || !RegionMap::instance().isPassable(manager, at, true, true))
            continue;
        const char* id = placed % 5 == 0 ? "core_2_Grey_Wolf" : "core_2_Red_Deer";
        const int entity = EntityDatabase::instance().createEntity(id, at, manager, 0, 0);
        if (entity != 0)
            RegionMap::instance().pushLayer(makeTileEntry(manager, entity), at);
        ++placed;
    }
    return player;
}

void BM_StandingFrame(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions({"core_2_Grey_Wolf", "core_2_Red_Deer"});
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    Manager& manager = Manager::instance();
    Kelvane::InputManager input;
    SystemFactoryTable table;
    installGameSystems(table);
    double frameMs = 0.0;
    double firstMs = -1.0;
    for (auto _ : state) {
        state.PauseTiming();
        manager.reset();
        manager.registerComponents();
        manager.inputManager = &input;
        buildScene(manager);
        manager.registerSystems(table);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            const double begun = cpuMilliseconds();
            input.beginFrame();
            manager.updateSystems(16.7f);
            const double spent = cpuMilliseconds() - begun;
            if (frame != 0)
                frameMs += spent;
            else if (firstMs < 0)
                firstMs = spent;
        }
    }
    manager.reset();
    RegionMap::instance().clearLevelMaps();
    playerEntityId = 0;
    state.counters["frame_ms"] = frameMs / static_cast<double>(state.iterations() * (kFrames - 1));
    state.counters["first_ms"] = firstMs;
    state.counters["systems"] = static_cast<double>(table.size());
}

} // namespace standingbench

BENCHMARK(standingbench::BM_StandingFrame)->Iterations(3)->Unit(benchmark::kMillisecond);
