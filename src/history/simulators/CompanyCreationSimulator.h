#pragma once
// Every settlement leader whose settlement has no army raises one and leads it; an army standing at
// home takes the grown members out of work of its settlement's larger families, up to five plus the
// work places of its buildings, while the settlement's soldiers are at most three in four of its people.

#include "history/SimulatorInterface.h"

class CompanyCreationSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;

    // Turns the person into its race's base entity of the role (1 recruit, 2 leader). The caller does
    // not hold the manager's lock.
    static void applyRaceRole(int entity, int role);
};
