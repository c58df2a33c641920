#pragma once
// States spread over the free land next to what they own, one region per settlement and run until
// they hold fifteen per settlement; then each of their regions is governed by the settlement whose
// widening circle reaches it first (on the same circle, the earlier cell of the ring, then the lower
// id). A region's `value1` is its owning state (0 none), its `value2` its governing settlement (-1
// none). Neighbours are the four cells around a region; they wrap only at the edges the map wraps at.

#include <map>
#include <vector>

#include "history/SimulatorInterface.h"

class WorldRegions;

class StateInfluenceGrowthSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;

    // The caller holds the faction lock and the region list exclusively. `owned`: the state's regions,
    // in index order; shuffled.
    static void growTerritory(int state, const std::vector<int>& settlements, WorldRegions& world,
                              std::vector<int>& owned);
    static void assignTerritory(int state, const std::vector<int>& settlements, WorldRegions& world);

  private:
    // Each state's regions, by state id; kept from run to run for the room the lists have made.
    std::map<int, std::vector<int>> ownedByState;
};
