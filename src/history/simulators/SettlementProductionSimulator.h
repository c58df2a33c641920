#pragma once
// The unemployed of a settlement gather from the natural resources of its region, a quarter unit each a
// day into the settlement's stock: all of it the most nourishing food the region offers while the
// settlement is short of food (below 2000), otherwise each unit of a resource drawn at random.

#include "history/SimulatorInterface.h"

class SettlementProductionSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
