#pragma once
// For every lasting war, an idle company of each side is sent to a battle: in the field on the
// defender's own land nearest to it when the defender is a match for the attacker, else as a siege of
// the defender's home settlement.

#include <vector>

#include "history/SimulatorInterface.h"

struct Company;

// A march over the world's land from one region to another, the destination first and the start last,
// as companies walk it; empty when there is none within the battles' step limit. The caller holds the
// region list.
std::vector<int> marchPath(int from, int to);

// Sets the company marching from `from` to `to`, standing at the start of the path; one that finds no
// way stays at `from`. The caller holds the region list.
void sendCompany(Company& company, int from, int to);

class BattleCreationSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;

    // Creates the battle at `region` and sends both companies there. The caller holds the company lock
    // exclusively and the faction lock.
    static void prepareBattle(Company& attacker, Company& defender, int region, int warId);
};
