#pragma once
// Races that are not born of couples grow by a ritual: each of their settlements turns its room below
// the race's population limit into births a year, as many as its stock of the race's birth resource
// pays for. Newcomers join the settlement's first family as siblings of all its living members. A
// settlement without the resource first sends a family's workers to a building that makes it.

#include "core/WorldClock.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct Faction;

class RitualBirthSimulator : public SimulatorInterface
{
  public:
    explicit RitualBirthSimulator(Manager& manager = Manager::instance(),
                                  const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    void ritualBirth(Faction& settlement, Faction& family, const std::string& definition, int days,
                     WorldLockSet& locks);

    Manager& manager;
    const WorldClock& clock;
};

// Workers of the settlement's families move from a building with workers to a family building that
// makes the resource type, while it has room. The caller holds the faction, manager and building locks
// exclusively through `locks`.
void redirectWorkersToResource(Manager& manager, Faction& settlement, int days, int resourceType,
                               WorldLockSet& locks);
