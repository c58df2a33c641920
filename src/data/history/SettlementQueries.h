#pragma once
// Questions the simulators, the screens and world creation ask about a settlement: what its families,
// it and its company own, what it may build next, what it mostly makes and how much food it holds.
//
// Nothing here locks. Callers hold the faction lock, the company lock where a company is read, the
// building lock, and the region list's lock (data/world/RegionListLock.h) where regions are read.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/entities/NameTable.h"
#include "data/history/Faction.h"
#include "data/world/WorldRegion.h"

class FactionRegistry;
class Manager;
struct Company;
struct Race;

// The population every screen shows and a level's minimum is held against: the members of its families
// and of its company, children not.
int settlementAdults(const FactionStatistics& statistics);

// Definition id -> buildings of it owned by the settlement's families, the settlement and its company.
// A family building without a record is passed over; any other throws std::out_of_range.
std::map<std::string, int> settlementBuildingCounts(const Faction& settlement);
// The same counts; here a family building without a record throws too.
std::unordered_map<std::string, int> collectSettlementBuildings(const Faction& settlement);
// Throws std::out_of_range for a building without a record.
std::unordered_map<std::string, int> countCompanyBuildings(const Company& company);

// The candidates, in order, the settlement may build now: its race and level, under the limit, able to
// work in its region or with its stock lasting `days` (or `extraInputs` at hand), and with a map it
// can pay for. Types it has never built come alone when there are any. `counts` comes from
// collectSettlementBuildings.
std::vector<std::string> listBuildableBuildings(const Faction& settlement, const std::vector<WorldRegion>& regions,
                                                const std::vector<std::string>& candidates, int days,
                                                const std::vector<std::string>& extraInputs,
                                                const std::unordered_map<std::string, int>& counts);
// What the company of the settlement may add, paid from the settlement's stock.
std::vector<std::string> listBuildableCompanyBuildings(const Company& company, const Faction& settlement,
                                                       const std::vector<std::string>& candidates);

// The one or two things its buildings make most, "A" or "A, B"; empty when they make nothing.
std::string joinSettlementEntityNames(const Faction& settlement, const std::vector<WorldRegion>& regions);

// The nutrition the owner's stock holds, whole units only, into the statistics' available food.
void computeAvailableFood(const NameTable& foods, FactionStatistics& statistics, const Faction& owner);
// The same nutrition, read only.
std::uint32_t availableFoodOf(const NameTable& foods, const Faction& owner);

// What a settlement's children are counted from, read as they stand.
struct ChildrenSources
{
    const std::map<int, Faction>& families;
    const std::map<std::string, Race>& races;
};

// Manager::countSettlementChildren without locking, logging or changing anything, for a walk on the
// history's other workers: the members it would take out of their families are added to `gone` (family,
// member) for dropLeavers, and `company` is the settlement's (findCompanyOfSettlement; null for none).
// Nothing when a member's race is unknown or has no childhood: the count itself tells what that means.
std::optional<int> countSettlementChildrenReading(const Manager& manager, const ChildrenSources& sources,
                                                  const Faction& settlement, const Company* company, int year,
                                                  std::vector<std::pair<int, unsigned>>& gone);
// Takes each (family, member) out of the family's members; under the faction lock, exclusively.
void dropLeavers(FactionRegistry& factions, const std::vector<std::pair<int, unsigned>>& gone);

// Whether the settlement's families and company hold anyone but children in `year`, as
// Manager::countSettlementChildren tells them apart: a member that no longer exists counts, and leaves
// its family as the count has it leave. The walk stops telling at the first. Locks as for the count.
bool hasPeopleBeyondChildren(Manager& manager, int settlementId, int year);
