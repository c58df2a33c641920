#pragma once
// The families' buildings work. Each worker makes, over the days of the run, the product of its
// building that its settlement holds least of, for as many days as the settlement's stock of inputs
// and the family's wealth allow: the inputs leave the settlement's stock, the family pays for them (a
// tenth goes to the settlement as tax) and keeps what is made. A gathering entry works only where the
// settlement's region holds every one of its products. A worker with nothing worth making moves to
// another building of the family whose products the settlement wants, unless its building enables
// something.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <spdlog/logger.h>

#include "data/entities/NameTable.h"
#include "data/history/Faction.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

namespace production {
struct EntryStock;
struct FamilyWork;
}

struct FactionStatistics;
struct NamedCountList;
struct ProductionEntry;

// The resource type of a definition (-1: none), read from the entity database once per id: every
// worker of every family asks it of each stock entry. Made afresh for each run, so a definition changed
// between runs is read again.
class ResourceTypes
{
  public:
    struct Typed
    {
        const std::string* name;
        const double* amount;
        int type;
        // What a typed input taking this entry reads of it, at its first such use: its value (null:
        // none), price traits and food value, and the settlement's stock and demand entries (the demand
        // null until there is one). Read again with the list.
        bool inputRead = false;
        const int* value = nullptr;
        const PriceTraits* traits = nullptr;
        int nutrition = 0;
        double* stock = nullptr;
        int* demand = nullptr;
    };

    int of(const std::string& id);
    // The settlement's stock entries that have a type (above 0), in id order. Each worker with a typed
    // input asks it; a stock that grew is read again (nothing in a run of production removes an entry).
    std::vector<Typed>& typedStock(const Faction& settlement);

  private:
    struct Stock
    {
        std::size_t entries = 0;
        std::vector<Typed> typed;
    };
    std::unordered_map<std::string, int> known_;
    std::unordered_map<const Faction*, Stock> stocks_;
    // The settlement asked last: a family's workers ask of the same one in turn.
    const Faction* lastSettlement_ = nullptr;
    Stock* lastStock_ = nullptr;
};

// For how many of the days the entry can be made from the settlement's stock, or in a region of that
// nature when it takes nothing.
int productionDays(int days, const Faction& settlement, const ProductionEntry& entry,
                   const NamedCountList& nature, ResourceTypes& types);

class BuildingProductionSimulator : public SimulatorInterface
{
  public:
    explicit BuildingProductionSimulator(Manager& manager = Manager::instance());
    ~BuildingProductionSimulator() override;
    void run(int days) override;

  private:
    // `reading` holds the reading locks from one family's buildings to the next, up to a worker's move.
    void produceForFamily(int days, Faction& family, production::FamilyWork& found, ResourceTypes& types,
                          spdlog::logger& log, std::optional<WorldLockSet>& reading);
    // What the building's workers make from the entries found for its productions; the workers who found
    // nothing to make and may go elsewhere.
    std::vector<unsigned> produceInBuilding(int days, const BuildingDefinition& building,
                                            std::vector<production::EntryStock>& stocks, Faction& family,
                                            Faction& settlement, FactionStatistics& statistics,
                                            ResourceTypes& types, spdlog::logger& log);
    // The family's name as its lines give it, put together at the first line that needs it.
    const std::string& familyNameOf(const Faction& family);
    // Moves the worker to the first of `familyBuildings` that has room and makes what the settlement
    // wants.
    void reassignIdleWorker(const Faction& family, BuildingDefinition& current, unsigned worker,
                            const Faction& settlement, int days, WorldLockSet& locks);

    Manager& manager;
    // Made afresh for each run, as the resource types are.
    PriceTraitsCache prices;
    // The run's families in id order, and what each one's buildings read, found side by side; the
    // room is kept from run to run.
    std::vector<Faction*> families;
    std::vector<production::FamilyWork> work;
    const Faction* namedFamily = nullptr;
    std::string familyName;
    // Kept from building to building: a run goes through every building of every family, and its lists
    // and lines were made afresh for each.
    std::string line;
    std::string where;
    std::vector<std::size_t> candidates;
    std::vector<int> candidateDays;
    // The records of the family's buildings, by id, while its idle workers look for work.
    std::vector<std::pair<unsigned, BuildingDefinition*>> familyBuildings;
};
