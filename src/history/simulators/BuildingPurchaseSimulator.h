#pragma once
// Buildings change hands between families and their settlement. A family with three or more partly
// staffed buildings empties the least staffed into the others; a family whose people all work sells
// its empty buildings to the settlement for a third of their price when it can pay (the family gets
// nothing); and a family out of room takes one of the settlement's own buildings that is not military,
// free when it has 20 or less, else for half the price, which leaves the world. Settlements of the
// player's faction are left alone.

#include <map>
#include <string>
#include <vector>

#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct Faction;

class BuildingPurchaseSimulator : public SimulatorInterface
{
  public:
    explicit BuildingPurchaseSimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    void consolidateWorkers(const Faction& family, const Faction& settlement, int days, WorldLockSet& locks);
    void sellIdleBuildings(Faction& family, Faction& settlement, const std::map<std::string, int>& values);
    void takeSettlementBuilding(Faction& family, Faction& settlement,
                                const std::map<std::string, int>& values);

    Manager& manager;
    // A family's partly staffed buildings, kept for the room the list has made.
    std::vector<unsigned> partlyStaffed;
};
