#pragma once
// The world's settlements, families and states. One per process; its lock guards everything in it.
// The operations take no lock: callers hold it, exclusively to change the registry and shared to read
// it, for as long as they use the references the lookups return (checked builds assert it).
//
// A lookup that misses gives a reader (a const registry) the shared empty record, which nobody may
// change, and a changer an empty scratch record, emptied again at each miss, so a write through a
// missed lookup never reaches any later lookup.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/history/Faction.h"
#include "data/history/WorldLocks.h"

namespace spdlog {
class logger;
}

// A typed settlement name is stored only without braces (the settlement's title reads it inside a
// format) and control characters; an empty name is a name.
bool isAcceptableSettlementName(std::string_view name);

class FactionRegistry
{
  public:
    static FactionRegistry& instance();

    FactionRegistry() = default;
    FactionRegistry(const FactionRegistry&) = delete;
    FactionRegistry& operator=(const FactionRegistry&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Faction, "FactionRegistry");

    const Faction& getSettlement(int id) const;
    const Faction& getFamily(int id) const;
    const Faction& getState(int id) const;
    Faction& getSettlement(int id);
    Faction& getFamily(int id);
    Faction& getState(int id);
    int getFamilySettlementId(int familyId) const;
    const FactionStatistics& getSettlementStatistics(int id) const;
    FactionStatistics& getSettlementStatistics(int id);
    // These throw std::out_of_range for an absent id.
    FactionStatistics& getFamilyStatistics(int familyId);
    std::vector<int> getSettlementFamilyIds(int settlementId) const;
    std::vector<int> getStateSettlementIds(int stateId) const;
    bool settlementNeedsFood(int settlementId) const;

    std::map<int, std::string> getPlayerSettlements() const;
    void putFamily(const Faction& family);
    void moveSettlementToState(int settlementId, int stateId);

    // Operations that change several records at once.
    std::int64_t sellToSettlement(int settlementId, const std::string& resource, int amount, int unitPrice);
    // The sale into a settlement at hand, its entries of the resource (Faction::entriesOf) made where
    // missing; told in `log`, the settlements' log, which a caller selling all its stock fetches once.
    std::int64_t sellToSettlement(Faction& settlement, const std::string& resource, Faction::StockEntries& entries,
                                  int amount, int unitPrice, const PriceTraits& traits, spdlog::logger& log);
    bool settlementWantsResource(int settlementId, const std::string& resource) const;
    // The same from the settlement's stock and demand entries of the resource (null: none) and its need
    // of food (settlementNeedsFood).
    bool settlementWantsResource(bool needsFood, const std::string& resource, const double* stock,
                                 const int* demand) const;
    void addFamilyMember(unsigned entity, int familyId);
    void removeFamilyMember(unsigned entity, int familyId);
    // Both also write building records: the caller holds the BuildingRegistry lock exclusively too.
    void bequeathToSettlement(int familyId);
    void bequeathToFamilies(int familyId, const std::vector<int>& heirs);
    Faction& createFamily(const std::set<unsigned>& members, int settlementId, std::int64_t wealth,
                          const std::string& race);
    Faction& createSettlement(const std::string& name, int region, std::int64_t wealth,
                              const std::string& race);
    Faction& createState(const std::string& name);
    // The player's own settlement, led by `founder`, who is also its first member.
    Faction& foundPlayerSettlement(const std::string& name, int region, unsigned founder);
    // Removes a settlement the player founded that has no families and says so; any other is kept
    // (false). An absent id throws std::out_of_range.
    bool abandonSettlement(int settlementId);
    void addStateNeighbours(int a, int b);

    // "factions.sav". A text that does not read is refused with a SaveTextError naming file, record
    // and field, and the registry keeps what it held.
    std::string serialize() const;
    void deserialize(std::string_view text);

    // Empties everything for a new world.
    void reset();

    const std::string playerFactionName = "player";
    int lastFamilyId = 0;
    int lastSettlementId = 0;
    int lastStateId = 0;
    std::map<int, Faction> settlements;
    std::map<int, FactionStatistics> settlementStatistics;
    std::map<int, Faction> families;
    std::map<int, FactionStatistics> familyStatistics;
    std::map<int, Faction> states;
    std::map<int, FactionStatistics> stateStatistics;
    std::map<int, std::set<int>> stateNeighbours;
    // Family id -> the member who left last; the inheritance hands the family's property on.
    std::map<int, unsigned> pendingInheritances;
    // The last world year whose yearly statistics were closed; unknownClosedYear until the close has
    // run or read "year.sav" for this world. "year.sav" keeps it, not "factions.sav".
    static constexpr int unknownClosedYear = -1000000;
    int closedStatisticsYear = unknownClosedYear;

  private:
    const Faction& readOrDefault(const std::map<int, Faction>& map, int id) const;
    Faction& changeOrScratch(std::map<int, Faction>& map, int id);
    void swapContents(FactionRegistry& other);

    const Faction defaultFaction{};
    const FactionStatistics defaultStatistics{};
    Faction scratchFaction;
    FactionStatistics scratchStatistics;
};
