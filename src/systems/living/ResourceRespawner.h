#pragma once
// Resources grow back around their sources (saplings round a tree, stones round a rock field, rabbits
// round a warren) whenever a source's respawn interval has passed on the world calendar. Placements
// are gathered first, clusters spreading from them, and put on the map together at the end of a pass.

#include <cstdint>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "Kelvane/util/Random.h"
#include "data/manager/System.h"

struct RandomResource;

struct PendingPlacement
{
    std::string name;
    Kelvane::GridPosition position;
    int amount = 0;
    // The tile's top layer when it is the source itself, which then gives way; else empty.
    std::string replaceName;
};

// Whether a source last respawned at (minute, day, year) is due at the current date, `rate` minutes
// later on a calendar of `minutesPerDay` and `daysPerYear`. A rate of 0 never is.
bool isRespawnDue(double rate, float lastMinute, int lastDay, int lastYear, float minute, int day, int year,
                  int minutesPerDay, int daysPerYear);

class ResourceRespawner : public System
{
  public:
    explicit ResourceRespawner(Manager& manager) : System(manager) {}

    // 0 always; at most one pass per world minute.
    int update(float elapsedMs) override;

    // Whether the position takes a placement; the cluster spreads from an accepted one.
    bool tryPlaceResource(int source, const RandomResource& resource, const Kelvane::GridPosition& position,
                          std::string name);
    void flushPlacements();

    std::vector<PendingPlacement> pending;

  private:
    // The tiles of `pending` on one level, a flag per tile (x + y × width): a pass over hundreds of
    // sources gathers thousands of placements, and each spread asks about four neighbours.
    struct LevelMarks
    {
        int z = 0;
        int width = 0;
        std::vector<std::uint8_t> taken;
    };

    // The due sources' placements into `pending`, their dates moved on.
    void gatherPlacements(Kelvane::GlobalRandomEngine::Hold& draws);
    // The draws come from `draws`, held for the whole gathering of a pass.
    bool placeFrom(Kelvane::GlobalRandomEngine::Hold& draws, int source, const RandomResource& resource,
                   const Kelvane::GridPosition& position, const std::string& name);
    // Whether the tile was free of placements; it is taken from now on.
    bool takeTile(const Kelvane::GridPosition& position);

    std::vector<LevelMarks> marks;
    // What flushPlacements works through; kept, with its room, from pass to pass.
    std::vector<PendingPlacement> placing;
};
