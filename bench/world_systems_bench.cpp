// The timed world systems at their heaviest frames, each wanted within 4 ms:
// - effects progressing on 1,000 entities, 100 of them burning and 50 casting an aura;
// - 50 deaths carried out in one frame among 1,000 creatures that must forget those they saw;
// - a respawn pass over 200 due resources.
// Each row also times, in the same run, the least such a frame must do (a walk over the same entities
// reading what the system reads): "ratio" is the frame over that walk, "of_target" the frame over 4 ms.
// A last row wakes the player after the easiest difficulty's death, 8,000 minutes on, and counts the
// frames until 100 creatures have caught up with the clock.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/ai/StandInWalker.h"
#include "CoreDefinitions.h"
#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Dialogue.h"
#include "components/Effects.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/RandomResource.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/living/OnDeath.h"
#include "systems/living/ProgressEffects.h"
#include "systems/living/ResourceRespawner.h"

namespace worldsystemsbench {

using BenchClock = std::chrono::steady_clock;

// The wanted time of one frame. reportRow divides by it, so "of_target" stays at most 1 while a
// frame keeps within 4 ms.
constexpr double kTargetMs = 4.0;
// scatter wraps its steps at this side less 16, so another side changes both where entities stand
// and how many share a tile.
constexpr int kLevelSide = 128;
// The bare walks of the effects and respawn rows repeat this many times too, and both sides are
// divided down to one frame before they are compared.
constexpr int kFramesPerRun = 20;

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Builds the level apart and then installs it as the one loaded level, at the origin of region 0.
// It has to run before livingEntity, which pushes bodies onto the installed map.
void buildGrassLevel(Manager& manager)
{
    LocalMap level({kLevelSide, kLevelSide});
    for (int x = 0; x < kLevelSide; ++x)
        for (int y = 0; y < kLevelSide; ++y) {
            TileLayer grass;
            grass.name = "grass";
            level.pushLayer(grass, {x, y, 0});
        }
    level.changed = true;
    level.computeAreas(manager);
    RegionMap& map = RegionMap::instance();
    // Levels left by an earlier row go before the new one is set, as RegionMap is shared by the
    // whole process.
    map.clearLevelMaps();
    map.setLevelMap(level, {0, 0, 0});
    map.regionIndex = 0;
}

// Spreads entities without random draws, so every run has the same layout. For i = 20, x is 8 +
// 140 % 112 = 36 and y is 8 + 260 % 112 = 44. The pattern repeats after 112 values, so 1,000
// entities share 112 tiles, eight or nine on each. Coordinates stay within 8 to 119, clear of the
// level's edges.
Kelvane::GridPosition scatter(int i)
{
    return {8 + (i * 7) % (kLevelSide - 16), 8 + (i * 13) % (kLevelSide - 16), 0};
}

// Makes a being known in two places: the manager holds its components, and the map holds a layer
// with its id. Both use scatter(i) and must agree on the tile.
int livingEntity(Manager& manager, int i)
{
    const int entity = manager.createEntity();
    manager.addComponent(entity, Name("bench_being", "Being", "", "", ""));
    manager.addComponent(entity, Position2D(scatter(i), 0));
    manager.addComponent(entity, Actor{});
    Health health;
    // Far more health than the rows use up, so a being dies when a row sets its health to zero and
    // not by chance.
    health.current = health.maximum = 1.0e9f;
    manager.addComponent(entity, health);
    TileLayer body;
    body.entityId = entity;
    body.name = "bench_being";
    RegionMap::instance().pushLayer(body, scatter(i));
    return entity;
}

// Both times must be means for one frame, not totals. A frame of 3 ms over a bare walk of 0.5 ms
// gives an "of_target" of 0.75 and a "ratio" of 6.
void reportRow(benchmark::State& state, double frameMs, double bareMs)
{
    state.counters["frame_ms"] = frameMs;
    state.counters["of_target"] = frameMs / kTargetMs;
    state.counters["ratio"] = frameMs / bareMs;
}

// Sets up the entities once, times the bare walk, then times the system over 5 iterations of 20
// frames. The means come from its own clock readings around update, so clearing the queue is left
// out of them.
void BM_EffectsOnAThousandEntities(benchmark::State& state)
{
    Manager manager;
    manager.registerComponents();
    buildGrassLevel(manager);
    Ability glow;
    glow.id = "bench_glow";
    glow.effects.push_back({EffectKind::Regeneration, EffectValue::ofFloat(1.0f)});
    // The aura names its ability by id, so the ability has to be in the database before the system
    // runs.
    AbilityDatabase::instance().replaceAbilities({{glow.id, glow}});
    WorldClock::instance().minute = 100.0f;
    // The groups do not overlap: 0 to 49 cast the aura, 50 to 149 burn, and the other 850 carry
    // just the lasting effect.
    for (int i = 0; i < 1000; ++i) {
        const int entity = livingEntity(manager, i);
        Effects effects;
        Ability lasting;
        lasting.id = "bench_lasting";
        // The clock goes from minute 100 to 200 over the 100 frames, so an end at 1,000,000 keeps
        // the load the same from first frame to last.
        lasting.duration = 1.0e6f;
        if (i < 50)
            lasting.namedEffects = {{EffectKind::Aura, glow.id}};
        effects.activeEffects.push_back({lasting, 1.0e6f});
        if (i >= 50 && i < 150) {
            DamageOverTime burn;
            burn.minAmount = burn.maxAmount = 1000000;
            burn.damageType = 1;
            burn.endTime = 1.0e6f;
            burn.lastTick = 0.0f;
            effects.damageOverTime[1] = burn;
        }
        manager.addComponent(entity, effects);
    }
    const auto bareStart = BenchClock::now();
    double sink = 0.0;
    for (int frame = 0; frame < kFramesPerRun; ++frame)
        for (int entity : manager.getStorage<Effects>().direct) {
            const Effects& effects = manager.getComponent<Effects>(entity);
            sink += static_cast<double>(effects.activeEffects.size() + effects.damageOverTime.size()) +
                    manager.getComponent<Health>(entity).current;
        }
    benchmark::DoNotOptimize(sink);
    const double bare = millisecondsSince(bareStart) / kFramesPerRun;
    ProgressEffects system(manager);
    double measured = 0.0;
    int frames = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerRun; ++frame) {
            // A minute a frame: every entity takes its minute step and every burn ticks.
            WorldClock::instance().minute += 1.0f;
            // Emptied before the clock starts, so animations queued by one frame neither pile up
            // nor count towards the next.
            manager.animationQueue.clear();
            const auto start = BenchClock::now();
            system.update(16.0f);
            measured += millisecondsSince(start);
            ++frames;
        }
    }
    manager.animationQueue.clear();
    // The database, the map and the clock outlive this function, unlike the manager, and are put
    // back for the row that runs next.
    AbilityDatabase::instance().clear();
    RegionMap::instance().clearLevelMaps();
    WorldClock::instance().minute = 0.0f;
    reportRow(state, measured / frames, bare);
}
BENCHMARK(BM_EffectsOnAThousandEntities)->Iterations(5)->Unit(benchmark::kMillisecond);

// Deaths use up their entities, so each iteration makes 50 new ones and has the creatures notice
// them while timing is paused. Then a single update carries out all 50.
void BM_FiftyDeathsAmongAThousandCreatures(benchmark::State& state)
{
    Manager manager;
    manager.registerComponents();
    buildGrassLevel(manager);
    std::vector<int> creatures;
    for (int i = 0; i < 1000; ++i) {
        const int entity = livingEntity(manager, i);
        manager.addComponent(entity, ArtificialIntelligence{});
        creatures.push_back(entity);
    }
    // Each creature has seen and noticed those of the doomed within its sight, 10 tiles.
    const auto knowTheDoomed = [&](const std::vector<int>& doomed) {
        for (int creature : creatures) {
            // The ids were gathered once before the loop, so each is checked again before its
            // component is read.
            if (!manager.has<ArtificialIntelligence>(creature))
                continue;
            const Kelvane::GridPosition seer = manager.getComponent<Position2D>(creature).grid();
            ArtificialIntelligence& ai = manager.getComponent<ArtificialIntelligence>(creature);
            for (int dead : doomed) {
                const Kelvane::GridPosition seen = manager.getComponent<Position2D>(dead).grid();
                // The larger of the two axis distances counts, so a square is seen and not a
                // circle: 10 across and 4 down is within sight, 11 across and 0 down is not.
                // Height is ignored.
                if (std::max(std::abs(seen.x - seer.x), std::abs(seen.y - seer.y)) > 10)
                    continue;
                ai.visible.insert(static_cast<std::uint32_t>(dead));
                ai.awareness[static_cast<std::uint32_t>(dead)] = 1.0f;
            }
        }
    };
    const int player = manager.createEntity();
    manager.addComponent(player, Player{});
    manager.addComponent(player, Dialogue{});
    playerEntityId = player;
    OnDeath system(manager);
    double measured = 0.0;
    double bare = 0.0;
    int frames = 0;
    // Runs on across iterations, so the second fifty start at scatter(50), tile (22, 98), and not
    // again at scatter(0).
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<int> doomed;
        for (int n = 0; n < 50; ++n) {
            const int entity = livingEntity(manager, next++);
            manager.addComponent(entity, ArtificialIntelligence{});
            Health& health = manager.getComponent<Health>(entity);
            // No damage is dealt here, so the row itself does both halves of a death: health at
            // zero and the id among the candidates.
            health.current = 0.0f;
            manager.deathCandidates.insert(entity);
            doomed.push_back(entity);
        }
        knowTheDoomed(doomed);
        // Looks up each doomed id in every mind, the doomed ones' own included: 1,050 times 50, or
        // 52,500 lookups, in the first iteration.
        const auto bareStart = BenchClock::now();
        std::size_t sink = 0;
        for (int entity : manager.getStorage<ArtificialIntelligence>().direct)
            for (int dead : doomed)
                sink += manager.getComponent<ArtificialIntelligence>(entity).awareness.count(static_cast<std::uint32_t>(dead));
        benchmark::DoNotOptimize(sink);
        bare += millisecondsSince(bareStart);
        state.ResumeTiming();
        const auto start = BenchClock::now();
        system.update(16.0f);
        measured += millisecondsSince(start);
        ++frames;
        // A frame that put off some of its deaths would look faster than it is, so leftovers fail
        // the row.
        if (!manager.deathCandidates.empty())
            state.SkipWithError("deaths were left over");
        // The player lives through all iterations, so its pending dialogue is emptied to give each
        // one the same start.
        manager.getComponent<Dialogue>(player).pending.clear();
    }
    // The id belongs to this function's manager and would mean nothing to the next one.
    playerEntityId = 0;
    manager.animationQueue.clear();
    RegionMap::instance().clearLevelMaps();
    reportRow(state, measured / frames, bare / frames);
}
BENCHMARK(BM_FiftyDeathsAmongAThousandCreatures)->Iterations(20)->Unit(benchmark::kMillisecond);

// Times the same pass again and again by moving the clock on before it and removing what it made
// afterwards.
void BM_RespawnPassOverTwoHundredSources(benchmark::State& state)
{
    // Static, so the definitions load once however often the benchmark library calls this
    // function, and a failed load skips each of those calls.
    static const bool loaded = loadCoreDefinitions({"core_2_Acorns", "core_2_Fieldstone"});
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    Manager manager;
    manager.registerComponents();
    buildGrassLevel(manager);
    const int player = newSceneEntity(manager);
    manager.addComponent(player, Player{});
    playerEntityId = player;
    WorldClock& clock = WorldClock::instance();
    clock.minute = 10.0f;
    // 200 sources on 112 places leave two sources on 88 of the tiles.
    for (int i = 0; i < 200; ++i) {
        const int source = newSceneEntity(manager);
        manager.addComponent(source, Position2D(scatter(i), 0));
        RandomResource resource;
        resource.entities = {"core_2_Acorns", "core_2_Fieldstone"};
        resource.minDistance = 1;
        // With sources between 8 and 119, a reach of 4 tiles stays between 4 and 123, inside the
        // level.
        resource.maxDistance = 4;
        resource.respawnRate = 1.0;
        resource.spawnChance = 100.0;
        resource.spawnRolls = 3;
        // Names the one kind of ground buildGrassLevel lays, so the ground's name rules out no
        // tile.
        resource.spawnAt = {"grass"};
        resource.spawnMultiply = 25.0;
        manager.addComponent(source, resource);
    }
    const auto bareStart = BenchClock::now();
    double sink = 0.0;
    for (int frame = 0; frame < kFramesPerRun; ++frame)
        for (int source : manager.getStorage<RandomResource>().direct)
            sink += static_cast<double>(manager.getComponent<Position2D>(source).x) +
                    manager.getComponent<RandomResource>(source).respawnRate;
    benchmark::DoNotOptimize(sink);
    const double bare = millisecondsSince(bareStart) / kFramesPerRun;
    ResourceRespawner system(manager);
    double measured = 0.0;
    int frames = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < kFramesPerRun; ++frame) {
            // Two minutes against a respawn rate of 1.0, to have the sources due again at every
            // pass.
            clock.minute += 2.0f;
            const auto start = BenchClock::now();
            system.update(16.0f);
            measured += millisecondsSince(start);
            ++frames;
            // What the pass made goes again, so that every pass finds the same open ground.
            state.PauseTiming();
            // Whatever has a Glyph is taken for a product of the pass, so a source or player given
            // one in the setup would be destroyed too.
            for (int made : manager.getEntities(Kelvane::componentTypeId<Glyph>)) {
                // The tile is read from the entity's own position, so the map has to let go of it
                // before the entity is destroyed.
                RegionMap::instance().removeEntityAt(made, manager.getComponent<Position2D>(made).grid());
                manager.destroyEntity(made);
            }
            state.ResumeTiming();
        }
    }
    playerEntityId = 0;
    clock.minute = 0.0f;
    RegionMap::instance().clearLevelMaps();
    reportRow(state, measured / frames, bare);
}
BENCHMARK(BM_RespawnPassOverTwoHundredSources)->Iterations(5)->Unit(benchmark::kMillisecond);

// After the revival the clock stands 8,000 minutes on; the creatures work off their backlog frame by
// frame. The row counts those frames (capped) and their mean time.
void BM_FramesUntilCaughtUpAfterRevival(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions({"core_2_Red_Deer"});
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    // Ends the wait if some creature never catches up.
    constexpr int kFrameCap = 3000;
    double frames = 0.0;
    double frameMs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Manager manager;
        manager.registerComponents();
        // The clock and the random numbers are shared state, so both are reset before anything is
        // made, to start each iteration alike.
        WorldClock::instance() = WorldClock{};
        Kelvane::seedRandom(3);
        buildGrassLevel(manager);
        const int player = newSceneEntity(manager);
        manager.addComponent(player, Name("player", "Player", "", "", ""));
        manager.addComponent(player, Position2D({64, 64, 0}, 0));
        manager.addComponent(player, Actor{});
        manager.addComponent(player, Player{});
        manager.addComponent(player, Health{});
        playerEntityId = player;
        // An id of 0 means no deer was made, and nothing is pushed for it. As 100 is below the
        // pattern's 112, each deer has a tile to itself.
        for (int i = 0; i < 100; ++i)
            if (const int deer = EntityDatabase::instance().createEntity("core_2_Red_Deer", scatter(i), manager, 0, 0))
                RegionMap::instance().pushLayer(makeTileEntry(manager, deer), scatter(i));
        // Comes after the deer are made, so that they fall behind the clock.
        WorldClock::instance().advance(8000.0f);
        // Brings the player up to the new minute, which leaves the backlog to the creatures.
        manager.getComponent<Actor>(player).time = WorldClock::instance().minute;
        StandInTurn turn(manager);
        state.ResumeTiming();
        const auto start = BenchClock::now();
        int frame = 0;
        while (frame < kFrameCap && !manager.actorsCaughtUp(WorldClock::instance().minute)) {
            turn.sight.update(16.0f);
            turn.planner.update(16.0f);
            turn.movement.update(16.0f);
            turn.walker.update();
            ++frame;
        }
        // With everyone caught up at the start, frame is 0, and the max keeps the division valid.
        // 600 ms over 300 frames adds 2 ms.
        frameMs += millisecondsSince(start) / std::max(frame, 1);
        frames += frame;
        state.PauseTiming();
        RegionMap::instance().clearLevelMaps();
        playerEntityId = 0;
        state.ResumeTiming();
    }
    WorldClock::instance() = WorldClock{};
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs / static_cast<double>(state.iterations());
    // Compares the mean, so with more iterations it would read 1 only if every one of them ran to
    // the cap.
    state.counters["capped"] = frames / static_cast<double>(state.iterations()) >= kFrameCap ? 1.0 : 0.0;
}
BENCHMARK(BM_FramesUntilCaughtUpAfterRevival)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace worldsystemsbench
