#pragma once
// The unmarried are paired within their settlement: a part of the unmarried men, drawn at random, each
// looks for a woman of his race in another family of the settlement, at most two years older than he.
// She joins his family and name. Widowed people under forty are free to marry again from the next run.

#include <cstdint>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/WorldClock.h"
#include "data/history/Faction.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "history/SimulatorInterface.h"

// Reorders the list uniformly with this module's own engine (Kelvane::ModuleRandom).
void shuffleIds(std::vector<int>& ids);

class FamilyMarriageSimulator : public SimulatorInterface
{
  public:
    explicit FamilyMarriageSimulator(Manager& manager = Manager::instance(),
                                     const WorldClock& clock = WorldClock::instance())
        : manager(manager), clock(clock)
    {
    }
    void run(int days) override;

  private:
    // The women of a settlement who could marry when the run first came to them, with their families,
    // in the order the settlement's families and their members are walked; the walk goes on from
    // where it stopped when a groom finds none of them. Nothing in a run makes a woman marriageable
    // who was not, so only these are looked at again.
    struct Prospect
    {
        int woman;
        int family;
    };
    struct TownWalk
    {
        std::vector<Prospect> found;
        bool started = false;
        std::set<int>::const_iterator family;
        const IdSet<unsigned>* members = nullptr;
        int membersOf = 0;
        // The walk goes on after the last member looked at, found again by id: marriages change the
        // member lists between its steps.
        bool fromStart = true;
        unsigned after = 0;
    };
    using Prospects = std::unordered_map<int, TownWalk>;

    // Also marks who cannot be a bride this run (noBride).
    std::vector<int> collectGrooms();
    void marry(int groom, int days, WorldLockSet& locks, Prospects& prospects);
    // Whatever the groom: alive, of age, a woman, in no company and unmarried.
    bool marriageable(int woman) const;
    // Walks on to the town's next marriageable woman and adds her; false when none is left.
    bool walkOn(const Faction& town, TownWalk& walk) const;

    Manager& manager;
    const WorldClock& clock;
    // By entity id, those the last walk over the people found to be men, children, dead or wives:
    // none of that changes within a run, so the towns' walks pass them without reading their records.
    // Those it did not meet are looked at in full. A byte each, so that pieces of the walk read side by
    // side mark their own people.
    std::vector<std::uint8_t> noBride;
};
