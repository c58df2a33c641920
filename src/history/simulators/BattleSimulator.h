#pragma once
// Every battle not yet fought is fought out: the members of both companies strike in bouts, ranged
// fighters first, until a side is wiped out or routed, or, after 200 bouts, the defender holds. The
// outcome moves a lasting war's score and can end it; a won siege hands the settlement and its land to
// the winner's state. The dead are booked as world deaths.

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class BattleSimulator : public SimulatorInterface
{
  public:
    explicit BattleSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    Manager& manager;
};
