#pragma once
// Every booked death (Manager::recordWorldDeath) may change a family, offices, a company, a caravan, the
// person, its tile and a building's workers. One guard holds all of those locks exclusively for it, on
// the history tasks and on the main thread alike, so a caravan is never erased behind the back of the
// caravan journeys and no two bookings take the locks in different orders.

#include "data/history/WorldLocks.h"

namespace Kelvane {
class Manager;
}

class DeathLocks : public WorldLockSet
{
  public:
    // `manager`: the registry whose persons die, normally the game's.
    explicit DeathLocks(Kelvane::Manager& manager);
    // For a step that holds the company lock exclusively already (ranked first, so the rest still
    // follow in order); it stays the step's to release.
    struct CompanyLockHeld
    {
    };
    DeathLocks(Kelvane::Manager& manager, CompanyLockHeld);
    // Checked builds stop unless the calling thread holds every lock of the guard exclusively.
    static void assertHeld(const Kelvane::Manager& manager);
};
