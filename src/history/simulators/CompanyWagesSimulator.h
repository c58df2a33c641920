#pragma once
// Every settlement's army is paid from its settlement's coffers: one gold a soldier a day into the
// company, charged three times over to settlements richer than 1,000,000. A settlement below 1000 pays
// nothing; one that cannot meet the whole charge pays what it has, and its company gets that share of
// the wages.

#include "history/SimulatorInterface.h"

class CompanyWagesSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
