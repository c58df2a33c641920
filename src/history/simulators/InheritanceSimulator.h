#pragma once
// A family whose last member has gone leaves its wealth and buildings to the family of that member's
// first living child, else first living sibling, when it lives in the same place; otherwise to its
// settlement.

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class InheritanceSimulator : public SimulatorInterface
{
  public:
    explicit InheritanceSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    Manager& manager;
};
