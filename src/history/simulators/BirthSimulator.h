#pragma once
// The settled people grow by birth: every woman with a living husband, of fertile age and three years
// past her last child, may have one, with a chance that falls with age, hunger and crowding, capped per
// settlement and run. A child takes its family's name, its parents' and siblings' ties and its
// parents' skin and hair colours.

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

#include <cstdint>

struct FactionStatistics;

enum class BirthRefusal { None, LowWealth, LowFood, TooManyChildren };

struct BirthOdds
{
    double chance = 0.0;
    BirthRefusal refusal = BirthRefusal::None;
};

// A woman's chance of a child at `age` in a settlement with those statistics, in a family of that
// wealth, or the rule that forbids one. Certain while the settlement has fewer than four children.
BirthOdds birthOdds(int age, const FactionStatistics& settlement, std::int64_t familyWealth);

class BirthSimulator : public SimulatorInterface
{
  public:
    explicit BirthSimulator(Manager& manager = Manager::instance(), const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    Manager& manager;
    const WorldClock& clock;
};
