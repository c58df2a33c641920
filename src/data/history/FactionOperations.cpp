// The faction operations that change several records at once.

#include <algorithm>
#include <utility>

#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/history/StrictLookup.h"

namespace {

auto familyLog()
{
    return settlementsLog();
}

} // namespace

// The population is copied from the size of the member set instead of being counted up, so the two
// agree after each change.
void FactionRegistry::addFamilyMember(unsigned entity, int familyId)
{
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    family.members.insert(entity);
    strictAt(familyStatistics, familyId).population = static_cast<int>(family.members.size());
    familyLog()->info("Added entity {} from family {}.", entity, familyId);
}

// The entity leaves the family, then the worker list of each building the family owns. That second
// step writes building records, so the caller must hold the BuildingRegistry lock exclusively as
// well as this one.
void FactionRegistry::removeFamilyMember(unsigned entity, int familyId)
{
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    family.members.erase(entity);
    // A miss is allowed here: the bequeath functions erase a family's statistics but leave its
    // record, so a member can still be removed from a dissolved family.
    if (const auto statistics = familyStatistics.find(familyId); statistics != familyStatistics.end())
        statistics->second.population = static_cast<int>(family.members.size());
    BuildingRegistry& buildings = BuildingRegistry::instance();
    buildings.lock.assertExclusive();
    for (unsigned buildingId : family.buildings) {
        // A building without a record has no workers to leave; no empty record is made for it.
        if (const auto record = buildings.buildings.find(buildingId); record != buildings.buildings.end())
            record->second.workerIds.erase(entity);
    }
    // The family's last member has just gone. The note is keyed by family, so a later one for the
    // same family replaces it.
    if (family.members.empty())
        pendingInheritances[familyId] = entity;
    familyLog()->info("Removed entity {} from family {}.", entity, familyId);
}

// Hands everything to the settlement the family lives in. The wealth is added as it stands, so a
// negative one lowers the settlement's; bequeathToFamilies treats that case differently.
void FactionRegistry::bequeathToSettlement(int familyId)
{
    lock.assertExclusive();
    const int settlementId = getFamilySettlementId(familyId);
    Faction& settlement = strictAt(settlements, settlementId);
    Faction& family = strictAt(families, familyId);
    familyLog()->info("Inheritance of family [{}] {} sent to city [{}] {}: buildings: {}, wealth: {}",
                      familyId, loggedName(family.name), settlementId, loggedName(settlement.name),
                      family.buildings.size(),
                      family.wealth);
    settlement.wealth += family.wealth;
    BuildingRegistry& buildings = BuildingRegistry::instance();
    for (unsigned buildingId : family.buildings) {
        settlement.buildings.insert(buildingId);
        // A given name is made from the owning family's name (see bequeathToFamilies), so it is
        // dropped when a settlement becomes the owner.
        buildings.getBuildingRecord(buildingId).givenName.clear();
    }
    settlement.childIds.erase(familyId);
    // The family's record stays in `families`, marked as dissolved by level 0. Its statistics go,
    // so getFamilyStatistics() throws for this id from here on.
    family.level = 0;
    family.buildings.clear();
    familyStatistics.erase(familyId);
}

// Splits the wealth evenly and deals out the buildings one by one. The heirs and the family's
// settlement must all have records, since strictAt is used for each of them.
void FactionRegistry::bequeathToFamilies(int familyId, const std::vector<int>& heirs)
{
    // Without heirs nothing is changed and the family is not dissolved. The check also protects
    // the division by the heir count and heirs.front() below.
    if (heirs.empty())
        return;
    lock.assertExclusive();
    Faction& family = strictAt(families, familyId);
    // Whole coins: every heir gets wealth / n, the first the remainder too, so no coin is made or lost.
    const auto heirCount = static_cast<std::int64_t>(heirs.size());
    // With a wealth of 103 and four heirs the share is 25 and the remainder 3, so the first heir
    // gains 28 and the other three 25 each. A wealth of zero or less gives each heir nothing, so
    // no debt is passed on.
    const std::int64_t share = family.wealth < 1 ? 0 : family.wealth / heirCount;
    const std::int64_t remainder = family.wealth < 1 ? 0 : family.wealth % heirCount;
    familyLog()->info("Inheritance of family [{}] {} sent to family (count: {}): buildings: {}, wealth per "
                      "family: {}",
                      familyId, loggedName(family.name), heirs.size(), family.buildings.size(), share);
    // The set has no access by index, which the dealing below needs; the copy lists the ids in
    // ascending order.
    const std::vector<unsigned> buildingIds(family.buildings.begin(), family.buildings.end());
    BuildingRegistry& buildings = BuildingRegistry::instance();
    const auto giveBuilding = [&buildings](Faction& heir, unsigned buildingId) {
        heir.buildings.insert(buildingId);
        BuildingDefinition& record = buildings.getBuildingRecord(buildingId);
        record.givenName = makeBuildingName(record.id, heir.name, "");
    };
    // Each heir gets at most one building in this pass. With buildings 4, 7 and 9 and two heirs,
    // the first gets 4 and the second 7; the loop after this one then gives 9 to the first. Heirs
    // beyond the number of buildings get wealth only.
    for (std::size_t i = 0; i < heirs.size(); ++i) {
        Faction& heir = strictAt(families, heirs[i]);
        heir.wealth += share + (i == 0 ? remainder : 0);
        if (i < buildingIds.size())
            giveBuilding(heir, buildingIds[i]);
    }
    for (std::size_t i = heirs.size(); i < buildingIds.size(); ++i)
        giveBuilding(strictAt(families, heirs.front()), buildingIds[i]);
    strictAt(settlements, getFamilySettlementId(familyId)).childIds.erase(familyId);
    family.level = 0;
    family.buildings.clear();
    familyStatistics.erase(familyId);
}

// Makes the family's record and statistics and lists it among its settlement's children. The
// returned reference points into the map, so it stays good while other families are added.
Faction& FactionRegistry::createFamily(const std::set<unsigned>& members, int settlementId,
                                       std::int64_t wealth, const std::string& race)
{
    lock.assertExclusive();
    // For an unknown settlement this reads the empty scratch record: the family then gets region 0
    // and is listed in no settlement, though its parentId still holds the id passed in.
    const int region = getSettlement(settlementId).region;
    const int id = ++lastFamilyId;
    Faction family;
    family.id = id;
    family.name = "Family " + std::to_string(id);
    family.kind = static_cast<int>(FactionKind::Family);
    family.wealth = wealth;
    family.race = race;
    family.region = region;
    family.members = IdSet<unsigned>(members.begin(), members.end());
    family.parentId = settlementId;
    FactionStatistics statistics;
    statistics.population = static_cast<int>(members.size());
    if (const auto settlement = settlements.find(settlementId); settlement != settlements.end())
        settlement->second.childIds.insert(id);
    const auto [stored, inserted] = families.try_emplace(id, std::move(family));
    familyStatistics.try_emplace(id, statistics);
    for (unsigned member : members)
        familyLog()->debug("- Family {} created with member {}.", id, member);
    return stored->second;
}

Faction& FactionRegistry::createSettlement(const std::string& name, int region, std::int64_t wealth,
                                           const std::string& race)
{
    lock.assertExclusive();
    // Abandoning a settlement does not lower the counter, so its id is not given to the next one
    // founded.
    const int id = ++lastSettlementId;
    Faction settlement;
    settlement.id = id;
    settlement.name = name;
    settlement.kind = static_cast<int>(FactionKind::Settlement);
    settlement.wealth = wealth;
    settlement.region = region;
    settlement.race = race;
    const auto [stored, inserted] = settlements.try_emplace(id, std::move(settlement));
    settlementStatistics.try_emplace(id);
    return stored->second;
}

// A new state has no settlements; moveSettlementToState() fills its childIds.
Faction& FactionRegistry::createState(const std::string& name)
{
    lock.assertExclusive();
    const int id = ++lastStateId;
    Faction state;
    state.id = id;
    state.name = name;
    state.kind = static_cast<int>(FactionKind::State);
    const auto [stored, inserted] = states.try_emplace(id, std::move(state));
    stateStatistics.try_emplace(id);
    return stored->second;
}

bool isAcceptableSettlementName(std::string_view name)
{
    return std::none_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, the bytes of a non-ASCII UTF-8 letter are negative and would pass
        // for control characters: 0xC3 is -61, which is below 0x20. As unsigned it is 195 and is
        // accepted.
        const auto code = static_cast<unsigned char>(c);
        return c == '{' || c == '}' || code < 0x20 || code == 0x7f;
    });
}

// The settlement starts without wealth and with the player's faction name as its race. The name is
// stored as given; checking it with isAcceptableSettlementName() is up to the caller.
Faction& FactionRegistry::foundPlayerSettlement(const std::string& name, int region, unsigned founder)
{
    Faction& settlement = createSettlement(name, region, 0, playerFactionName);
    settlement.leader = founder;
    settlement.members.insert(founder);
    settlement.playerFounded = true;
    return settlement;
}

bool FactionRegistry::abandonSettlement(int settlementId)
{
    lock.assertExclusive();
    const Faction& settlement = strictAt(settlements, settlementId);
    // Only the playerFounded flag counts here, whereas getPlayerSettlements() also goes by race. A
    // settlement with families must stay because they point to it by parentId, and both bequeath
    // functions throw when that settlement is absent.
    if (!settlement.playerFounded || !settlement.childIds.empty())
        return false;
    settlements.erase(settlementId);
    settlementStatistics.erase(settlementId);
    return true;
}

// Stored in both directions, so either state finds the other. Adding the same pair again changes
// nothing.
void FactionRegistry::addStateNeighbours(int a, int b)
{
    lock.assertExclusive();
    stateNeighbours[a].insert(b);
    stateNeighbours[b].insert(a);
}
