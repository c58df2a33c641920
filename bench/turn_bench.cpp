// One turn of the creatures on a 192-tile level with scattered walls: the player waits a minute and the
// creatures' sight, planner and movement run, with their steps taken, until every creature has caught up.
// Creatures come from the core mod's definitions: four in five are deer that wander, one in five are
// wolves that know of the player and close in from 5 to 60 tiles away. Rows: 1,000, 100 and 10
// creatures; 100 with the per-creature logs written; 1,000 with the player ringed by deer, so the
// wolves find no way to it. The frame budget of 16.7 ms is the baseline: "of_budget" is the turn's
// share of it; the plain, the ringed and the settlement turn are wanted within 12 ms ("of_target"), and the
// counters give the time of sight and of path searches, and the A* expansions, apart. A turn is timed by the
// thread's processor time; every run of a row must end as the first ("scene", the low half of its end's hash,
// compares two builds).
//
// A settlement row: 300 members of 20 work buildings, each with a workbench and a bed of their own, a
// third of them fishers with spots over water at the level's edge and some militia patrolling, among
// 700 deer and wolves, at day. Besides the turn and the A* expansions it counts how often the plans
// walked a whole storage. A second settlement row times a sight pass after that turn once the whole
// crowd has looked again from where it stands, as members standing at their work or idling do every
// turn ("sight_ms"), beside the same pass of a sight that keeps no views ("fresh_ms"; "ratio" the one
// over the other), and counts the creatures that moved in the turn ("moved").
//
// One update of the walking systems (turning, glides, tile steps) with 1,000 actors on a 192×192 level,
// all walking (wanted within 3 ms) and all idle (0.3 ms), and one look for falls over 5,000 lying items
// (1 ms). Each row also times, in the same run, the least such an update must do: a walk over the same
// actors or items reading their positions; "ratio" is the update over that walk, and "of_target" the
// update over its wanted time.
//
// One update of the melee system with 200 pairs of fighters exchanging blows (wanted within 5 ms), against
// the same walk over its actors.
//
// One step of the player's rest until healed among 1,000 creatures hunting the player (wanted within
// 1 ms), against the same walk.

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/ai/StandInWalker.h"
#include "CoreDefinitions.h"
#include "Kelvane/map/PathFinding.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "ai/AbilityPlans.h"
#include "ai/EscapePlans.h"
#include "ai/NeedPlans.h"
#include "ai/PursuitPlans.h"
#include "ai/WorkBuildings.h"
#include "ai/WorkPlans.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Item.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/RestingPlace.h"
#include "components/Sight.h"
#include "components/Stamina.h"
#include "components/Tags.h"
#include "components/Tool.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/actions/RestAndSleep.h"
#include "systems/combat/EntityAttack.h"
#include "systems/movement/DropToMapBelow.h"
#include "systems/movement/ProcessMoveAnimation.h"
#include "systems/movement/Rotation.h"
#include "systems/movement/TileMovement.h"

namespace {

constexpr int kTurnLevelSide = 192;
constexpr double kFrameBudgetMs = 16.7;
// What the ringed and the settlement turn may take, so that a loaded machine still holds the frame.
constexpr double kTurnTargetMs = 12.0;
const std::vector<std::string> kTurnCreatures{"core_2_Grey_Wolf",    "core_2_Red_Deer",
                                              "core_2_Tarn_Smith",   "core_2_Tarn_Fisher",
                                              "core_2_Tarn_Militia", "core_2_Fishing_Spot"};

// The thread's own time: on a shared machine the wall clock also counts the turns of other programs.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TurnScene
{
    int creatures;
    bool ringed;
};

// Whether every run of a row ended as its first: the figures of a row that does not repeat itself
// mean nothing. The scene's entities take new ids each run.
class SameEveryRun
{
  public:
    bool check(Manager& manager)
    {
        const std::uint64_t hash = standInSceneHash(manager, false);
        if (!first_)
            first_ = hash;
        return *first_ == hash;
    }
    // The low half of the first run's hash, as a counter: two builds of the same row compare by it.
    double shown() const { return first_ ? static_cast<double>(*first_ & 0xffffffffu) : 0.0; }

  private:
    std::optional<std::uint64_t> first_;
};

void placeOnLevel(Manager& manager, int entity, const Kelvane::GridPosition& at)
{
    RegionMap::instance().pushLayer(makeTileEntry(manager, entity), at);
}

void buildTurnLevel(Manager& manager)
{
    std::mt19937_64 walls(5);
    LocalMap level({kTurnLevelSide, kTurnLevelSide});
    for (int x = 0; x < kTurnLevelSide; ++x)
        for (int y = 0; y < kTurnLevelSide; ++y) {
            TileLayer floor;
            floor.name = "floor";
            level.pushLayer(floor, {x, y, 0});
            if (walls() % 40 == 0) {
                TileLayer wall;
                wall.name = "wall";
                wall.blocksMovement = true;
                wall.blocksLight = true;
                level.pushLayer(wall, {x, y, 0});
            }
        }
    std::fill(level.light.begin(), level.light.end(), 1.0f);
    level.changed = true;
    level.computeAreas(manager);
    RegionMap& region = RegionMap::instance();
    region.clearLevelMaps();
    region.setLevelMap(level, {0, 0, 0});
    region.currentLevel = {0, 0, 0};
}

int spawnCreature(Manager& manager, const std::string& id, const Kelvane::GridPosition& at)
{
    if (!RegionMap::instance().isPassable(manager, at, true, true))
        return 0;
    const int entity = EntityDatabase::instance().createEntity(id, at, manager, 0, 0);
    if (entity != 0)
        placeOnLevel(manager, entity, at);
    return entity;
}

int buildTurnScene(Manager& manager, const TurnScene& scene)
{
    manager.reset();
    manager.registerComponents();
    WorldClock::instance() = WorldClock{};
    WorldClock::instance().phase = 5;
    Kelvane::seedRandom(3);
    // Every plan that draws has an engine of its own; all start over, so each run repeats the first.
    AWander::random().seed(1);
    APatrol::random().seed(1);
    ARelaxAtHome::random().seed(1);
    AWorkingAtBuilding::random().seed(1);
    abilityPlanRandom().seed(1);
    buildTurnLevel(manager);

    const Kelvane::GridPosition home{96, 96, 0};
    RegionMap::instance().clearTile(home);
    TileLayer floor;
    floor.name = "floor";
    RegionMap::instance().pushLayer(floor, home);
    const int player = newSceneEntity(manager);
    manager.addComponent(player, Name("player", "Player", "", "", ""));
    manager.addComponent(player, Position2D(home, 0));
    manager.addComponent(player, Actor{});
    manager.addComponent(player, Player{});
    manager.addComponent(player, Health{});
    Tags tags;
    tags.tags = {"core_2_Folk"};
    manager.addComponent(player, tags);
    TileLayer body;
    body.entityId = player;
    body.name = "player";
    body.blocksMovement = true;
    RegionMap::instance().pushLayer(body, home);
    playerEntityId = player;
    if (scene.ringed)
        for (const glm::ivec3& step : TileDirections::ring3) {
            RegionMap::instance().clearTile(home + step);
            RegionMap::instance().pushLayer(floor, home + step);
            spawnCreature(manager, "core_2_Red_Deer", home + step);
        }

    std::mt19937_64 placing(9);
    const int wolves = scene.creatures / 5;
    for (int placed = 0; placed < wolves;) {
        const double angle = static_cast<double>(placing() % 3600) / 3600.0 * 6.283185307179586;
        const double distance = 5.0 + static_cast<double>(placing() % 56);
        const Kelvane::GridPosition at{home.x + static_cast<int>(std::lround(std::cos(angle) * distance)),
                                       home.y + static_cast<int>(std::lround(std::sin(angle) * distance)), 0};
        if (const int wolf = spawnCreature(manager, "core_2_Grey_Wolf", at)) {
            manager.getComponent<ArtificialIntelligence>(wolf).awareness[static_cast<std::uint32_t>(player)] = 0.0f;
            ++placed;
        }
    }
    for (int placed = 0; placed < scene.creatures - wolves;) {
        const Kelvane::GridPosition at{static_cast<int>(placing() % kTurnLevelSide),
                                       static_cast<int>(placing() % kTurnLevelSide), 0};
        if (spawnCreature(manager, "core_2_Red_Deer", at))
            ++placed;
    }
    return player;
}

void runTurns(benchmark::State& state, const TurnScene& scene, bool logging)
{
    static const bool loaded = loadCoreDefinitions(kTurnCreatures);
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    GlobalSettings::instance().debugEnabled = logging;
    Manager manager;
    double turnMs = 0.0;
    double sightMs = 0.0;
    double pathMs = 0.0;
    double expansions = 0.0;
    double searches = 0.0;
    SameEveryRun repeats;
    for (auto _ : state) {
        state.PauseTiming();
        const int player = buildTurnScene(manager, scene);
        StandInTurn turn(manager);
        Kelvane::levelSearchStats() = {};
        const double begun = cpuMilliseconds();
        state.ResumeTiming();
        turn.wait(player);
        state.PauseTiming();
        turnMs += cpuMilliseconds() - begun;
        if (!repeats.check(manager)) {
            state.SkipWithError("a run from the same seed ended differently");
            break;
        }
        sightMs += turn.sightMs;
        pathMs += Kelvane::levelSearchStats().milliseconds;
        expansions += static_cast<double>(Kelvane::levelSearchStats().expansions);
        searches += static_cast<double>(Kelvane::levelSearchStats().searches);
        state.ResumeTiming();
    }
    GlobalSettings::instance().debugEnabled = false;
    RegionMap::instance().clearLevelMaps();
    playerEntityId = 0;
    const double runs = static_cast<double>(state.iterations());
    state.counters["turn_ms"] = turnMs / runs;
    state.counters["of_budget"] = turnMs / runs / kFrameBudgetMs;
    state.counters["fov_ms"] = sightMs / runs;
    state.counters["path_ms"] = pathMs / runs;
    state.counters["searches"] = searches / runs;
    state.counters["expansions"] = expansions / runs;
    state.counters["scene"] = repeats.shown();
}

void BM_CreatureTurn(benchmark::State& state)
{
    runTurns(state, {static_cast<int>(state.range(0)), false}, false);
    state.counters["of_target"] = state.counters["turn_ms"].value / kTurnTargetMs;
}

void BM_CreatureTurnLogged(benchmark::State& state)
{
    runTurns(state, {static_cast<int>(state.range(0)), false}, true);
}

void BM_CreatureTurnRinged(benchmark::State& state)
{
    runTurns(state, {static_cast<int>(state.range(0)), true}, false);
    state.counters["of_target"] = state.counters["turn_ms"].value / kTurnTargetMs;
}

constexpr int kSettlementBuildings = 20;
constexpr int kSettlementMembers = 300;
constexpr int kSettlementOthers = 700;

// A thing of the settlement made by hand: beds and workbenches have no definition of their own here.
int settlementThing(Manager& manager, const char* id, const Kelvane::GridPosition& at, bool blocks)
{
    const int entity = newSceneEntity(manager);
    manager.addComponent(entity, Name(id, id, "", "", ""));
    manager.addComponent(entity, Position2D(at, 0));
    TileLayer layer;
    layer.entityId = entity;
    layer.name = id;
    layer.blocksMovement = blocks;
    RegionMap::instance().pushLayer(layer, at);
    return entity;
}

// Four rows of five buildings, 8 by 8 tiles, cleared of walls; fifteen members each.
int buildSettlementScene(Manager& manager)
{
    const int player = buildTurnScene(manager, {kSettlementOthers, false});
    RegionMap& region = RegionMap::instance();
    BuildingRegistry& registry = BuildingRegistry::instance();
    WorldWriteLock guard(registry.lock);
    registry.reset();
    TileLayer floor;
    floor.name = "floor";
    int placed = 0;
    for (int b = 0; b < kSettlementBuildings; ++b) {
        const int left = 20 + (b % 5) * 32;
        const int top = 20 + (b / 5) * 40;
        const unsigned id = static_cast<unsigned>(b + 1);
        BuildingInstance building;
        building.id = id;
        building.mapName = "bench_workshop";
        building.region = 0;
        building.position = {left, top, 0};
        building.footprint = BuildingMapRect(left, top, 8, 8);
        registry.instances[id] = building;
        for (const Kelvane::GridPosition& tile : buildingTiles(building.footprint, 0))
            if (!region.isPassable(manager, tile, false, true)) {
                region.clearTile(tile);
                region.pushLayer(floor, tile);
            }
        const int bench = settlementThing(manager, "bench_workbench", {left + 4, top + 4, 0}, true);
        Tool tool;
        tool.qualities[14] = 1;
        manager.addComponent(bench, tool);
        for (int k = 0; k < kSettlementMembers / kSettlementBuildings; ++k) {
            // A third fish, a fifth of the rest patrol the building's border, the others work at the bench.
            const char* kind = k % 3 == 0   ? "core_2_Tarn_Fisher"
                               : k % 5 == 1 ? "core_2_Tarn_Militia"
                                            : "core_2_Tarn_Smith";
            const Kelvane::GridPosition at{left + k % 8, top + (k < 8 ? 0 : 8), 0};
            const int member = spawnCreature(manager, kind, at);
            if (member == 0)
                continue;
            Member& membership = manager.getOrAdd<Member>(member);
            membership.company = 1;
            membership.workplace = id;
            manager.getOrAdd<Crafter>(member);
            manager.getOrAdd<Equipment>(member);
            const int bed = settlementThing(manager, "bench_bed", {left + k % 8, top + 1 + k / 8, 0}, false);
            manager.addComponent(bed, RestingPlace{});
            Ownership ownership;
            ownership.owner = member;
            manager.addComponent(bed, ownership);
            ++placed;
        }
    }
    registry.buildingMaps.emplace("bench_workshop", BuildingMap(9, 9));
    for (int y = 2; y < kTurnLevelSide; y += 6)
        spawnCreature(manager, "core_2_Fishing_Spot", {kTurnLevelSide - 2, y, 0});
    return placed > 0 ? player : 0;
}

void BM_SettlementTurn(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions(kTurnCreatures);
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    Manager manager;
    double turnMs = 0.0;
    double expansions = 0.0;
    PlanStorageScans scans;
    SameEveryRun repeats;
    for (auto _ : state) {
        state.PauseTiming();
        const int player = buildSettlementScene(manager);
        if (player == 0) {
            state.SkipWithError("no members placed");
            return;
        }
        StandInTurn turn(manager);
        Kelvane::levelSearchStats() = {};
        planStorageScans() = {};
        const double begun = cpuMilliseconds();
        state.ResumeTiming();
        turn.wait(player);
        state.PauseTiming();
        turnMs += cpuMilliseconds() - begun;
        if (!repeats.check(manager)) {
            state.SkipWithError("a run from the same seed ended differently");
            break;
        }
        expansions += static_cast<double>(Kelvane::levelSearchStats().expansions);
        scans.pickUp += planStorageScans().pickUp;
        scans.drinkFromMap += planStorageScans().drinkFromMap;
        scans.fishing += planStorageScans().fishing;
        scans.building += planStorageScans().building;
        state.ResumeTiming();
    }
    {
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().reset();
    }
    RegionMap::instance().clearLevelMaps();
    playerEntityId = 0;
    const double runs = static_cast<double>(state.iterations());
    state.counters["turn_ms"] = turnMs / runs;
    state.counters["of_budget"] = turnMs / runs / kFrameBudgetMs;
    state.counters["of_target"] = turnMs / runs / kTurnTargetMs;
    state.counters["expansions"] = expansions / runs;
    state.counters["pickup_scans"] = static_cast<double>(scans.pickUp) / runs;
    state.counters["drink_scans"] = static_cast<double>(scans.drinkFromMap) / runs;
    state.counters["fishing_scans"] = static_cast<double>(scans.fishing) / runs;
    state.counters["building_scans"] = static_cast<double>(scans.building) / runs;
    state.counters["scene"] = repeats.shown();
}

void BM_SettlementCrowdLooksAgain(benchmark::State& state)
{
    static const bool loaded = loadCoreDefinitions(kTurnCreatures);
    if (!loaded) {
        state.SkipWithError("core definitions missing");
        return;
    }
    Manager manager;
    double sightMs = 0.0;
    double freshMs = 0.0;
    double moved = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const int player = buildSettlementScene(manager);
        if (player == 0) {
            state.SkipWithError("no members placed");
            return;
        }
        StandInTurn turn(manager);
        std::vector<std::pair<int, Kelvane::GridPosition>> before;
        for (int entity : manager.view<Sight, Position2D>())
            before.emplace_back(entity, manager.getComponent<Position2D>(entity).grid());
        turn.wait(player);
        // Every creature looks again from where the turn left it, and then again.
        for (const auto& [entity, at] : before) {
            manager.getComponent<Sight>(entity).fovDirty = true;
            moved += manager.getComponent<Position2D>(entity).grid() == at ? 0.0 : 1.0;
        }
        turn.sight.update(16.0f);
        for (const auto& [entity, at] : before)
            manager.getComponent<Sight>(entity).fovDirty = true;
        double begun = cpuMilliseconds();
        state.ResumeTiming();
        turn.sight.update(16.0f);
        state.PauseTiming();
        sightMs += cpuMilliseconds() - begun;
        for (const auto& [entity, at] : before)
            manager.getComponent<Sight>(entity).fovDirty = true;
        AIFieldOfView fresh(manager);
        begun = cpuMilliseconds();
        fresh.update(16.0f);
        freshMs += cpuMilliseconds() - begun;
        state.ResumeTiming();
    }
    {
        WorldWriteLock guard(BuildingRegistry::instance().lock);
        BuildingRegistry::instance().reset();
    }
    RegionMap::instance().clearLevelMaps();
    playerEntityId = 0;
    const double runs = static_cast<double>(state.iterations());
    state.counters["sight_ms"] = sightMs / runs;
    state.counters["fresh_ms"] = freshMs / runs;
    state.counters["ratio"] = sightMs / freshMs;
    state.counters["moved"] = moved / runs;
}

BENCHMARK(BM_CreatureTurn)->Arg(1000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreatureTurnLogged)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CreatureTurnRinged)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SettlementTurn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SettlementCrowdLooksAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

namespace turnbench {

constexpr int kActors = 1000;
constexpr int kItems = 5000;
constexpr int kSide = LocalMap::kLevelSide;

// A level of floor, nothing else.
void makeLevel()
{
    RegionMap& map = RegionMap::instance();
    map.clearLevelMaps();
    map.setLevelMap(LocalMap(), {0, 0, 0});
    TileLayer floor;
    floor.name = "floor";
    for (int x = 0; x < kSide; ++x) {
        for (int y = 0; y < kSide; ++y)
            map.pushLayer(floor, {x, y, 0});
    }
}

void place(Manager& manager, int entity, const Kelvane::GridPosition& tile, bool blocks)
{
    manager.addComponent(entity, Position2D(tile, 0));
    TileLayer layer;
    layer.entityId = entity;
    layer.blocksMovement = blocks;
    RegionMap::instance().pushLayer(layer, tile);
}

std::vector<int> spawnActors(Manager& manager)
{
    std::vector<int> actors;
    for (int i = 0; i < kActors; ++i) {
        const int actor = manager.createEntity();
        manager.addComponent(actor, Actor());
        manager.addComponent(actor, Moveable());
        manager.addComponent(actor, Sight());
        manager.addComponent(actor, Name("bench_walker", "Walker", "", "", ""));
        // One actor per two-by-two block, so that every step finds room.
        place(manager, actor, {1 + (i % 90) * 2, 1 + (i / 90) * 2, 0}, true);
        actors.push_back(actor);
    }
    return actors;
}

// Every idle actor gets a step to the tile east or west of it.
void giveSteps(Manager& manager, const std::vector<int>& actors)
{
    for (int actor : actors) {
        Actor& state = manager.getComponent<Actor>(actor);
        if (!state.actionQueue.empty())
            continue;
        const Kelvane::GridPosition at = manager.getComponent<Position2D>(actor).grid();
        const Kelvane::GridPosition to{at.x + (at.x % 2 == 1 ? 1 : -1), at.y, 0};
        Action move(ActionType::Moving, "Move", 0, to);
        move.path = {to};
        state.actionQueue.push_back(move);
    }
}

double positionWalk(Manager& manager)
{
    const double start = cpuMilliseconds();
    long sum = 0;
    for (int entity : manager.view<Actor, Position2D>())
        sum += manager.getComponent<Position2D>(entity).x;
    benchmark::DoNotOptimize(sum);
    return cpuMilliseconds() - start;
}

// The time of one update of the walking systems, the actors walking or standing.
void updateWalkers(benchmark::State& state, bool walking, double targetMs)
{
    makeLevel();
    Manager manager;
    manager.registerComponents();
    const std::vector<int> actors = spawnActors(manager);
    Rotation rotation{manager};
    ProcessMoveAnimation glide{manager};
    TileMovement movement{manager};
    WorldClock::instance().minute = 0.0f;
    double updateMs = 0.0;
    double baselineMs = 0.0;
    for (auto _ : state) {
        if (walking)
            giveSteps(manager, actors);
        WorldClock::instance().minute += 1.0f;
        const double start = cpuMilliseconds();
        rotation.update(16.0f);
        glide.update(16.0f);
        movement.update(16.0f);
        updateMs += cpuMilliseconds() - start;
        baselineMs += positionWalk(manager);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    state.counters["ratio"] = updateMs / baselineMs;
    state.counters["of_target"] = updateMs / runs / targetMs;
    RegionMap::instance().clearLevelMaps();
}

void BM_WalkingActors(benchmark::State& state)
{
    updateWalkers(state, true, 3.0);
}

void BM_IdleActors(benchmark::State& state)
{
    updateWalkers(state, false, 0.3);
}

void BM_FallsOverLyingItems(benchmark::State& state)
{
    std::mt19937 random(2077);
    makeLevel();
    Manager manager;
    manager.registerComponents();
    const int player = manager.createEntity();
    manager.addComponent(player, Player());
    playerEntityId = player;
    for (int i = 0; i < kItems; ++i) {
        const int item = manager.createEntity();
        manager.addComponent(item, Item(1, 0));
        place(manager, item,
              {static_cast<int>(random() % kSide), static_cast<int>(random() % kSide), 0}, false);
    }
    DropToMapBelow falls{manager};
    double updateMs = 0.0;
    double baselineMs = 0.0;
    for (auto _ : state) {
        WorldClock::instance().minute += 1.0f;
        const double start = cpuMilliseconds();
        falls.update(16.0f);
        updateMs += cpuMilliseconds() - start;
        const double walkStart = cpuMilliseconds();
        long sum = 0;
        for (int entity : manager.view<Item, Position2D>())
            sum += manager.getComponent<Position2D>(entity).x;
        benchmark::DoNotOptimize(sum);
        baselineMs += cpuMilliseconds() - walkStart;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    state.counters["ratio"] = updateMs / baselineMs;
    state.counters["of_target"] = updateMs / runs / 1.0;
    playerEntityId = 0;
    RegionMap::instance().clearLevelMaps();
}

void BM_FightingPairs(benchmark::State& state)
{
    constexpr int kPairs = 200;
    makeLevel();
    Manager manager;
    manager.registerComponents();
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < kPairs; ++i) {
        std::array<int, 2> fighters{};
        for (int side = 0; side < 2; ++side) {
            const int fighter = manager.createEntity();
            manager.addComponent(fighter, Actor());
            manager.addComponent(fighter, Name("bench_fighter", "Fighter", "", "", ""));
            Health health;
            // Nobody falls during the run.
            health.current = health.maximum = 1e9f;
            manager.addComponent(fighter, health);
            place(manager, fighter, {1 + (i % 60) * 3 + side, 1 + (i / 60) * 3, 0}, true);
            fighters[static_cast<std::size_t>(side)] = fighter;
        }
        pairs.emplace_back(fighters[0], fighters[1]);
    }
    EntityAttack attack{manager};
    WorldClock::instance().minute = 0.0f;
    Kelvane::seedRandom(2077);
    double updateMs = 0.0;
    double baselineMs = 0.0;
    for (auto _ : state) {
        for (const auto& [a, b] : pairs) {
            for (const auto& [striker, target] : {std::pair{a, b}, std::pair{b, a}}) {
                Actor& actor = manager.getComponent<Actor>(striker);
                if (actor.actionQueue.empty())
                    actor.actionQueue.emplace_back(ActionType::MeleeAttacking, "Melee", target);
            }
        }
        WorldClock::instance().minute += 10.0f;
        const double start = cpuMilliseconds();
        attack.update(16.0f);
        updateMs += cpuMilliseconds() - start;
        baselineMs += positionWalk(manager);
        EntityTemplates::instance().damageNumbers.clear();
        manager.animationQueue.clear();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    state.counters["ratio"] = updateMs / baselineMs;
    state.counters["of_target"] = updateMs / runs / 5.0;
    RegionMap::instance().clearLevelMaps();
}

// One step of the player's rest until healed among 1,000 creatures that hunt the player and have
// caught up with the clock: the clock step looks for the nearest enemy and the pacing asks whether
// everybody has caught up, both over every creature.
void BM_RestUntilHealedStep(benchmark::State& state)
{
    makeLevel();
    Manager manager;
    manager.registerComponents();
    const std::vector<int> actors = spawnActors(manager);
    CharacterDatabase& characters = CharacterDatabase::instance();
    const auto savedTagOptions = characters.tagOptions;
    characters.tagOptions = {{"bench_folk", {static_cast<int>(TagOption::PlayerTag)}}};
    for (int actor : actors)
        manager.addComponent(actor, ArtificialIntelligence({}, {"bench_folk"}));
    const int player = manager.createEntity();
    manager.addComponent(player, Player());
    manager.addComponent(player, Actor());
    manager.addComponent(player, Name("bench_player", "Player", "", "", ""));
    Health wounded;
    // Never healed during the run.
    wounded.current = 1.0f;
    wounded.maximum = 1e9f;
    wounded.regeneration = 0.0f;
    manager.addComponent(player, wounded);
    Stamina stamina(100.0f, 1e9f, 0.0f);
    manager.addComponent(player, stamina);
    place(manager, player, {kSide - 2, kSide - 2, 0}, true);
    playerEntityId = player;
    Rest rest{manager};
    WorldClock& clock = WorldClock::instance();
    clock.minute = 0.0f;
    double updateMs = 0.0;
    double baselineMs = 0.0;
    for (auto _ : state) {
        Actor& queue = manager.getComponent<Actor>(player);
        if (queue.actionQueue.empty())
            queue.actionQueue.emplace_back(ActionType::RestingUntilHealed, "Rest");
        for (int actor : actors)
            manager.getComponent<Actor>(actor).time = clock.minute;
        const double start = cpuMilliseconds();
        rest.update(clock.busyMinuteInterval);
        updateMs += cpuMilliseconds() - start;
        baselineMs += positionWalk(manager);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["update_ms"] = updateMs / runs;
    state.counters["baseline_ms"] = baselineMs / runs;
    state.counters["ratio"] = updateMs / baselineMs;
    state.counters["of_target"] = updateMs / runs / 1.0;
    characters.tagOptions = savedTagOptions;
    playerEntityId = 0;
    RegionMap::instance().clearLevelMaps();
}

BENCHMARK(BM_WalkingActors)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleActors)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallsOverLyingItems)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FightingPairs)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestUntilHealedStep)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace turnbench
