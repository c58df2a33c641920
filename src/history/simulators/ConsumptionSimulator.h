#pragma once
// The people of the world use up goods. Each family of a settlement eats from the settlement's stock,
// prepared food before raw, and pays for it (a family short of money still eats, down to 0); it buys
// fuel for its buildings, and its members order clothing and jewellery from the settlement's crafters.
// Then the soldiers of every company order armour and the weapons of their skills from the crafters of
// their base settlement. Goods leave the stock into the settlement's consumption record, and money goes
// to the settlement, the crafters' families and out of the world.

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"
#include "history/simulators/ConsumptionReads.h"

class ConsumptionSimulator : public SimulatorInterface
{
  public:
    explicit ConsumptionSimulator(Manager& manager = Manager::instance(),
                                  const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    struct RunState;
    void settlementsConsume(int days, RunState& state);
    // The settlements whose families consume, in the registry's order, with what they read first.
    std::vector<SettlementReads> readSettlements(int days, RunState& state);
    void companiesOrder(int days, RunState& state);
    // The companies whose soldiers may order in a short run, in the registry's order, with what their
    // turns would find first; none in a long run.
    std::vector<CompanyReads> readCompanies(int days, RunState& state);

    Manager& manager;
    const WorldClock& clock;
};
