#pragma once
// Closes each world year once: the yearly counters of every settlement's statistics start again from
// 0 and the year is remembered, in "year.sav" once the world has a folder, in memory until then. With
// the debug setting on, a report of every settlement and a JSON snapshot of the year are written first,
// under "<logs>/settlements/<tag>/" and "<logs>/settlement_dumps/<tag>/", the tag following the world's
// folder name (settlementLogTag); a world whose tag is empty writes none, but its year is still closed.

#include <string>

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct FactionStatistics;

// Consumed, produced and spoiled food, the four wealth balances and the conversion days.
void resetYearlyCounters(FactionStatistics& statistics);

class DebugSettlementSimulator : public SimulatorInterface
{
  public:
    explicit DebugSettlementSimulator(Manager& manager = Manager::instance(),
                                      const WorldClock& clock = WorldClock::instance(),
                                      std::string logsFolder = "logs")
        : manager(manager), clock(clock), logsFolder(std::move(logsFolder))
    {
    }
    void run(int days) override;

  private:
    Manager& manager;
    const WorldClock& clock;
    std::string logsFolder;
};
