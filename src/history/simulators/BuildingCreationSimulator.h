#pragma once
// New buildings rise. A family with people out of work and no free place, in a settlement that owns no
// building of its own to hand it, gets a food building while its settlement eats more than three
// quarters of the food it makes, else a wealth building; a company with 1000 wealth or more and more
// soldiers than places gets a military building. Each is built from a building map the settlement's
// stock can pay: the stock gives the materials, and a company also pays their price in wealth.
// Nothing is built that would leave a stock or a company's wealth below 0.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/WorldClock.h"
#include "history/SimulatorInterface.h"

struct Faction;
struct WorldRegion;

// Builds one of the candidates, drawn at random, in the settlement's region, from one of its maps whose
// every cost the settlement's stock holds; the stock pays the materials. Nothing is built when the
// materials are worth more than `budget`. Returns the new building's id, 0 when nothing was built,
// and sets `cost` to the materials' worth (0 when nothing was built). The caller holds the faction
// lock, the region list's lock and the building lock, all exclusively.
unsigned buildRandomCandidate(const std::vector<std::string>& candidates, Faction& settlement,
                              std::vector<WorldRegion>& regions, std::int64_t& cost,
                              std::int64_t budget = std::numeric_limits<std::int64_t>::max());

class BuildingCreationSimulator : public SimulatorInterface
{
  public:
    explicit BuildingCreationSimulator(const WorldClock& clock = WorldClock::instance()) : clock(clock) {}
    void run(int days) override;

  private:
    void buildForFamilies(int days);
    void buildForCompanies();

    const WorldClock& clock;
};
