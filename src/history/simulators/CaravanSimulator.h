#pragma once
// The world's caravans travel their roads one region a day. At its target a caravan sells what it
// carries and, trading for a family, buys with its coins; at home it hands everything over and, trading
// for its settlement on repeat, loads the next trip's goods when they are worth the road. A caravan with
// nothing left to carry, without a settlement at its target or without a road there is disbanded.

#include "history/SimulatorInterface.h"

class CaravanSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;

    // Plain road searches the last run made; the roads found before are not searched again.
    int routeSearches() const { return routeSearches_; }

  private:
    int routeSearches_ = 0;
};
