#pragma once
// Families do not grow without end: a large one splits off its youngest member with that member's
// living kin in the family as a new family of the same settlement, under a new surname, with a tenth
// of the old family's wealth and one building.

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class FamilyCreationSimulator : public SimulatorInterface
{
  public:
    explicit FamilyCreationSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    Manager& manager;
};
