#pragma once
// Marching companies move a region a day from the last cell of their path down to its first, their
// destination; one arriving where a battle waits brings that battle's day forward to its arrival.

#include "history/SimulatorInterface.h"

class CompanyMovementSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
