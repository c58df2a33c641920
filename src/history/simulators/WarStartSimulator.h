#pragma once
// A state at peace with at least 20 soldiers declares war on the first neighbour (lowest id) it
// outnumbers by more than a quarter; one war per state and run.

#include "history/SimulatorInterface.h"

class CompanyRegistry;

// A state is at war while a war of its, as attacker or defender, has no winner.
bool isStateAtWar(const CompanyRegistry& companies, int stateId);

class WarStartSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
