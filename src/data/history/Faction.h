#pragma once
// The one record type of the world's settlements, families and states, and their statistics.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/history/IdSet.h"

struct ProductionEntry;

enum class FactionKind : int { Family = 1, Settlement = 2, State = 3 };

// What a resource's definition does to its price: goods of item type 18 go at their value, and food
// costs more where food is short. Read once, it serves every price of the resource in a run.
struct PriceTraits
{
    bool atValue = false;
    bool food = false;

    static PriceTraits of(const std::string& resource);
};

// The traits of each resource priced, read at its first price: a run prices the same few goods for
// every family, and reading a definition compares its id all the way down the database.
class PriceTraitsCache
{
  public:
    const PriceTraits& of(const std::string& resource);

  private:
    std::unordered_map<std::string, PriceTraits> known;
};

struct Faction
{
    int id = 0;
    std::string name;
    unsigned leader = 0;
    // FactionKind values; 0 for the empty record.
    int kind = 0;
    std::int64_t wealth = 0;
    // A settlement's level (0 once ruined); a family's is 0 once it is dissolved.
    int level = 1;
    std::string race;
    IdSet<unsigned> members;
    // The stock, by resource definition id.
    std::map<std::string, double> resources;
    // Units taken from the stock in `consumedYear`: the yearly demand.
    std::map<std::string, int> consumed;
    std::set<unsigned> items;
    int consumedYear = 0;
    std::set<unsigned> buildings;
    unsigned centreBuilding = 0;
    unsigned sideBuilding = 0;
    // A family's settlement; a settlement's state.
    int parentId = 0;
    // A settlement's families; a state's settlements.
    std::set<int> childIds;
    int region = 0;
    bool playerFounded = false;

    // In hundredths of a gold piece: what this settlement asks for `amount` of `resource`.
    std::int64_t priceOf(std::int64_t unitPrice, std::int64_t amount, const std::string& resource,
                         double markup) const;
    std::int64_t priceOf(std::int64_t unitPrice, std::int64_t amount, const std::string& resource,
                         double markup, const PriceTraits& traits) const;
    // Whether the stock (or `extraInputs`) holds one input of the entry: an entity for `days` of it,
    // more than needed, or anything at all of a resource type.
    bool hasInputFor(int days, const std::vector<std::string>& extraInputs, const ProductionEntry& entry) const;

    // The stock and demand entries of one resource, null where there is none: what a caller asking
    // about many resources and trading some looks up once for both.
    struct StockEntries
    {
        double* stock = nullptr;
        int* demand = nullptr;
    };
    StockEntries entriesOf(const std::string& resource);

    bool operator==(const Faction&) const = default;
};

struct FactionStatistics
{
    int population = 0;
    // Not saved.
    int children = 0;
    int unemployed = 0;
    int military = 0;
    std::uint32_t availableFood = 0;
    std::uint32_t consumedFood = 0;
    std::uint32_t producedFood = 0;
    std::uint32_t spoiledFood = 0;
    // Not saved.
    int foodSoldToCaravans = 0;
    // At most four, newest last.
    std::vector<std::uint32_t> recentValues;
    int wealthTaxes = 0;
    int wealthWages = 0;
    int wealthSales = 0;
    int wealthColonize = 0;
    int wealthUpgrade = 0;
    int conversionDays = 0;

    bool operator==(const FactionStatistics&) const = default;
};
