#pragma once
// Vacant leaderships are filled: a settlement takes the leader of its richest family, which pays a
// fifth of its wealth, and that leader leaves its work and becomes its race's leader; a family takes
// its oldest living member; a state takes the leader of its oldest led settlement. Settlements of the
// player's faction are left alone.

#include "core/WorldClock.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class LeadershipChoiceSimulator : public SimulatorInterface
{
  public:
    explicit LeadershipChoiceSimulator(Manager& manager = Manager::instance(),
                                       const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    void chooseSettlementLeaders(int days, WorldLockSet& locks);
    void chooseStateLeaders();
    void chooseFamilyLeaders(int days);

    Manager& manager;
    const WorldClock& clock;
};
