#pragma once
// The roads caravans travel between settlements: every road built between two settlement regions,
// stored under both orders of the pair, and the pairs no road can join. Roads are only ever added.
// The operations take no lock: callers hold the registry's lock, exclusively for `findRoute`.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/history/WorldLocks.h"
#include "data/world/WorldRegion.h"
#include "data/world/WorldTile.h"

// The world map as the roads see it: a square grid of regions, index x + y * width.
struct RoadWorld
{
    std::vector<WorldRegion>* regions = nullptr;
    int width = 0;
    bool wrapHorizontally = false;
    bool wrapVertically = false;
    // A settlement's level by id; 0 for a ruin or an id of no settlement.
    std::function<int(int settlementId)> settlementLevel;
    // A plain search over the grid; the list runs from `to` back to `from`, empty when there is none.
    // Left empty, the land cells of the grid are searched.
    std::function<std::vector<int>(int from, int to)> search;
    // The pictures of road crossings by their sorted edge letters; none: every road gets -1.
    const std::vector<DirectionalTile>* roadTiles = nullptr;
    // Taken exclusively while roads are painted onto the regions; the caller must not hold it.
    Kelvane::RankedSharedMutex* regionLock = nullptr;
};

class RoadRegistry
{
  public:
    static RoadRegistry& instance();

    RoadRegistry() = default;
    RoadRegistry(const RoadRegistry&) = delete;
    RoadRegistry& operator=(const RoadRegistry&) = delete;

    Kelvane::RankedSharedMutex lock = makeWorldLock(WorldLockRank::Road, "RoadRegistry");

    // The longest road kept; a longer one marks its pair as unreachable.
    static constexpr std::size_t maxRoadLength = 100;

    bool hasRoute(int a, int b) const;
    // Empty for an unreachable pair or one without a road.
    const std::vector<int>& getRoute(int a, int b) const;
    void storeRoute(const RoadWorld& world, int a, int b, const std::vector<int>& route);
    // A road between the two regions, through the settlements near the way when that needs less new
    // road, storing a road for every pair of settlements it passes. A road found before comes back as
    // it was first found; a new one runs from `to` to `from`. Empty when there is none.
    std::vector<int> findRoute(const RoadWorld& world, int from, int to);
    // Gives every region on a road the picture matching the edges roads leave it by.
    void updateRoadTiles(const RoadWorld& world) const;

    // "roads.sav"; the unreachable pairs are not saved, so they are searched again after a load.
    // A refused text changes nothing.
    std::string serialize() const;
    void deserialize(std::string_view text);
    void reset();

    std::map<std::string, std::vector<int>> roads;
    std::vector<int> noRoute;
    std::set<std::string> unreachable;
    // Plain searches the last `findRoute` ran.
    int lastSearchCount = 0;
};
