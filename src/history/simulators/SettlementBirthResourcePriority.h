#pragma once
// Settlements whose race pays for its births in a resource put hands to making it: in each family a
// worker of other work moves into a building that makes the resource, as long as it has room. Food
// buildings and full buildings are left as they are; the player's settlements are left alone.

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class SettlementBirthResourcePriority : public SimulatorInterface
{
  public:
    explicit SettlementBirthResourcePriority(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    Manager& manager;
};
