#pragma once
// Settlements whose food runs short put more hands to it: the settlement hands its own food buildings
// to its families, each family moves workers from other work into its food buildings, and where nobody
// could be moved and the soldiers outnumber the people, up to ten soldiers go home to their families.
// The days only bound how far back the dates of the moves lie.

#include <vector>

#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

struct Faction;
struct FactionStatistics;

// At most 200 food left, or 85 of every 100 produced eaten.
bool settlementShortOfFood(const FactionStatistics& statistics);

class SettlementFoodPrioritySimulator : public SimulatorInterface
{
  public:
    explicit SettlementFoodPrioritySimulator(Manager& manager = Manager::instance()) : manager(manager) {}
    void run(int days) override;

  private:
    // The settlements where nobody could be moved and the soldiers outnumber the people.
    std::vector<int> moveToFood(int days);
    void sendSoldiersHome(const std::vector<int>& settlements);

    Manager& manager;
};
