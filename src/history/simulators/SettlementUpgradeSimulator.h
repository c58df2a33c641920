#pragma once
// A settlement that can pay the next level of its race and has its people rises to it: it pays the
// cost (keeping 500 besides), its region may gain natural resources, it gets the level's buildings and
// picture, and special sites may appear nearby. Ruins and the player's settlements never rise here.
// The region and its buildings are written under the region list and the building locks.

#include "history/SimulatorInterface.h"

class SettlementUpgradeSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
