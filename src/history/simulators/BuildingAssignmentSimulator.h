#pragma once
// Grown people without work take a free place: a family's member in the first of the family's
// buildings with room, a soldier in the first of its company's, and becomes that building's
// occupation. A grown child still of its race's child definition becomes an adult of its race. The
// player, party members, the dead and caravan leaders are left alone.

#include "core/WorldClock.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

#include <set>
#include <string>

class BuildingAssignmentSimulator : public SimulatorInterface
{
  public:
    explicit BuildingAssignmentSimulator(Manager& manager = Manager::instance(),
                                         const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    struct RunState;
    // True when the person took a place in one of the buildings, in ascending id order.
    bool assignToBuilding(int days, int person, const std::set<unsigned>& buildings, const char* ownerKind,
                          int ownerId, RunState& state, WorldLockSet& locks);
    void growUpChild(int person, RunState& state, WorldLockSet& locks);

    Manager& manager;
    const WorldClock& clock;
};
