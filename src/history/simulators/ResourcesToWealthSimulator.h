#pragma once
// Surplus goods become money: a settlement sells part of every priced, non-food stock entry it holds 500
// or more of or has never used, a tenth of the sale's worth coming to its coffers, and settlements (but
// those the player founded) and families cash in the item entities they hold, at a thousandth of their
// value each; the items are gone.

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class ResourcesToWealthSimulator : public SimulatorInterface
{
  public:
    explicit ResourcesToWealthSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    // What the held items bring; they are destroyed and the list emptied.
    std::int64_t cashHeldItems(Faction& owner);

    Manager& manager;
};
