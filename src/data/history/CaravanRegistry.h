#pragma once
// The trade caravans travelling between settlements, and apart from them the markers that show
// caravans moving on the world map (not saved). One per process; its lock guards both. The
// operations take no lock: callers hold it (checked builds assert it).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "data/history/WorldLocks.h"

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
    void addCaravanMarker(unsigned caravanId, int tile);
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
