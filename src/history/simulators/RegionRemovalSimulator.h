#pragma once
// The world forgets the saved local maps of regions the player has not visited for two full years,
// unless the player stands there or they hold a settlement or a special location not yet completed: the
// region file goes, a completed location with it, and the region is made afresh on the next visit.
// Nothing is forgotten while the world may not be written.

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct WorldRegion;

// Whether the region was last left two or more full years before the clock's date.
bool regionLongUnvisited(const WorldRegion& region, const WorldClock& clock);

class RegionRemovalSimulator : public SimulatorInterface
{
  public:
    explicit RegionRemovalSimulator(Manager& manager = Manager::instance(),
                                    const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    Manager& manager;
    const WorldClock& clock;
};
