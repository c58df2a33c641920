#pragma once
// The old of the world's families and companies die of age: past their race's "adult" age the chance
// grows with every year and steps up at each quarter of the way to its "elder" age. Each death is
// booked as a natural one (cause 2).

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

// The chance that a person of `age` dies within `days` days, for a race grown at `adultAge` and old at
// `elderAge`; above 1 for runs much longer than a quarter year.
double naturalDeathChance(int days, int daysPerYear, int adultAge, int elderAge, int age);

class NaturalDeathSimulator : public SimulatorInterface
{
  public:
    explicit NaturalDeathSimulator(Manager& manager = Manager::instance(),
                                   const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    Manager& manager;
    const WorldClock& clock;
};
