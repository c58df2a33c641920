#pragma once
// The trade caravans travelling between settlements, and apart from them the markers that show
// caravans moving on the world map (not saved). One per process; its lock guards both. The
// operations take no lock: callers hold it (checked builds assert it).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/history/WorldLocks.h"

class FactionRegistry;

struct Caravan
{
    unsigned id = 0;
    unsigned leader = 0;
    int targetRegion = -1;
    int originRegion = -1;
    int homeRegion = -1;
    // The current leg, destination first and start last.
    std::vector<int> path;
    // Counts down to 0 at the destination.
    std::uint64_t pathIndex = 0;
    std::map<std::string, int> goods;
    // What a repeating caravan loads at home for every trip.
    std::vector<std::string> tradeGoods;
    int coins = 0;
    bool forSettlement = false;
    bool repeat = false;

    bool operator==(const Caravan&) const = default;

    // The trade at the end of a leg, on the faction registry (the caller holds its lock exclusively).
    // Settlements are given by id, 0 for none; the values are the entity database's tables.
    // Hands coins and goods to the family, or with `forSettlement` to its settlement.
    void unloadAtHome(FactionRegistry& factions, int familyId);
    void sellGoods(FactionRegistry& factions, int sellerId, const std::map<std::string, int>& values);
    // `restricted`: what the seller's race never sells to caravans.
    void buyGoods(FactionRegistry& factions, int sellerId, int homeId, const std::map<std::string, int>& values,
                  const std::map<std::string, int>& foods, const std::set<std::string>& restricted);
    // A repeating settlement caravan standing at home loads its trade goods when the trip is worth it.
    void loadTradeGoods(FactionRegistry& factions, int homeId, const std::map<std::string, int>& values);
    // Whether any good is left to carry.
    bool carriesGoods() const;
};

struct CaravanMarker
{
    int caravanId = 0;
    std::uint64_t pathIndex = 0;
    std::vector<int> path;
    int tile = 0;
    // Regions travelled since the marker was made.
    float progress = 0.0f;
};

class CaravanRegistry
{
  public:
    static CaravanRegistry& instance();

    CaravanRegistry() = default;
    CaravanRegistry(const CaravanRegistry&) = delete;
    CaravanRegistry& operator=(const CaravanRegistry&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Caravan, "CaravanRegistry");

    Caravan& createCaravan();
    // Inserts a default caravan for an absent id.
    Caravan& caravan(unsigned id);
    std::size_t removeCaravan(unsigned id);
    // The caravan sets out on its path: its marker starts moving on the world map with the picture
    // `tile`, unless it has one already.
    void startTravel(unsigned caravanId, int tile);
    // Moves every marker on by the screen time; the arrived ones are dropped.
    void advance(float elapsedMilliseconds);

    // "caravans.sav"; a refused text changes nothing (SaveTextError names file, record and field).
    // The markers are not saved, and loading keeps them.
    std::string serialize() const;
    void deserialize(std::string_view text);

    void reset();

    int caravanCounter = 0;
    std::map<unsigned, Caravan> caravans;
    std::map<int, CaravanMarker> caravanMarkers;
};
