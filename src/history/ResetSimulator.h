#pragma once
// Starts each settlement's yearly consumption from zero at the first run of a new year.

#include "core/WorldClock.h"
#include "history/SimulatorInterface.h"

class ResetSimulator : public SimulatorInterface
{
  public:
    explicit ResetSimulator(const WorldClock& clock = WorldClock::instance()) : clock(clock) {}
    void run(int days) override;

  private:
    const WorldClock& clock;
};
