/*
 * Looks up settlements, families and states by id, answers questions about them and moves
 * settlements between states. An absent id is met in two ways: the record lookups and the
 * settlement statistics fall back to an empty record, while functions using strictAt throw.
 * Whether the registry is const decides which overload runs, and with it whether a shared lock is
 * enough.
 */
#include "data/history/FactionRegistry.h"

#include <utility>

#include "data/history/StrictLookup.h"

FactionRegistry& FactionRegistry::instance()
{
    static FactionRegistry registry;
    return registry;
}

const Faction& FactionRegistry::readOrDefault(const std::map<int, Faction>& map, int id) const
{
    lock.assertHeld();
    const auto it = map.find(id);
    return it == map.end() ? defaultFaction : it->second;
}

// One scratch record serves settlements, families and states alike, so a reference from one miss
// is emptied by the next miss of any kind and must not be kept.
Faction& FactionRegistry::changeOrScratch(std::map<int, Faction>& map, int id)
{
    lock.assertExclusive();
    const auto it = map.find(id);
    if (it != map.end())
        return it->second;
    scratchFaction = Faction{};
    return scratchFaction;
}

const Faction& FactionRegistry::getSettlement(int id) const
{
    return readOrDefault(settlements, id);
}

const Faction& FactionRegistry::getFamily(int id) const
{
    return readOrDefault(families, id);
}

const Faction& FactionRegistry::getState(int id) const
{
    return readOrDefault(states, id);
}

Faction& FactionRegistry::getSettlement(int id)
{
    return changeOrScratch(settlements, id);
}

Faction& FactionRegistry::getFamily(int id)
{
    return changeOrScratch(families, id);
}

Faction& FactionRegistry::getState(int id)
{
    return changeOrScratch(states, id);
}

// An unknown family gives 0, the parentId of the empty record.
int FactionRegistry::getFamilySettlementId(int familyId) const
{
    return getFamily(familyId).parentId;
}

const FactionStatistics& FactionRegistry::getSettlementStatistics(int id) const
{
    lock.assertHeld();
    const auto it = settlementStatistics.find(id);
    return it == settlementStatistics.end() ? defaultStatistics : it->second;
}

FactionStatistics& FactionRegistry::getSettlementStatistics(int id)
{
    lock.assertExclusive();
    const auto it = settlementStatistics.find(id);
    if (it != settlementStatistics.end())
        return it->second;
    scratchStatistics = FactionStatistics{};
    return scratchStatistics;
}

FactionStatistics& FactionRegistry::getFamilyStatistics(int familyId)
{
    lock.assertExclusive();
    return strictAt(familyStatistics, familyId);
}

std::vector<int> FactionRegistry::getSettlementFamilyIds(int settlementId) const
{
    lock.assertHeld();
    const Faction& settlement = strictAt(settlements, settlementId);
    return {settlement.childIds.begin(), settlement.childIds.end()};
}

std::vector<int> FactionRegistry::getStateSettlementIds(int stateId) const
{
    lock.assertHeld();
    const Faction& state = strictAt(states, stateId);
    return {state.childIds.begin(), state.childIds.end()};
}

// Consumption gets a margin of a fifth: with 100 eaten, 119 produced still counts as a need and
// 121 does not. No production at all is a need even if nothing was eaten.
bool FactionRegistry::settlementNeedsFood(int settlementId) const
{
    lock.assertHeld();
    const FactionStatistics& statistics = strictAt(settlementStatistics, settlementId);
    return statistics.producedFood == 0 ||
           static_cast<double>(statistics.consumedFood) * 1.2 > static_cast<double>(statistics.producedFood);
}

std::map<int, std::string> FactionRegistry::getPlayerSettlements() const
{
    lock.assertHeld();
    std::map<int, std::string> found;
    for (const auto& [id, settlement] : settlements) {
        if (settlement.playerFounded || settlement.race == playerFactionName)
            found.emplace(id, settlement.name);
    }
    return found;
}

// Replaces the whole record but keeps statistics that already exist. Raising the counter keeps
// createFamily() off used ids: after storing family 40 the next one made is 41.
void FactionRegistry::putFamily(const Faction& family)
{
    lock.assertExclusive();
    families[family.id] = family;
    familyStatistics.try_emplace(family.id);
    if (family.id > lastFamilyId)
        lastFamilyId = family.id;
}

void FactionRegistry::moveSettlementToState(int settlementId, int stateId)
{
    lock.assertExclusive();
    Faction& settlement = strictAt(settlements, settlementId);
    // A parentId of 0 means the settlement belongs to no state yet, so there is no child list to
    // take it from.
    if (settlement.parentId != 0)
        strictAt(states, settlement.parentId).childIds.erase(settlementId);
    Faction& state = strictAt(states, stateId);
    settlement.parentId = stateId;
    state.childIds.insert(settlementId);
}

void FactionRegistry::reset()
{
    lock.assertExclusive();
    // The local registry receives the old contents and destroys them on return, so references
    // handed out before are dangling afterwards. The lock stays where it is, still held by the
    // caller.
    FactionRegistry empty;
    swapContents(empty);
}

// Each field is listed by hand: one that belongs to the world and is left out here would survive
// reset(). The lock, the constant defaults and the scratch records are not exchanged.
void FactionRegistry::swapContents(FactionRegistry& other)
{
    std::swap(lastFamilyId, other.lastFamilyId);
    std::swap(lastSettlementId, other.lastSettlementId);
    std::swap(lastStateId, other.lastStateId);
    settlements.swap(other.settlements);
    settlementStatistics.swap(other.settlementStatistics);
    families.swap(other.families);
    familyStatistics.swap(other.familyStatistics);
    states.swap(other.states);
    stateStatistics.swap(other.stateStatistics);
    stateNeighbours.swap(other.stateNeighbours);
    pendingInheritances.swap(other.pendingInheritances);
    std::swap(closedStatisticsYear, other.closedStatisticsYear);
}
