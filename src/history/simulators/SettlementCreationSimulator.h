#pragma once
// Rich, populous settlements send out colonists: one that qualifies first brings a ruin of its own race
// back to life, or else founds a settlement on a free region some distance away and pays for it. Either
// way the new place gets a fifth of the parent's food, whole families of the parent until at least ten
// people have moved (each with a new home building), and the parent's state; a parent without a state
// founds one, named after its own race.

#include <map>
#include <string>

#include "core/WorldClock.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

class WorldLockSet;
class WorldRegions;
struct Faction;

// The search radius of new settlements on a world `width` regions a side.
int foundingRadius(int width);

// Wealth, population, a draw of at least 0.95, three families, food worth over four times what it
// consumed and over 300 units of building stone (resource type 11). The caller holds the faction lock.
bool canFoundSettlement(const Faction& settlement);

// The best free region for a colony of `parent`, -1 when none: at least h and at most 2h away on both
// axes, of a biome its race settles, with no settlement but the parent within h nor any within two.
// A region of another state on the way makes the two states neighbours. The caller holds the faction
// lock exclusively and the region list.
int findNewSettlementRegion(const Faction& parent, const WorldRegions& world);

// A fifth of each food of the parent, whole units, goes to `child`; the parent counts it as consumed.
void splitSettlementResources(const std::map<std::string, int>& foods, Faction& parent, Faction& child);

class SettlementCreationSimulator : public SimulatorInterface
{
  public:
    explicit SettlementCreationSimulator(Manager& manager = Manager::instance(),
                                         const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    // The highest ruin of the parent's race comes back at level 1; false when there is none.
    bool resettleRuin(int days, Faction& parent, const std::map<std::string, int>& foods);
    void foundSettlement(int days, Faction& parent, const std::map<std::string, int>& foods);
    // Whole families, in a shuffled order, until ten people have moved; with a race that grows up after
    // ten only families with two children or more.
    void moveFamiliesToSettlement(Faction& parent, Faction& child, int days, WorldLockSet& locks);
    void createFamilyHome(Faction& family, const Faction& settlement, WorldRegions& world);
    int countFamilyChildren(const Faction& family);
    // The child joins the parent's state, made first when the parent has none.
    void assignSettlementState(Faction& parent, Faction& child, WorldRegions& world);

    Manager& manager;
    const WorldClock& clock;
};
