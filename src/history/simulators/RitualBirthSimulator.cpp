/*
 * Works out for each settlement of a ritual race how many births the run may bring, draws them one
 * by one and creates the newborns. The room below the population limit and the stock of the birth
 * resource bound the number; a stock too small for one birth leads to a shift of workers instead.
 * Each birth makes the child, records it, links it with its siblings and only then pays the price,
 * so the stock is counted again before the next. The faction, manager and building locks are held
 * exclusively for the whole run and handed down to the helpers.
 */
#include "history/simulators/RitualBirthSimulator.h"

#include <cmath>
#include <vector>

#include "Kelvane/util/Random.h"
#include "components/Actor.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Persona.h"
#include "components/Relations.h"
#include "core/RecentDate.h"
#include "data/character/Race.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryEventLog.h"
#include "data/history/HistoryLog.h"
#include "history/HistoryContent.h"
#include "history/simulators/FamilyMoves.h"
#include "history/simulators/Newborn.h"

namespace {

constexpr int ritualBirthEventKind = 1;
constexpr int foodKind = 1;

// The stock entries of the resource type, in name order.
std::vector<std::string> ritualResources(const Faction& settlement, int resourceType)
{
    const EntityDatabase& database = EntityDatabase::instance();
    std::vector<std::string> names;
    for (const auto& [name, amount] : settlement.resources)
        if (database.getResourceType(name) == resourceType)
            names.push_back(name);
    return names;
}

int wholeUnits(const Faction& settlement, const std::vector<std::string>& names)
{
    // Each entry is cut to whole units before it is added, so 2.7 and 1.6 make 3, not 4. This
    // matches payRitual, which also takes whole units from each entry.
    int sum = 0;
    for (const std::string& name : names)
        if (const auto held = settlement.resources.find(name); held != settlement.resources.end() && held->second > 0)
            sum += static_cast<int>(held->second);
    return sum;
}

// Takes `cost` whole units from the entries in order, counting them as used this year.
void payRitual(Faction& settlement, FactionStatistics& statistics, const std::vector<std::string>& names, int cost)
{
    const std::map<std::string, int>& foods = EntityDatabase::instance().getFoodTable();
    // With a cost of 5 and entries of 3.5 and 4, the first gives 3 and keeps 0.5, and the second
    // gives the remaining 2. The caller makes sure beforehand that the whole units cover the cost.
    int need = cost;
    for (const std::string& name : names) {
        if (need <= 0)
            break;
        const auto held = settlement.resources.find(name);
        if (held == settlement.resources.end() || held->second < 1)
            continue;
        const int taken = std::min(static_cast<int>(held->second), need);
        settlement.consumed[name] += taken;
        held->second -= taken;
        need -= taken;
        // A birth resource that is also food counts by its food value, so it weighs on the food
        // balance that run tests before it allows births.
        if (const auto food = foods.find(name); food != foods.end())
            statistics.consumedFood += static_cast<std::uint32_t>(taken * food->second);
    }
}

bool producesResourceType(const BuildingDefinition& building, int resourceType)
{
    const EntityDatabase& database = EntityDatabase::instance();
    for (const ProductionEntry& entry : building.productions)
        for (const ProductOutput& product : entry.products)
            if (database.getResourceType(product.id) == resourceType)
                return true;
    return false;
}

bool hasRoom(const BuildingDefinition& building)
{
    // The second entry of workers is the upper limit of the building's staff.
    return static_cast<int>(building.workerIds.size()) < building.workers[1];
}

} // namespace

// Looks in each family for one building that makes the resource and one that can give up workers,
// and hands the pair to moveWorkersWhileRoom. A family lacking either is passed over.
void redirectWorkersToResource(Manager& manager, Faction& settlement, int days, int resourceType, WorldLockSet& locks)
{
    FactionRegistry& factions = FactionRegistry::instance();
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // The loop walks a copy of the family ids, so a change to childIds during a move cannot
    // disturb it.
    for (const int familyId : std::vector<int>(settlement.childIds.begin(), settlement.childIds.end())) {
        const auto found = factions.families.find(familyId);
        if (found == factions.families.end())
            continue;
        const Faction& family = found->second;
        if (family.members.empty() || family.level <= 0 || factions.familyStatistics.count(familyId) == 0 ||
            family.parentId == 0)
            continue;
        unsigned producer = 0;
        unsigned source = 0;
        for (const unsigned id : family.buildings) {
            const auto record = buildings.buildings.find(id);
            if (record == buildings.buildings.end()) {
                reportHistoryGap("building " + std::to_string(id),
                                 "Building " + std::to_string(id) + " of family " + std::to_string(familyId) +
                                     " has no record: it is passed over");
                continue;
            }
            const BuildingDefinition& building = record->second;
            // Only the first building found to make the resource becomes the producer.
            if (producer == 0 && producesResourceType(building, resourceType)) {
                producer = id;
                // The makers are full: nobody moves, in any family.
                if (!hasRoom(building))
                    return;
            }
            if (!hasRoom(building))
                continue;
            // The scan can stop only at the producer or at a food building, so a later source may
            // replace an earlier one. With producer A followed by workshops B and C, both with
            // workers and room, the source is C; in the order B, A, C the scan stops at A and the
            // source is B.
            if (id == producer || building.kinds.count(foodKind) != 0) {
                if (producer != 0 && source != 0)
                    break;
            } else if (!building.workerIds.empty()) {
                source = id;
            }
        }
        if (producer == 0 || source == 0)
            continue;
        moveWorkersWhileRoom(manager, settlement, familyId, source, producer, days, locks);
    }
}

void RitualBirthSimulator::run(int days)
{
    FactionRegistry& factions = FactionRegistry::instance();
    WorldLockSet locks{{factions.lock, LockMode::Exclusive},
                       {manager.mutex, LockMode::Exclusive},
                       {BuildingRegistry::instance().lock, LockMode::Exclusive}};
    // Kept at 1 or more because the expected number of births is divided by it.
    const int daysPerYear = std::max(1, clock.daysPerYear);
    for (auto& [id, settlement] : factions.settlements) {
        if (settlement.childIds.empty() || settlement.level == 0 || settlement.race == factions.playerFactionName)
            continue;
        const Race* race = findRace(settlement.race);
        if (!race || !hasRitualBirth(*race))
            continue;
        FactionStatistics& statistics = factions.getSettlementStatistics(id);
        // Births need a food surplus: with 1000 produced, a settlement that used 950 is passed
        // over and one that used 850 goes on.
        if (statistics.consumedFood > 0.9 * statistics.producedFood)
            continue;
        // One birth a year for every ten free places: a limit of 100 and a population of 65 give
        // 35 / 10 = 3. A settlement at or above its limit gets none.
        int births = (race->settlement.birthMaxPopulation - statistics.population) / 10;
        if (births <= 0)
            continue;
        const int cost = race->settlement.birthCostAmount;
        const int resourceType = race->settlement.birthCostResourceType;
        if (cost > 0) {
            const int held = wholeUnits(settlement, ritualResources(settlement, resourceType));
            // A stock of 50 at a cost of 20 allows 2 births. Below one full price the quotient is
            // 0, so workers are redirected now and the settlement is left at the next test.
            births = std::min(births, held / cost);
            if (held < cost)
                redirectWorkersToResource(manager, settlement, days, resourceType, locks);
        }
        if (births == 0)
            continue;
        const auto family = factions.families.find(*settlement.childIds.begin());
        if (family == factions.families.end()) {
            reportHistoryGap("family " + std::to_string(*settlement.childIds.begin()),
                             "Settlement " + std::to_string(id) + " names family " +
                                 std::to_string(*settlement.childIds.begin()) + ", which does not exist");
            continue;
        }
        // Without a known childhood age for the race it cannot be told whether to create a child
        // or an adult, so there are no births.
        const std::optional<int> childAge = raceAge(settlement.race, childAgeStage);
        if (!childAge)
            continue;
        // A race without a childhood is born grown.
        const std::string definition =
            raceBaseEntity(settlement.race, *childAge < 1 ? MemberType::Adult : MemberType::Child);
        if (definition.empty())
            continue;
        // The yearly number is scaled to the run: 3 births over 90 days of a 360-day year give
        // 0.75. Each pass of the loop uses up 1 of it, so 2.5 means two sure births and a third
        // with a chance of one half.
        double expected = static_cast<double>(births) * days / daysPerYear;
        while (expected > 0.0) {
            if (expected >= Kelvane::randomDouble()) {
                // A ritual the stock cannot pay for any more brings nobody forth.
                if (cost > 0 && wholeUnits(settlement, ritualResources(settlement, resourceType)) < cost)
                    break;
                ritualBirth(settlement, family->second, definition, days, locks);
            }
            expected -= 1.0;
        }
    }
}

void RitualBirthSimulator::ritualBirth(Faction& settlement, Faction& family, const std::string& definition, int days,
                                       WorldLockSet& locks)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // One date serves the newborn, the log line and the history event, so the three agree.
    const WorldDate date = dateDaysBefore(clock, clock.day - runDayFromStart(clock, days));
    const int gender = Kelvane::randomBool() ? 1 : 2;
    const int child = makeNewborn(manager, locks, definition, settlement.race, family, date, settlement.id, gender);
    // When no child was made, nothing is recorded and nothing paid, since the price is taken last.
    if (child == 0)
        return;
    settlementsLog()->info("New person was born {}, at day {} year {} in family {}, settlement {}", child, date.day,
                           date.year, family.id, settlement.id);
    HistoryEvent event;
    event.year = date.year;
    event.day = date.day;
    event.kind = ritualBirthEventKind;
    event.subject = static_cast<unsigned>(child);
    event.family = family.id;
    event.settlementId = settlement.id;
    HistoryEventLog::instance().recordEvent(event);

    std::vector<int> siblings;
    for (const unsigned id : family.members) {
        const int member = static_cast<int>(id);
        // The newborn may already be among the family's members and must not become its own
        // sibling.
        if (member == child || member == 0 || !manager.has<Name>(member))
            continue;
        siblings.push_back(member);
        // The link is made from both sides. A member without relations still enters the child's
        // list but gets no entry of its own.
        if (manager.has<Relations>(member))
            manager.getComponent<Relations>(member).relations[RelationKind::siblings].push_back(child);
    }
    manager.getOrAdd<Relations>(child).relations[RelationKind::siblings] = siblings;

    // The resource names are gathered anew from the present stock, which run has found large
    // enough for one birth.
    const Race* race = findRace(settlement.race);
    if (race && race->settlement.birthCostAmount > 0)
        payRitual(settlement, factions.getSettlementStatistics(settlement.id),
                  ritualResources(settlement, race->settlement.birthCostResourceType),
                  race->settlement.birthCostAmount);
}
