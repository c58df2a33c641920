#pragma once
// The dead nobody remembers are forgotten: a dead person none of whose spouses, children or parents
// (brothers and sisters do not count) lives is removed from the world with every history event naming
// it and every relation and membership that still lists it. The dead without relations stay.

#include <set>

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class CleanupEntitiesSimulator : public SimulatorInterface
{
  public:
    explicit CleanupEntitiesSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    std::set<int> forgottenDead();
    void forgetEvents(const std::set<int>& removed);
    void removeEntities(const std::set<int>& removed);

    Manager& manager;
};
