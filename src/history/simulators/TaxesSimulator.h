#pragma once
// Families with at least 1000 gold pay a tax of 1 a day for every full 1000, never more than they have;
// their settlement keeps 40 % of it and the rest leaves the world. A settlement with at least 1000
// gives a tenth of it, in equal shares over its families, to those with at most 1000.

#include "history/SimulatorInterface.h"

class TaxesSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
