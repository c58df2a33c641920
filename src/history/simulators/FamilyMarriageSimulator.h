#pragma once
// The unmarried are paired within their settlement: a part of the unmarried men, drawn at random, each
// looks for a woman of his race in another family of the settlement, at most two years older than he.
// She joins his family and name. Widowed people under forty are free to marry again from the next run.

#include <vector>

#include "core/WorldClock.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

// Reorders the list uniformly with this module's own engine (Kelvane::ModuleRandom).
void shuffleIds(std::vector<int>& ids);

class FamilyMarriageSimulator : public SimulatorInterface
{
  public:
    explicit FamilyMarriageSimulator(Manager& manager = Manager::instance(),
                                     const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    std::vector<int> collectGrooms();
    void marry(int groom, int days, WorldLockSet& locks);

    Manager& manager;
    const WorldClock& clock;
};
