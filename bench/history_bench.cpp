// The world history's costs: a waited run of the runner with nothing to simulate; writing and reading the
// four history save files of a large world against a world a quarter of its size; and the simulators on
// a synthetic medium world. Each row prints its limits as ratios (at most 1 when met).

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include "CoreDefinitions.h"
#include "GeneratedHistory.h"
#include "Kelvane/app/ThreadPool.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/GpuBackend.h"
#include "Kelvane/render/RecordingGpuBackend.h"
#include "Kelvane/util/ModuleRandom.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "data/character/CharacterDatabase.h"
#include "data/character/CharacterTypes.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/CaravanRegistry.h"
#include "data/history/CompanyRegistry.h"
#include "data/history/FactionRegistry.h"
#include "core/WorldHistoryFiles.h"
#include "core/WorldReset.h"
#include "core/maps/RegionMap.h"
#include "core/save/SaveGameIO.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/RoadRegistry.h"
#include "core/maps/WorldRoads.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/RegionListLock.h"
#include "history/HistoryHash.h"
#include "history/HistoryInvariants.h"
#include "history/HistorySimulationRunner.h"
#include "history/SimulatorTable.h"
#include "history/simulators/BackupSimulator.h"
#include "history/simulators/BattleCreationSimulator.h"
#include "history/simulators/BattleSimulator.h"
#include "history/simulators/BirthSimulator.h"
#include "history/simulators/BountyReductionSimulator.h"
#include "history/simulators/BuildingAssignmentSimulator.h"
#include "history/simulators/CleanupEntitiesSimulator.h"
#include "history/simulators/BuildingCreationSimulator.h"
#include "history/simulators/BuildingProductionSimulator.h"
#include "history/simulators/BuildingPurchaseSimulator.h"
#include "history/simulators/CaravanSimulator.h"
#include "history/simulators/CompanyCreationSimulator.h"
#include "history/simulators/CompanyMovementSimulator.h"
#include "history/simulators/CompanyWagesSimulator.h"
#include "history/simulators/ConsumptionSimulator.h"
#include "history/simulators/DebugSettlementSimulator.h"
#include "history/simulators/FactionStatsSimulator.h"
#include "history/simulators/OrderCraftingSimulator.h"
#include "history/simulators/FamilyCreationSimulator.h"
#include "history/simulators/FamilyMarriageSimulator.h"
#include "history/simulators/FamilyTradingSimulator.h"
#include "history/simulators/InheritanceSimulator.h"
#include "history/simulators/LeadershipChoiceSimulator.h"
#include "history/simulators/NaturalDeathSimulator.h"
#include "history/simulators/RegionRemovalSimulator.h"
#include "history/simulators/ResourcesToWealthSimulator.h"
#include "history/simulators/RitualBirthSimulator.h"
#include "history/simulators/SettlementBirthResourcePriority.h"
#include "history/simulators/SettlementFoodPrioritySimulator.h"
#include "history/simulators/SettlementProductionSimulator.h"
#include "history/simulators/SettlementCreationSimulator.h"
#include "history/simulators/SettlementRuinSimulator.h"
#include "history/simulators/SettlementStarvationSimulator.h"
#include "history/simulators/SettlementUpgradeSimulator.h"
#include "history/simulators/SpecialLocationSpawnSimulator.h"
#include "history/simulators/StateInfluenceGrowthSimulator.h"
#include "history/simulators/StorageLimitationSimulator.h"
#include "history/simulators/TaxesSimulator.h"
#include "history/simulators/TrainingSimulator.h"
#include "history/simulators/WarEndSimulator.h"
#include "history/simulators/WarStartSimulator.h"
#include "worldgen/NewWorld.h"

namespace historybench {

void addMarkers(int count)
{
    CaravanRegistry& caravans = CaravanRegistry::instance();
    WorldWriteLock guard(caravans.lock);
    for (int i = 1; i <= count; ++i) {
        Caravan& caravan = caravans.caravan(static_cast<unsigned>(i));
        caravan.path.assign(40, i);
        caravan.pathIndex = 39;
        caravans.startTravel(caravan.id, 3);
    }
}

// Four empty tasks pushed and waited for: what the pool alone costs a run.
double bareRoundTripMilliseconds(int rounds)
{
    const auto start = BenchClock::now();
    for (int i = 0; i < rounds; ++i) {
        std::vector<std::future<void>> tasks;
        for (int task = 0; task < 4; ++task)
            tasks.push_back(Kelvane::globalThreadPool().push([] {}));
        for (auto& task : tasks)
            task.get();
    }
    return millisecondsSince(start) / rounds;
}

void BM_HistoryWaitedRunOfEmptyGroups(benchmark::State& state)
{
    constexpr double limitMilliseconds = 0.5;
    const double bare = bareRoundTripMilliseconds(200);
    HistorySimulationRunner runner(1.0f, HistorySimulationRunner::Groups{}, Kelvane::globalThreadPool());
    WorldClock clock;
    double measured = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        addMarkers(200);
        clock.day = clock.day % clock.daysPerYear + 1;
        if (clock.day == 1)
            ++clock.year;
        runner.targetYear = clock.year;
        runner.targetDay = clock.day;
        runner.stopped = false;
        state.ResumeTiming();
        const auto start = BenchClock::now();
        runner.update(1.0f, clock, true);
        measured += millisecondsSince(start);
    }
    const double perRun = measured / static_cast<double>(state.iterations());
    state.counters["run_ms"] = perRun;
    state.counters["limit_ratio"] = perRun / limitMilliseconds;
    state.counters["bare_pool_ratio"] = perRun / bare;
}
BENCHMARK(BM_HistoryWaitedRunOfEmptyGroups)->Iterations(2000);

// A world of `settlements` settlements with 62.5 members and 500 events each, as the history leaves it.
void fillHistoryWorld(int settlements)
{
    std::mt19937_64 engine(17);
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    HistoryEventLog& events = HistoryEventLog::instance();
    WorldWriteLock companyGuard(companies.lock);
    WorldWriteLock factionGuard(factions.lock);
    WorldWriteLock caravanGuard(caravans.lock);
    factions.reset();
    companies.reset();
    caravans.reset();
    unsigned entity = 2;
    for (int s = 0; s < settlements; ++s) {
        Faction& settlement =
            factions.createSettlement("Settlement " + std::to_string(s), s * 7, 5000, "human");
        for (const char* resource :
             {"wheat", "oak_log", "iron_ore", "apple", "stone", "bread", "plank", "tool"}) {
            settlement.resources[resource] = static_cast<double>(engine() % 100000) / 100.0;
            settlement.consumed[resource] = static_cast<int>(engine() % 500);
        }
        // 62 or 63 members in families of eight or so: 25,000 over 400 settlements.
        const int members = s % 2 == 0 ? 62 : 63;
        for (int first = 0; first < members; first += 8) {
            std::set<unsigned> family;
            for (int m = first; m < std::min(members, first + 8); ++m)
                family.insert(entity++);
            factions.createFamily(family, settlement.id, static_cast<std::int64_t>(engine() % 3000), "human");
        }
        Company& company = companies.createCompany("Company " + std::to_string(s));
        company.settlementId = settlement.id;
        company.path = {s * 7};
        for (unsigned m = 0; m < 10; ++m)
            company.members.insert(entity - 1 - m);
        Caravan& caravan = caravans.createCaravan();
        caravan.path.assign(12, s);
        caravan.goods = {{"wheat", 40}, {"plank", 12}};
    }
    factionGuard.unlock();
    companyGuard.unlock();
    caravanGuard.unlock();
    WorldWriteLock eventGuard(events.lock);
    events.reset();
    for (int e = 0; e < settlements * 500; ++e) {
        HistoryEvent event(e / 1000, e % 100 + 1, static_cast<unsigned>(engine() % entity),
                           e % 3 ? "" : "mill", static_cast<int>(engine() % 3000));
        event.id = ++events.eventCounter;
        events.addEvent(event);
    }
}

struct HistoryFileTimes
{
    double write = 0.0;
    double read = 0.0;
};

HistoryFileTimes timeHistoryFiles(int settlements, int rounds)
{
    fillHistoryWorld(settlements);
    FactionRegistry& factions = FactionRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    CaravanRegistry& caravans = CaravanRegistry::instance();
    HistoryEventLog& events = HistoryEventLog::instance();
    HistoryFileTimes times;
    for (int round = 0; round < rounds; ++round) {
        WorldWriteLock companyGuard(companies.lock);
        WorldWriteLock factionGuard(factions.lock);
        WorldWriteLock caravanGuard(caravans.lock);
        WorldWriteLock eventGuard(events.lock);
        auto start = BenchClock::now();
        const std::string factionText = factions.serialize();
        const std::string companyText = companies.serialize();
        const std::string caravanText = caravans.serialize();
        const std::string eventText = events.serialize();
        times.write += millisecondsSince(start);
        start = BenchClock::now();
        factions.deserialize(factionText);
        companies.deserialize(companyText);
        caravans.deserialize(caravanText);
        events.deserialize(eventText);
        times.read += millisecondsSince(start);
    }
    times.write /= rounds;
    times.read /= rounds;
    return times;
}

void BM_HistoryFilesOfALargeWorld(benchmark::State& state)
{
    HistoryFileTimes large;
    HistoryFileTimes quarter;
    for (auto _ : state) {
        quarter = timeHistoryFiles(100, 3);
        large = timeHistoryFiles(400, 3);
    }
    state.counters["write_ms"] = large.write;
    state.counters["read_ms"] = large.read;
    state.counters["write_limit_ratio"] = large.write / 100.0;
    state.counters["read_limit_ratio"] = large.read / 300.0;
    // At most 4.5 times a world a quarter of the size.
    state.counters["write_quarter_ratio"] = large.write / quarter.write / 4.5;
    state.counters["read_quarter_ratio"] = large.read / quarter.read / 4.5;
}
BENCHMARK(BM_HistoryFilesOfALargeWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// The synthetic medium world every history benchmark runs on: 100 settlements in a 20 x 20 world, ten
// families of six in each (a couple in their thirties to fifties, four children up to twenty), 6,000
// persons made with the entity factory, a company of six at each settlement, a building per family
// and stocks and statistics as a running economy leaves them. Two races: "folk", who marry and are born,
// and "brood", whose ten settlements grow by a ritual paid in bone. Seeded, so every run starts from
// the same world. The benchmarks of later simulators add what they need to it: for the economy, grown
// people who train a skill, wear things and, the fathers, make tunics at their farms; stocks of fuel,
// cloth and timber; and regions offering grain and timber to gather.
struct MediumHistoryWorld
{
    static constexpr int settlements = 100;
    static constexpr int familiesPerSettlement = 10;
    static constexpr int familySize = 6;
    static constexpr int worldWidth = 20;
};

nlohmann::json benchPersonDefinition(const std::string& id, const std::string& race)
{
    return {{"id", id},
            {"name", id},
            {"description", ""},
            {"components", nlohmann::json::array({"name", "position_2d", "actor", "humanoid", "persona", "relations"})},
            {"humanoid", {{"race", race}}}};
}

void addBenchRaces()
{
    CharacterDatabase& characters = CharacterDatabase::instance();
    characters.clearRaces();
    characters.clearTags();
    characters.addTag("folk_tag", "Folk", {});
    characters.addTag("brood_tag", "Brood", {static_cast<int>(TagOption::RitualBirth)});
    for (const char* id : {"folk", "brood"}) {
        Race race;
        race.id = id;
        race.name = id;
        const bool brood = std::string(id) == "brood";
        race.tags = {brood ? "brood_tag" : "folk_tag"};
        race.ages = brood ? std::map<int, int>{{0, 4}, {1, 30}, {3, 40}} : std::map<int, int>{{0, 16}, {1, 50}, {3, 80}};
        const std::string prefix(id);
        race.baseEntities = {{static_cast<int>(MemberType::Recruit), prefix + "_recruit"},
                             {static_cast<int>(MemberType::Leader), prefix + "_leader"},
                             {static_cast<int>(MemberType::Child), prefix + "_child"},
                             {static_cast<int>(MemberType::Adult), prefix + "_adult"}};
        race.settlement.singleFamily = brood;
        race.settlement.birthCostResourceType = 9;
        race.settlement.birthCostAmount = brood ? 2 : 0;
        race.settlement.birthMaxPopulation = 100;
        characters.setRace(race);
    }
}

void loadBenchDefinitions()
{
    std::map<std::string, nlohmann::json> definitions;
    for (const char* race : {"folk", "brood"})
        for (const char* role : {"_recruit", "_leader", "_child", "_adult", "_worker"})
            definitions[std::string(race) + role] = benchPersonDefinition(std::string(race) + role, race);
    for (const char* race : {"folk", "brood"}) {
        nlohmann::json& adult = definitions[std::string(race) + "_adult"];
        for (const char* component : {"crafter", "equipment", "skills"})
            adult["components"].push_back(component);
        adult["skills"] = {{"skills", {"farming"}}, {"milestones", nlohmann::json::array()}};
    }
    definitions["firewood"] = {{"id", "firewood"}, {"name", "Firewood"}, {"description", ""},
                               {"components", nlohmann::json::array({"name"})}, {"value", 2}, {"fuel", {{"time", 120}}}};
    definitions["timber"] = {{"id", "timber"}, {"name", "Timber"}, {"description", ""},
                             {"components", nlohmann::json::array({"name"})}, {"value", 6}};
    definitions["cloth"] = {{"id", "cloth"},
                            {"name", "Cloth"},
                            {"description", ""},
                            {"components", nlohmann::json::array({"name", "resource"})},
                            {"value", 20},
                            {"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", 5}}}};
    definitions["tunic"] = {{"id", "tunic"},
                            {"name", "Tunic"},
                            {"description", ""},
                            {"components", nlohmann::json::array({"name"})},
                            {"value", 50},
                            {"item", {{"type", 5}}},
                            {"craftable",
                             {{"resources", nlohmann::json::array({{{"id", "cloth"}, {"amount", 1}}})},
                              {"resource_types", nlohmann::json::array()},
                              {"time", 30},
                              {"tools", nlohmann::json::array()}}}};
    definitions["bone"] = {{"id", "bone"},
                           {"name", "Bone"},
                           {"description", ""},
                           {"components", nlohmann::json::array({"name", "resource"})},
                           {"resource", {{"affix", ""}, {"magic_ingredient", 0}, {"quality", 1}, {"type", 9}}}};
    definitions["grain"] = {{"id", "grain"},
                            {"name", "Grain"},
                            {"description", ""},
                            {"components", nlohmann::json::array({"name", "food"})},
                            {"food", {{"nutrition", 5}}}};
    EntityDatabase& database = EntityDatabase::instance();
    EntityServices services = defaultEntityServices();
    services.worldTime = [] { return WorldTime{WorldClock::instance().year, WorldClock::instance().day, 0.0f}; };
    database.setServices(services);
    database.loadDefinitions(std::move(definitions));
}

void resetBenchRegistries(Manager& manager)
{
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                       {FactionRegistry::instance().lock, LockMode::Exclusive},
                       {CaravanRegistry::instance().lock, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive},
                       {HistoryEventLog::instance().lock, LockMode::Exclusive}};
    CompanyRegistry::instance().reset();
    FactionRegistry::instance().reset();
    CaravanRegistry::instance().reset();
    BuildingRegistry::instance().reset();
    HistoryEventLog::instance().reset();
    manager.reset();
    manager.registerComponents();
}

int makeBenchPerson(Manager& manager, const std::string& definition, const Faction& family, int gender, int age,
                    int year)
{
    const int entity =
        EntityDatabase::instance().createEntity(definition, Kelvane::noPosition, manager, 0, family.region, gender);
    WorldWriteLock guard(manager.mutex);
    Member member;
    member.family = family.id;
    manager.getOrAdd<Member>(entity) = member;
    Persona& persona = manager.getComponent<Persona>(entity);
    persona.birthYear = year - age;
    persona.value1 = family.parentId;
    manager.getComponent<Name>(entity).suffix = family.name;
    manager.removeComponentIfPresent(entity, Kelvane::componentTypeId<Actor>);
    return entity;
}

void buildMediumHistoryWorld()
{
    Kelvane::seedRandom(11);
    Kelvane::reseedModuleEngines();
    std::mt19937_64 engine(29);
    Manager& manager = Manager::instance();
    WorldClock& clock = WorldClock::instance();
    clock.year = 100;
    clock.day = 50;
    clock.daysPerYear = 100;
    resetBenchRegistries(manager);
    addBenchRaces();
    loadBenchDefinitions();
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    {
        WorldWriteLock guard(buildings.lock);
        for (const char* race : {"folk", "brood"}) {
            BuildingDefinition farm;
            farm.id = std::string(race) + "_farm";
            farm.name = "Farm";
            farm.race = race;
            farm.workers = {0, 4};
            farm.occupation = std::string(race) + "_worker";
            farm.kinds = {1};
            farm.productions = {ProductionEntry{{ProductOutput{"grain", 2.0}}, {}}};
            buildings.definitions[farm.id] = farm;
        }
    }
    {
        std::vector<WorldRegion> regions(MediumHistoryWorld::worldWidth * MediumHistoryWorld::worldWidth);
        for (WorldRegion& region : regions) {
            region.biome = 8;
            region.features.entries = {NamedCount{"grain", 400, 0, false, 0}, NamedCount{"timber", 400, 0, false, 0}};
        }
        RegionMap::instance().installWorld(MediumHistoryWorld::worldWidth, regions);
        WorldWriteLock guard(regionListLock());
        RegionMap::instance().savedRegionIndices.clear();
    }
    for (int s = 0; s < MediumHistoryWorld::settlements; ++s) {
        const bool brood = s % 10 == 9;
        const std::string race = brood ? "brood" : "folk";
        std::vector<int> families;
        int settlementId = 0;
        {
            WorldWriteLock guard(factions.lock);
            Faction& settlement = factions.createSettlement("Town " + std::to_string(s), s * 4 % 400, 3000, race);
            settlementId = settlement.id;
            settlement.resources = {{"grain", 400.0}, {"bone", brood ? 30.0 : 0.0}, {"firewood", 300.0},
                                    {"cloth", 200.0}, {"timber", 700.0}};
            settlement.consumed = {{"timber", 100}, {"cloth", 40}, {"firewood", 100}};
            FactionStatistics& statistics = factions.getSettlementStatistics(settlementId);
            statistics.population = MediumHistoryWorld::familiesPerSettlement * MediumHistoryWorld::familySize;
            statistics.children = 3 + s % 5;
            statistics.producedFood = 1000;
            statistics.consumedFood = 500 + static_cast<std::uint32_t>(engine() % 300);
            for (int f = 0; f < MediumHistoryWorld::familiesPerSettlement; ++f) {
                Faction& family = factions.createFamily({}, settlementId, static_cast<std::int64_t>(engine() % 400), race);
                family.name = "House " + std::to_string(family.id);
                families.push_back(family.id);
            }
        }
        for (const int familyId : families) {
            Faction family;
            {
                WorldReadLock guard(factions.lock);
                family = std::as_const(factions).getFamily(familyId);
            }
            const int year = clock.year;
            const int fatherAge = 30 + static_cast<int>(engine() % 30);
            const int father = makeBenchPerson(manager, race + "_adult", family, 1, fatherAge, year);
            const int mother = makeBenchPerson(manager, race + "_adult", family, 2, fatherAge - 2, year);
            std::vector<int> members{father, mother};
            for (int c = 0; c < MediumHistoryWorld::familySize - 2; ++c)
                members.push_back(makeBenchPerson(manager, race + "_child", family, 1 + c % 2,
                                                  static_cast<int>(engine() % 21), year));
            WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                               {manager.mutex, LockMode::Exclusive},
                               {buildings.lock, LockMode::Exclusive}};
            for (const int member : members)
                factions.addFamilyMember(static_cast<unsigned>(member), familyId);
            Relations& fatherRelations = manager.getOrAdd<Relations>(father);
            fatherRelations.relations[RelationKind::spouse] = {mother};
            manager.getOrAdd<Relations>(mother).relations[RelationKind::spouse] = {father};
            for (std::size_t c = 2; c < members.size(); ++c) {
                manager.getOrAdd<Relations>(father).relations[RelationKind::children].push_back(members[c]);
                manager.getOrAdd<Relations>(mother).relations[RelationKind::children].push_back(members[c]);
                manager.getOrAdd<Relations>(members[c]).relations[RelationKind::parents] = {father, mother};
            }
            const unsigned farm = buildings.createBuilding(race + "_farm");
            buildings.getBuildingRecord(farm).workerIds.insert(static_cast<unsigned>(father));
            manager.getComponent<Member>(father).workplace = farm;
            manager.getOrAdd<Crafter>(father).knownRecipes = {"tunic"};
            factions.getFamily(familyId).buildings.insert(farm);
        }
        WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                           {factions.lock, LockMode::Shared},
                           {manager.mutex, LockMode::Exclusive}};
        Company& company = CompanyRegistry::instance().createCompany("Company " + std::to_string(s));
        company.settlementId = settlementId;
        company.path = {factions.getSettlement(settlementId).region};
        // The eldest sons of the first six families serve.
        for (std::size_t f = 0; f < 6 && f < families.size(); ++f) {
            const Faction& family = factions.getFamily(families[f]);
            const unsigned son = *std::next(family.members.begin(), 2);
            company.members.insert(son);
            manager.getComponent<Member>(static_cast<int>(son)).company = company.id;
        }
        company.leader = *company.members.begin();
    }
}

struct SimulatorTimes
{
    double oneDay = 0.0;
    double quarterYear = 0.0;
    // Each simulator's share, in the order given.
    std::vector<double> eachDay;
    std::vector<double> eachQuarter;
};

struct NamedSimulator
{
    const char* name;
    std::function<std::unique_ptr<SimulatorInterface>()> make;
};

template <class T> NamedSimulator simulatorMaker(const char* name)
{
    return {name, [] { return std::make_unique<T>(); }};
}

// Mean milliseconds of the simulators run one after another, as their group runs them, for runs of 1
// and of 25 days, each on a freshly built medium world with what `addToWorld` adds.
SimulatorTimes timeSimulators(const std::vector<NamedSimulator>& makers, int rounds,
                              const std::function<void()>& addToWorld = {})
{
    SimulatorTimes times;
    for (const int days : {1, 25}) {
        buildMediumHistoryWorld();
        if (addToWorld)
            addToWorld();
        std::vector<std::unique_ptr<SimulatorInterface>> simulators;
        for (const NamedSimulator& maker : makers)
            simulators.push_back(maker.make());
        std::vector<double> each(simulators.size(), 0.0);
        double total = 0.0;
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < simulators.size(); ++i) {
                const auto start = BenchClock::now();
                simulators[i]->run(days);
                const double spent = millisecondsSince(start);
                each[i] += spent;
                total += spent;
            }
            WorldClock::instance().day = WorldClock::instance().day % 100 + 1;
        }
        for (double& spent : each)
            spent /= rounds;
        (days == 1 ? times.oneDay : times.quarterYear) = total / rounds;
        (days == 1 ? times.eachDay : times.eachQuarter) = each;
    }
    return times;
}

void reportSimulatorTimes(benchmark::State& state, const std::vector<NamedSimulator>& makers,
                          const SimulatorTimes& times, double dayLimit, double quarterLimit)
{
    state.counters["day_ms"] = times.oneDay;
    state.counters["quarter_ms"] = times.quarterYear;
    state.counters["day_limit_ratio"] = times.oneDay / dayLimit;
    state.counters["quarter_limit_ratio"] = times.quarterYear / quarterLimit;
    for (std::size_t i = 0; i < makers.size() && i < times.eachDay.size(); ++i) {
        state.counters[std::string(makers[i].name) + "_day_ms"] = times.eachDay[i];
        state.counters[std::string(makers[i].name) + "_quarter_ms"] = times.eachQuarter[i];
    }
}

// Births, ritual births, family splits and inheritance: the people's share of the economy group, whose
// whole run has 16.7 ms for a day and 50 ms for a quarter year.
void BM_HistoryEconomyPeopleOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{
        simulatorMaker<InheritanceSimulator>("inheritance"), simulatorMaker<FamilyCreationSimulator>("split"),
        simulatorMaker<BirthSimulator>("birth"), simulatorMaker<RitualBirthSimulator>("ritual")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 2.0, 6.0);
}
BENCHMARK(BM_HistoryEconomyPeopleOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// Natural death, leadership, marriage and fading bounties: the people group's share.
void BM_HistoryPeopleGroupOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<NaturalDeathSimulator>("death"),
                                             simulatorMaker<LeadershipChoiceSimulator>("leadership"),
                                             simulatorMaker<FamilyMarriageSimulator>("marriage"),
                                             simulatorMaker<BountyReductionSimulator>("bounty_reduction")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 5.0, 12.0);
}
BENCHMARK(BM_HistoryPeopleGroupOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// The settlements' rise and fall, the five of them: 3 ms for a day and 9 ms for a quarter year together.
void BM_HistorySettlementsRiseAndFallOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<SettlementCreationSimulator>("creation"),
                                             simulatorMaker<SettlementRuinSimulator>("ruin"),
                                             simulatorMaker<SettlementUpgradeSimulator>("upgrade"),
                                             simulatorMaker<SettlementStarvationSimulator>("starvation"),
                                             simulatorMaker<StateInfluenceGrowthSimulator>("state_influence")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 3.0, 9.0);
}
BENCHMARK(BM_HistorySettlementsRiseAndFallOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// 2,000 of the medium world's people die forgotten, their kin's lists still naming them, among 200,000
// events of which every tenth names one of them.
std::vector<int> addForgottenDead()
{
    Manager& manager = Manager::instance();
    std::vector<int> dead;
    {
        WorldWriteLock guard(manager.mutex);
        std::vector<int> people = manager.getStorage<Relations>().direct;
        std::sort(people.begin(), people.end());
        for (std::size_t i = 0; i < people.size() && dead.size() < 2000; i += 3) {
            const int entity = people[i];
            manager.getComponent<Persona>(entity).dead = true;
            manager.getComponent<Relations>(entity).relations.clear();
            dead.push_back(entity);
            if (i + 1 < people.size())
                manager.getComponent<Relations>(people[i + 1]).relations[RelationKind::siblings].push_back(entity);
        }
    }
    HistoryEventLog& log = HistoryEventLog::instance();
    WorldWriteLock guard(log.lock);
    for (unsigned i = 0; i < 200000; ++i) {
        HistoryEvent event;
        event.id = i + 1;
        event.kind = 1;
        event.subject = i % 10 == 0 ? static_cast<unsigned>(dead[i / 10 % dead.size()]) : 0;
        log.addEvent(event);
    }
    return dead;
}

// Forgetting 2,000 dead among 200,000 events: 5 ms. Repeated, each on a world built afresh, so the
// spread of single runs shows.
void BM_HistoryCleanupOfTheForgottenDead(benchmark::State& state)
{
    double spent = 0.0;
    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        buildMediumHistoryWorld();
        const std::vector<int> dead = addForgottenDead();
        state.ResumeTiming();
        const auto start = BenchClock::now();
        CleanupEntitiesSimulator().run(1);
        spent = millisecondsSince(start);
        removed = dead.size();
    }
    state.counters["cleanup_ms"] = spent;
    state.counters["cleanup_limit_ratio"] = spent / 5.0;
    state.counters["dead_removed"] = static_cast<double>(removed);
    WorldReadLock guard(HistoryEventLog::instance().lock);
    state.counters["events_left"] = static_cast<double>(HistoryEventLog::instance().events.size());
}
BENCHMARK(BM_HistoryCleanupOfTheForgottenDead)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A year's backup of a 50 MB saved world: timed, with no target of its own.
void BM_HistoryBackupOfAFiftyMegabyteWorld(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tolvren_backup_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "saves" / "Bench" / "regions");
    const std::string region(256 * 1024, 'r');
    for (int i = 0; i < 200; ++i)
        std::ofstream(root / "saves" / "Bench" / "regions" / ("region_" + std::to_string(i) + ".sav")) << region;
    std::ofstream(root / "saves" / "Bench" / "world.sav") << "world";
    SaveGameIO& io = SaveGameIO::instance();
    const std::string savedSaves = io.savesFolder;
    const std::string savedBackups = io.backupsFolder;
    const std::string savedName = RegionMap::instance().worldFolderName;
    io.savesFolder = (root / "saves").string();
    io.backupsFolder = (root / "backups").string();
    RegionMap::instance().worldFolderName = "Bench";
    buildMediumHistoryWorld();
    playerEntityId = Manager::instance().getEntities(Kelvane::componentTypeId<Name>).front();
    double spent = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "backups");
        state.ResumeTiming();
        const auto start = BenchClock::now();
        BackupSimulator().run(1);
        spent = millisecondsSince(start);
    }
    state.counters["backup_ms"] = spent;
    state.counters["copied_mb"] =
        fs::exists(root / "backups" / "Bench" / std::to_string(WorldClock::instance().year)) ? 50.0 : 0.0;
    playerEntityId = 0;
    io.savesFolder = savedSaves;
    io.backupsFolder = savedBackups;
    RegionMap::instance().worldFolderName = savedName;
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
BENCHMARK(BM_HistoryBackupOfAFiftyMegabyteWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every region of the medium world grows grain, so its farms gather.
void addGrainRegions()
{
    WorldWriteLock guard(regionListLock());
    std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    regions.assign(MediumHistoryWorld::worldWidth * MediumHistoryWorld::worldWidth, WorldRegion{});
    for (WorldRegion& region : regions)
        region.features.entries = {NamedCount{"grain", 40, 0, false, 0}};
}

// Staffing, production, purchase and creation of buildings: the buildings' share of the economy group.
void BM_HistoryBuildingsOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<BuildingAssignmentSimulator>("assignment"),
                                             simulatorMaker<BuildingProductionSimulator>("production"),
                                             simulatorMaker<BuildingPurchaseSimulator>("purchase"),
                                             simulatorMaker<BuildingCreationSimulator>("creation")};
    addGrainRegions();
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 3.0, 9.0);
}
BENCHMARK(BM_HistoryBuildingsOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// 5,000 open orders: ten at each family's farm for its father, each taking several days to make.
void addCraftingOrders()
{
    EntityDatabase& database = EntityDatabase::instance();
    std::map<std::string, nlohmann::json> definitions = database.definitions();
    definitions["cloth"] = {{"id", "cloth"},
                            {"name", "Cloth"},
                            {"description", ""},
                            {"components", nlohmann::json::array({"name", "item", "value", "craftable"})},
                            {"item", {{"image", 0}, {"type", 8}}},
                            {"value", 10},
                            {"craftable",
                             {{"time", 2000}, {"resources", nlohmann::json::array()}, {"tools", nlohmann::json::array()}}}};
    database.loadDefinitions(std::move(definitions));
    Manager& manager = Manager::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    WorldLockSet locks{{FactionRegistry::instance().lock, LockMode::Shared},
                       {manager.mutex, LockMode::Exclusive},
                       {buildings.lock, LockMode::Exclusive}};
    for (const auto& [id, family] : FactionRegistry::instance().families) {
        const unsigned farm = *family.buildings.begin();
        const unsigned father = *buildings.getBuildingRecord(farm).workerIds.begin();
        manager.getOrAdd<Crafter>(static_cast<int>(father));
        for (int i = 0; i < 10; ++i) {
            CraftingOrder order;
            order.kind = 1;
            order.item = "cloth";
            order.customer = *std::next(family.members.begin(), 1 + i % 5);
            order.crafter = father;
            buildings.addOrder(farm, order);
        }
    }
}

void BM_HistoryOrderCraftingOfAMediumWorld(benchmark::State& state)
{
    constexpr int rounds = 20;
    double perDay = 0.0;
    for (auto _ : state) {
        buildMediumHistoryWorld();
        addCraftingOrders();
        OrderCraftingSimulator simulator;
        double total = 0.0;
        for (int round = 0; round < rounds; ++round) {
            const auto start = BenchClock::now();
            simulator.run(1);
            total += millisecondsSince(start);
        }
        perDay = total / rounds;
    }
    state.counters["day_ms"] = perDay;
    state.counters["day_limit_ratio"] = perDay / 1.0;
}
BENCHMARK(BM_HistoryOrderCraftingOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the settlements eat, gather, store, sell and pay, their counts and the close of their year, with
// the training of their people and the upkeep of the world's regions: 5 ms for a day, 15 ms for a quarter.
void BM_HistoryEconomyOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{
        simulatorMaker<SettlementFoodPrioritySimulator>("food_priority"),
        simulatorMaker<SettlementBirthResourcePriority>("birth_resource"),
        simulatorMaker<SettlementProductionSimulator>("gathering"),
        simulatorMaker<TaxesSimulator>("taxes"),
        simulatorMaker<CompanyWagesSimulator>("wages"),
        simulatorMaker<ConsumptionSimulator>("consumption"),
        simulatorMaker<FactionStatsSimulator>("statistics"),
        simulatorMaker<StorageLimitationSimulator>("spoiling"),
        simulatorMaker<ResourcesToWealthSimulator>("surplus"),
        simulatorMaker<DebugSettlementSimulator>("year_close"),
        simulatorMaker<TrainingSimulator>("training"),
        simulatorMaker<RegionRemovalSimulator>("region_removal"),
        simulatorMaker<SpecialLocationSpawnSimulator>("special_locations")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 5.0, 15.0);
}
BENCHMARK(BM_HistoryEconomyOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// Trade and armies on the medium world: its first 60 settlements joined by roads and rich enough to
// trade with, 200 caravans on those roads, families with furs and somebody out of work, who sell them
// where furs are wanted and otherwise send them to a neighbour;
// every other settlement's leader without an army, the rest of the armies marching home over 5 regions.
void addTradeAndArmies()
{
    constexpr int roadSettlements = 60;
    constexpr int caravanCount = 200;
    Manager& manager = Manager::instance();
    FactionRegistry& factions = FactionRegistry::instance();
    RoadRegistry& roads = RoadRegistry::instance();
    CompanyRegistry& companies = CompanyRegistry::instance();
    {
        std::map<std::string, nlohmann::json> definitions;
        for (const auto& [id, definition] : EntityDatabase::instance().definitions())
            definitions[id] = definition;
        definitions["fur"] = {{"id", "fur"}, {"name", "Fur"}, {"description", ""},
                              {"components", nlohmann::json::array({"name"})}, {"value", 12}};
        EntityDatabase::instance().loadDefinitions(std::move(definitions));
    }
    WorldLockSet locks{{companies.lock, LockMode::Exclusive}, {factions.lock, LockMode::Exclusive},
                       {roads.lock, LockMode::Exclusive},     {CaravanRegistry::instance().lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive}};
    {
        WorldWriteLock guard(regionListLock());
        for (auto& [id, settlement] : factions.settlements)
            RegionMap::instance().worldRegions.getRegion(settlement.region).settlementId = id;
    }
    roads.reset();
    const RoadWorld world = roadWorldOf(RegionMap::instance().worldRegions);
    std::vector<std::vector<int>> routes;
    for (int s = 1; s <= roadSettlements; ++s) {
        Faction& settlement = factions.getSettlement(s);
        settlement.wealth = 20000;
        if (s > 1)
            routes.push_back(roads.findRoute(world, factions.getSettlement(s - 1).region, settlement.region));
        // The even ones have furs enough and send theirs to the odd ones.
        if (s % 2 == 0) {
            settlement.resources["fur"] = 1000.0;
            settlement.consumed["fur"] = 10;
        }
        for (const int familyId : settlement.childIds) {
            factions.getFamily(familyId).resources["fur"] = 70.0;
            factions.getFamilyStatistics(familyId).unemployed = 2;
        }
    }
    // Every pair near enough for a family's caravan has its road already.
    const int width = MediumHistoryWorld::worldWidth;
    for (int a = 1; a <= roadSettlements; ++a)
        for (int b = a + 1; b <= roadSettlements; ++b) {
            const int ra = factions.getSettlement(a).region;
            const int rb = factions.getSettlement(b).region;
            if (std::abs(ra % width - rb % width) + std::abs(ra / width - rb / width) <= 8)
                roads.findRoute(world, ra, rb);
        }
    for (int i = 0; i < caravanCount; ++i) {
        const std::vector<int>& route = routes[static_cast<std::size_t>(i) % routes.size()];
        if (route.empty())
            continue;
        Caravan& caravan = CaravanRegistry::instance().createCaravan();
        caravan.path = route;
        caravan.pathIndex = static_cast<std::uint64_t>(i) % route.size();
        caravan.targetRegion = route.front();
        caravan.originRegion = caravan.homeRegion = route.back();
        caravan.goods = {{"fur", 40}, {"cloth", 20}};
        caravan.coins = 400;
        const Faction& home = factions.getSettlement(RegionMap::instance().worldRegions.getRegion(route.back()).settlementId);
        caravan.leader = *factions.getFamily(*home.childIds.begin()).members.begin();
    }
    for (auto& [id, company] : companies.companies) {
        if (id % 2 == 0) {
            const int region = company.path.front();
            company.path = {region, region + 1, region + 2, region + 3, region + 4};
            company.pathIndex = 4;
            continue;
        }
        Faction& settlement = factions.getSettlement(company.settlementId);
        settlement.leader = *factions.getFamily(*settlement.childIds.rbegin()).members.begin();
        for (const unsigned member : company.members)
            manager.getComponent<Member>(static_cast<int>(member)).company = 0;
        company.members.clear();
    }
    for (auto it = companies.companies.begin(); it != companies.companies.end();)
        it = it->second.members.empty() ? companies.companies.erase(it) : std::next(it);
}

// A family's caravans and the journeys together: 2 ms for a day, 6 ms for a quarter year. The road
// searches of one quarter are printed.
void BM_HistoryTradeOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<FamilyTradingSimulator>("family_trading"),
                                             simulatorMaker<CaravanSimulator>("caravans")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20, addTradeAndArmies);
    reportSimulatorTimes(state, makers, times, 2.0, 6.0);
    buildMediumHistoryWorld();
    addTradeAndArmies();
    FamilyTradingSimulator families;
    CaravanSimulator journeys;
    const auto travelling = [] {
        WorldReadLock guard(CaravanRegistry::instance().lock);
        return static_cast<double>(CaravanRegistry::instance().caravans.size());
    };
    families.run(25);
    state.counters["caravans_sent_and_on_the_road"] = travelling();
    journeys.run(25);
    state.counters["caravans_still_on_the_road"] = travelling();
    state.counters["family_trading_road_searches"] = families.routeSearches();
    state.counters["caravan_road_searches"] = journeys.routeSearches();
}
BENCHMARK(BM_HistoryTradeOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// Raising, filling and marching the armies: 1 ms for a day, 3 ms for a quarter year.
void BM_HistoryArmiesOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<CompanyCreationSimulator>("company_creation"),
                                             simulatorMaker<CompanyMovementSimulator>("company_movement")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20, addTradeAndArmies);
    reportSimulatorTimes(state, makers, times, 1.0, 3.0);
}
BENCHMARK(BM_HistoryArmiesOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten states of ten towns each in a row, every one the neighbour of the next, the even ones with three
// times the soldiers of the odd ones; each town rules its own region, and its company's soldiers can fall.
void addWarringStates()
{
    FactionRegistry& factions = FactionRegistry::instance();
    Manager& manager = Manager::instance();
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Exclusive},
                       {factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {regionListLock(), LockMode::Exclusive}};
    std::vector<int> states;
    for (int i = 0; i < 10; ++i) {
        Faction& state = factions.createState("Realm " + std::to_string(i));
        state.race = "folk";
        factions.stateStatistics[state.id].military = i % 2 == 0 ? 60 : 20;
        states.push_back(state.id);
        if (i > 0)
            factions.addStateNeighbours(states[static_cast<std::size_t>(i - 1)], state.id);
    }
    WorldRegions& world = RegionMap::instance().worldRegions;
    std::size_t next = 0;
    for (auto& [id, settlement] : factions.settlements) {
        const int state = states[next++ / 10 % states.size()];
        factions.moveSettlementToState(id, state);
        world.getRegion(settlement.region).value1 = state;
        world.getRegion(settlement.region).value2 = id;
        world.getRegion(settlement.region).settlementId = id;
    }
    for (auto& [id, company] : CompanyRegistry::instance().companies) {
        company.stateId = factions.getSettlement(company.settlementId).parentId;
        for (const unsigned member : company.members)
            manager.getOrAdd<Health>(static_cast<int>(member)).current = 20.0f;
    }
}

// Wars, battles and the companies between them, the war group in its order: 2 ms for a day and 6 ms
// for a quarter year, a share of the batch that must fit in the 50 ms tick.
void BM_HistoryWarGroupOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<BattleSimulator>("battle"),
                                             simulatorMaker<CompanyCreationSimulator>("company_creation"),
                                             simulatorMaker<WarEndSimulator>("war_end"),
                                             simulatorMaker<WarStartSimulator>("war_start"),
                                             simulatorMaker<BattleCreationSimulator>("battle_creation"),
                                             simulatorMaker<CompanyMovementSimulator>("company_movement")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20, addWarringStates);
    reportSimulatorTimes(state, makers, times, 2.0, 6.0);
    WorldReadLock guard(CompanyRegistry::instance().lock);
    state.counters["wars"] = static_cast<double>(CompanyRegistry::instance().wars.size());
    state.counters["battles"] = static_cast<double>(CompanyRegistry::instance().battles.size());
}
BENCHMARK(BM_HistoryWarGroupOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

// The seed text and hashes the world generation test holds: four years, and the twenty years here.
constexpr const char* hashSeedText = "chronicle";
constexpr std::uint64_t chronicleAfterFourYears = 0x036a25f80cd4e4c0ull;
constexpr std::uint64_t chronicleAfterTwentyYears = 0x2628bf264aa33e2eull;

std::size_t eventCount()
{
    HistoryEventLog& events = HistoryEventLog::instance();
    WorldReadLock guard(events.lock);
    return events.events.size();
}

// Each of the six history files written, read back through its reader and written again: the same
// text, or the file's name.
std::string historyFileThatDoesNotReadBack()
{
    for (const WorldHistoryFile& file : worldHistoryFiles) {
        const std::string written = file.write();
        try {
            file.read(written);
        } catch (const std::exception&) {
            return file.name;
        }
        if (file.write() != written)
            return file.name;
    }
    return {};
}

// A world from the form made and its history run to year 100 (300 for the small one), on a pool of
// 1, 2 or 4 workers. On two workers, a medium world's batches must fit in half the screen's tick; on the
// year-100 world the world map's one-day runs must fit in 8 ms at medium and half a tick at large, and
// a medium world catches up 100, 365 and 1,000 days at once, keeping the history's invariants. The small world's history must not grow
// faster than its people: events per person record at year 300 within 1.25 times those at year 100.
void BM_HistoryOfAGeneratedWorld(benchmark::State& state)
{
    const auto power = static_cast<int>(state.range(0));
    const auto workers = static_cast<std::size_t>(state.range(1));
    for (auto _ : state) {
        GeneratedHistory history("tolvren history", power, workers);
        history.runToYear(historyEndYear);
        history.report(state);
        state.counters["history_to_100_s"] = state.counters["history_s"];
        if (power == smallWorldPower) {
            const double atHundred = static_cast<double>(eventCount()) / std::max(1, personRecords());
            history.runToYear(smallHistoryEndYear);
            history.report(state);
            const double atEnd = static_cast<double>(eventCount()) / std::max(1, personRecords());
            state.counters["events_per_person_100"] = atHundred;
            state.counters["events_per_person_300"] = atEnd;
            state.counters["event_growth_ratio"] = atHundred > 0.0 ? atEnd / atHundred : 0.0;
            if (atEnd > 1.25 * atHundred)
                state.SkipWithError("the event log outgrows the people it remembers");
            if (const std::string file = historyFileThatDoesNotReadBack(); !file.empty())
                state.SkipWithError((file + " does not read back as it was written").c_str());
            continue;
        }
        if (workers != 2)
            continue;
        const std::vector<double> mapRuns = history.runDaysOnTheMap(200);
        const double limit = power == mediumWorldPower ? restingMediumDayMilliseconds : restingLargeDayMilliseconds;
        state.counters["map_day_p95_ms"] = percentile(mapRuns, 0.95);
        state.counters["map_day_p95_limit_ratio"] = percentile(mapRuns, 0.95) / limit;
        history.reportMapRuns(state);
        if (power != mediumWorldPower)
            continue;
        const historytest::HistoryInvariants invariants;
        for (const int days : {100, 365, 1000})
            state.counters["catch_up_" + std::to_string(days) + "_days_ms"] = history.runDaysAtOnce(days);
        if (const std::vector<std::string> faults = invariants.faults(); !faults.empty())
            state.SkipWithError(("the history broke an invariant: " + faults.front()).c_str());
        if (const std::string file = historyFileThatDoesNotReadBack(); !file.empty())
            state.SkipWithError((file + " does not read back as it was written").c_str());
    }
}
BENCHMARK(BM_HistoryOfAGeneratedWorld)
    ->ArgsProduct({{smallWorldPower, mediumWorldPower, largeWorldPower}, {1, 2, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The medium world's map day as a debug run makes it, every decision of the history written to its
// log: what the log costs beside the rows above, which run as the game does by default.
void BM_HistoryMapDayWithDebugLogs(benchmark::State& state)
{
    for (auto _ : state) {
        GeneratedHistory history("tolvren history", mediumWorldPower, 2, HistoryLogging::Debug);
        history.runToYear(historyEndYear);
        const std::vector<double> mapRuns = history.runDaysOnTheMap(200);
        state.counters["map_day_p95_ms"] = percentile(mapRuns, 0.95);
        state.counters["map_day_p95_limit_ratio"] = percentile(mapRuns, 0.95) / restingMediumDayMilliseconds;
    }
}
BENCHMARK(BM_HistoryMapDayWithDebugLogs)->Iterations(1)->Unit(benchmark::kSecond);

// What a cost grows by for each doubling of the people: the slope of log(cost) on log(people) by
// least squares, as a factor. 2 is linear.
double doublingGrowth(const std::vector<double>& people, const std::vector<double>& costs)
{
    const auto n = static_cast<double>(people.size());
    double meanX = 0.0;
    double meanY = 0.0;
    for (std::size_t i = 0; i < people.size(); ++i) {
        meanX += std::log(people[i]) / n;
        meanY += std::log(std::max(costs[i], 1e-6)) / n;
    }
    double spread = 0.0;
    double together = 0.0;
    for (std::size_t i = 0; i < people.size(); ++i) {
        spread += (std::log(people[i]) - meanX) * (std::log(people[i]) - meanX);
        together += (std::log(people[i]) - meanX) * (std::log(std::max(costs[i], 1e-6)) - meanY);
    }
    return std::pow(2.0, spread > 0.0 ? together / spread : 0.0);
}

// The world-map day's cost as the world grows: four sizes of the form, each with its history run to
// year 100 on two workers, then 60 one-day runs. The median day against the people gives what the day
// costs more for each doubling of the people: 2 is linear, and 2.2 the most it may be. Each simulator
// that takes a tenth of a millisecond on the largest world tells its own growth, to show where the
// day's comes from.
void BM_HistoryDayGrowth(benchmark::State& state)
{
    constexpr std::array<int, 4> powers{smallWorldPower, mediumWorldPower, largeWorldPower, largestWorldPower};
    constexpr double growthLimit = 2.2;
    for (auto _ : state) {
        std::vector<double> people;
        std::vector<double> days;
        std::map<std::string, std::vector<double>> simulators;
        for (const int power : powers) {
            GeneratedHistory history("tolvren history", power, 2);
            history.runToYear(historyEndYear);
            const double day = percentile(history.runDaysOnTheMap(60), 0.5);
            people.push_back(personRecords());
            days.push_back(day);
            for (const auto& [name, mean] : history.meanMapSimulatorTimes())
                simulators[name].push_back(mean);
            state.counters["persons_" + std::to_string(power)] = people.back();
            state.counters["day_median_ms_" + std::to_string(power)] = day;
        }
        const double growth = doublingGrowth(people, days);
        state.counters["growth_per_doubling"] = growth;
        state.counters["growth_limit_ratio"] = growth / growthLimit;
        for (const auto& [name, means] : simulators)
            if (means.size() == people.size() && means.back() >= 0.1)
                state.counters["growth_of_" + name] = doublingGrowth(people, means);
    }
}
BENCHMARK(BM_HistoryDayGrowth)->Iterations(1)->Unit(benchmark::kSecond);

// One seed, one history: twenty years of the small world, on one worker and again on four in this
// process, give the hash held here; its first four years give the world generation test's.
void BM_HistoryHashOfASeed(benchmark::State& state)
{
    constexpr std::array<std::size_t, 2> workers{1, 4};
    std::uint64_t first = 0;
    for (auto _ : state) {
        std::array<std::uint64_t, 2> runs{};
        for (std::size_t run = 0; run < runs.size(); ++run) {
            GeneratedHistory history(hashSeedText, smallWorldPower, workers[run]);
            WorldClock& clock = WorldClock::instance();
            const int start = clock.year;
            history.runToYear(start + 4);
            if (historyHash() != chronicleAfterFourYears)
                state.SkipWithError(fmt::format("four years hash to {:#x}, not as the test holds", historyHash()).c_str());
            history.runToYear(start + 20);
            runs[run] = historyHash();
        }
        first = runs[0];
        if (runs[0] != runs[1])
            state.SkipWithError(fmt::format("one and four workers hash to {:#x} and {:#x}", runs[0], runs[1]).c_str());
        else if (first != chronicleAfterTwentyYears)
            state.SkipWithError(fmt::format("twenty years hash to {:#x}", first).c_str());
    }
    state.SetLabel(fmt::format("hash {:#x} on 1 and 4 workers", first));
}
BENCHMARK(BM_HistoryHashOfASeed)->Iterations(1)->Unit(benchmark::kSecond);

// What a war needs, as the 300-year medium world has it: states of more than one settlement (only a
// colony joins another's state), the neighbours that colonists' searches met, the most soldiers of a
// state (20 are needed) and the most people and gold of a settlement (a colony needs 100 and 3000).
void reportWarReadiness(benchmark::State& state)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{CompanyRegistry::instance().lock, LockMode::Shared}, {factions.lock, LockMode::Shared}};
    int several = 0;
    int soldiers = 0;
    for (const auto& [id, record] : factions.states) {
        several += record.childIds.size() > 1 ? 1 : 0;
        if (const auto counted = factions.stateStatistics.find(id); counted != factions.stateStatistics.end())
            soldiers = std::max(soldiers, counted->second.military);
    }
    std::size_t neighbourLinks = 0;
    for (const auto& [id, neighbours] : factions.stateNeighbours)
        neighbourLinks += neighbours.size();
    int people = 0;
    std::int64_t gold = 0;
    for (const auto& [id, record] : factions.settlements) {
        if (record.level == 0)
            continue;
        gold = std::max(gold, record.wealth);
        if (const auto counted = factions.settlementStatistics.find(id); counted != factions.settlementStatistics.end())
            people = std::max(people, counted->second.population);
    }
    state.counters["n_states_of_several_settlements"] = several;
    state.counters["n_state_neighbour_links"] = static_cast<double>(neighbourLinks);
    state.counters["most_soldiers_of_a_state"] = soldiers;
    state.counters["most_people_of_a_settlement"] = people;
    state.counters["most_gold_of_a_settlement"] = static_cast<double>(gold);
}

// What of a war the history never reached: no war begun, no battle fought or no war ended; empty when
// it reached all three.
std::string missingWarStep()
{
    CompanyRegistry& companies = CompanyRegistry::instance();
    WorldReadLock guard(companies.lock);
    if (companies.wars.empty())
        return "no war";
    const auto fought = [](const auto& entry) { return entry.second.winnerCompanyId != 0; };
    if (std::none_of(companies.battles.begin(), companies.battles.end(), fought))
        return "no battle fought";
    const auto ended = [](const auto& entry) { return entry.second.winnerStateId != 0; };
    if (std::none_of(companies.wars.begin(), companies.wars.end(), ended))
        return "no war ended";
    return {};
}

// The first kind of event a full history records that these years never did; 0 when all were.
// Kind 6 is no event of the log's.
int kindNeverRecorded(const std::map<int, int>& recorded)
{
    for (const int kind : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12})
        if (!recorded.contains(kind))
            return kind;
    return 0;
}

// The medium world's history to year 300, as the world generation screen's longer target makes it: the
// records it leaves, each event kind among them, and how near its states came to war. Its states must go
// to war, fight and make peace within those years, and the years must record every kind of event; on one
// worker, the one history its seed gives.
void BM_HistoryOfAMediumWorldTo300(benchmark::State& state)
{
    for (auto _ : state) {
        GeneratedHistory history("tolvren history", mediumWorldPower, 1);
        history.runToYear(smallHistoryEndYear);
        history.report(state);
        reportWarReadiness(state);
        for (const auto& [kind, count] : history.recordedKinds())
            state.counters["recorded_event_kind_" + std::to_string(kind)] = count;
        if (const std::string missing = missingWarStep(); !missing.empty())
            state.SkipWithError(("the medium world's history has " + missing).c_str());
        else if (const int kind = kindNeverRecorded(history.recordedKinds()); kind != 0)
            state.SkipWithError(
                ("the medium world's history never recorded an event of kind " + std::to_string(kind))
                    .c_str());
    }
}
BENCHMARK(BM_HistoryOfAMediumWorldTo300)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace historybench
