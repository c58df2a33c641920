#pragma once
// Settlements with no food left lose people: over a run of `days`, days / 25 times a tenth of the
// population die, the fraction being the chance of one more. Each death falls on the oldest member
// (never one born this year, nor the player) of a family drawn at random; a draw of a family with
// nobody to lose is a death spared. Ruins starve no more, nor the player's settlements below level 2.

#include <vector>

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct Faction;

// The deaths a settlement of `population` without food suffers in `days`, `draw` in [0, 1) deciding
// the fraction.
int starvationDeaths(int days, int population, double draw);

class SettlementStarvationSimulator : public SimulatorInterface
{
  public:
    explicit SettlementStarvationSimulator(Manager& manager = Manager::instance(),
                                           const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    struct Starving
    {
        std::vector<int> families;
        int settlement = 0;
        int deaths = 0;
    };
    std::vector<Starving> starvingSettlements(int days);
    // The oldest member of the family dies on a day of the run; nothing when none can.
    void starveMember(int days, const Faction& settlement, const Faction& family);

    Manager& manager;
    const WorldClock& clock;
};
