#pragma once
// Families sell most of each sizeable stock entry to their own settlement, and a family with an idle
// grown member and goods enough sends a caravan with up to four kinds of them to a rich settlement within
// reach along the roads; the caravan's journey is the caravan simulator's.

#include <memory>

#include "history/SimulatorInterface.h"

struct Faction;
struct FactionStatistics;
namespace spdlog {
class logger;
}

// The world map's grid as a caravan's range measures it.
struct RangeGrid
{
    int width = 0;
    bool wrapHorizontally = false;
    bool wrapVertically = false;

    // Steps along the grid, across an edge the world wraps at when that is shorter.
    int distance(int a, int b) const;
};

class FamilyTradingSimulator : public SimulatorInterface
{
  public:
    void run(int days) override;

    // Whether the family has somebody out of work (by its statistics) and goods enough, outside its
    // race's restrictions.
    bool hasCaravanGoods(const Faction& family, const FactionStatistics& statistics) const;
    // Sends the family's caravan, or hands the caravan's id back when nobody can lead it or no settlement
    // takes it. The caller holds the faction, road and caravan locks exclusively, not the manager's.
    void createFamilyCaravan(Faction& family, int days);

    // Plain road searches the last run made; the roads found before are not searched again.
    int routeSearches() const { return routeSearches_; }

  private:
    // The log of the run under way, fetched once for all its families; outside a run, fetched anew.
    std::shared_ptr<spdlog::logger> runLog() const;

    int routeSearches_ = 0;
    std::shared_ptr<spdlog::logger> log_;
    // The world's grid as the run found it.
    RangeGrid grid_;
};
