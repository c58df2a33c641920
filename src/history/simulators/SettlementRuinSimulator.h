#pragma once
// A settlement with no grown person left in its families and company falls to ruin: its level drops to
// 0, its region shows its culture's ruin, and whoever is still of it (children, soldiers, its own
// members) dies. The records of the settlement and its families stay. The player's settlements never
// fall this way.

#include <vector>

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class SettlementRuinSimulator : public SimulatorInterface
{
  public:
    explicit SettlementRuinSimulator(Manager& manager = Manager::instance(),
                                     const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    std::vector<int> deserted();
    void ruin(int settlementId);

    Manager& manager;
    const WorldClock& clock;
};
