#pragma once
// Once a run the head counts the other simulators decide on are counted afresh: for every settlement,
// family and state its people, the adults among them without work and the soldiers of its companies;
// for a settlement its children too, and for settlements and families the food their stock is worth.
// A family member that is no person of the world any more (no Member) leaves its family.

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

// From this many years a person without work, caravan or company counts as unemployed.
inline constexpr int workingAge = 10;

class FactionStatsSimulator : public SimulatorInterface
{
  public:
    explicit FactionStatsSimulator(Manager& manager = Manager::instance(),
                                   const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    Manager& manager;
    const WorldClock& clock;
};
