#pragma once
// Bounties fade day by day on those whose passives say so: each day every fading entry loses the part
// of it the "bounty_reduce" passive names, at least 1. When an entry is gone the settlement that set it
// forgives: its other fading entries go and its people, families and company are pardoned. An entity
// left without entries loses its Bounty. Entries of -1 never fade.

#include <vector>

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct BountyEntry;

class BountyReductionSimulator : public SimulatorInterface
{
  public:
    explicit BountyReductionSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    // The part of a fading entry that goes each day; 0 when nothing fades for the entity.
    float fadeRate(int entity) const;
    void forgive(std::vector<BountyEntry>& entries, int settlement);

    Manager& manager;
};
