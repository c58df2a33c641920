// The world history's costs: a waited run of the runner with nothing to simulate; writing and reading the
// four history save files of a large world against a world a quarter of its size; and the simulators on
// a synthetic medium world. Each row prints its limits as ratios (at most 1 when met).

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "Kelvane/util/ModuleRandom.h"
#include "components/Actor.h"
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
#include "data/history/HistoryEventLog.h"
#include "data/manager/Manager.h"
#include "history/HistorySimulationRunner.h"
#include "history/simulators/BirthSimulator.h"
#include "history/simulators/FamilyCreationSimulator.h"
#include "history/simulators/FamilyMarriageSimulator.h"
#include "history/simulators/InheritanceSimulator.h"
#include "history/simulators/LeadershipChoiceSimulator.h"
#include "history/simulators/NaturalDeathSimulator.h"
#include "history/simulators/RitualBirthSimulator.h"

namespace historybench {

using BenchClock = std::chrono::steady_clock;

double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

void addMarkers(int count)
{
    CaravanRegistry& caravans = CaravanRegistry::instance();
    WorldWriteLock guard(caravans.lock);
    for (int i = 1; i <= count; ++i) {
        Caravan& caravan = caravans.caravan(static_cast<unsigned>(i));
        caravan.path.assign(40, i);
        caravan.pathIndex = 39;
        caravans.addCaravanMarker(caravan.id, 3);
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
// the same world. The benchmarks of later simulators add what they need to it.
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
    for (int s = 0; s < MediumHistoryWorld::settlements; ++s) {
        const bool brood = s % 10 == 9;
        const std::string race = brood ? "brood" : "folk";
        std::vector<int> families;
        int settlementId = 0;
        {
            WorldWriteLock guard(factions.lock);
            Faction& settlement = factions.createSettlement("Town " + std::to_string(s), s * 4 % 400, 3000, race);
            settlementId = settlement.id;
            settlement.resources = {{"grain", 400.0}, {"bone", brood ? 30.0 : 0.0}};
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
// and of 25 days, each on a freshly built medium world.
SimulatorTimes timeSimulators(const std::vector<NamedSimulator>& makers, int rounds)
{
    SimulatorTimes times;
    for (const int days : {1, 25}) {
        buildMediumHistoryWorld();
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

// Natural death, leadership and marriage: the people group's share.
void BM_HistoryPeopleGroupOfAMediumWorld(benchmark::State& state)
{
    const std::vector<NamedSimulator> makers{simulatorMaker<NaturalDeathSimulator>("death"),
                                             simulatorMaker<LeadershipChoiceSimulator>("leadership"),
                                             simulatorMaker<FamilyMarriageSimulator>("marriage")};
    SimulatorTimes times;
    for (auto _ : state)
        times = timeSimulators(makers, 20);
    reportSimulatorTimes(state, makers, times, 5.0, 12.0);
}
BENCHMARK(BM_HistoryPeopleGroupOfAMediumWorld)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace historybench
