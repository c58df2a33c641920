#pragma once
// A war ends when its score reaches 10 either way, or when a side has neither settlements nor companies
// left: the attacker falls first, so a war whose both sides are gone goes to the defender.

#include "history/SimulatorInterface.h"

struct War;

class WarEndSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
    // Dates the end of a war whose winner is set and logs it.
    static void endWar(War& war, int days);
};

// The line every war's end writes, by whatever ended it.
void logWarEnd(const War& war);
