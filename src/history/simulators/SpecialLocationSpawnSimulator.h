#pragma once
// Now and then a new special location appears in a world region nobody has entered yet: at a chance of
// the days over a year, more in a large world that holds few of them. Its difficulty is drawn, its
// kind must suit the region's biome, and the world map shows the unknown picture of its difficulty.

#include <glm/ext/vector_int2.hpp>

#include "core/WorldClock.h"
#include "history/SimulatorInterface.h"

class RegionMap;

// No cell is left for a special location.
inline constexpr glm::ivec2 noSpecialLocationCell{-1000, -1000};

// A random cell of land without a settlement, a special location or a region file; the caller holds
// the region list's lock.
glm::ivec2 pickSpecialLocationCell(const RegionMap& map);

class SpecialLocationSpawnSimulator : public SimulatorInterface
{
  public:
    explicit SpecialLocationSpawnSimulator(const WorldClock& clock = WorldClock::instance()) : clock(clock) {}
    void run(int days) override;

  private:
    const WorldClock& clock;
};
