#pragma once
// A large settlement's stock spoils in part once it holds far more food than it makes: the more, the
// larger the share, growing with the days and never more than the whole stock.

#include "history/SimulatorInterface.h"

struct FactionStatistics;

// The share of every entry that spoils in `days` days; 0 while the food held is at most three times
// what the settlement makes (at least 100000).
double spoilingShare(const FactionStatistics& statistics, int days);

class StorageLimitationSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;
};
