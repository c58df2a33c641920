#pragma once
// People and property moving inside the world's records: a worker between buildings
// (Manager::moveEntityToBuilding), a family to another settlement, and a family's buildings to the
// settlement it leaves. Each move leaves its trace in the history.

#include "data/history/WorldLocks.h"

class Manager;
struct Faction;

// The locks a family's move needs, all exclusive: companies, factions, the manager and the buildings.
class FamilyMoveLocks : public WorldLockSet
{
  public:
    explicit FamilyMoveLocks(Manager& manager);
};

// Workers of `source`, lowest id first, move to `destination` (Manager::moveEntityToBuilding, the owner
// named in the history) while it has room, unless both buildings are of one type. Records are looked up
// afresh after each move, which lets the buildings go. The caller holds the faction, manager and
// building locks exclusively through `locks`. Returns how many moved.
int moveWorkersWhileRoom(Manager& manager, const Faction& settlement, int owner, unsigned source,
                         unsigned destination, int daysBack, WorldLockSet& locks);

// The settlement takes the family's buildings over and pays half of each building's value when it has
// more than that; the family is paid the price either way. A building without a record or placement is
// passed over, told once in "errors.log". The caller holds the faction and building locks exclusively.
void sellFamilyBuildingsToSettlement(Faction& settlement, Faction& family);

// The family and every member but the player go from `from` to `to`: out of workplaces, companies and
// leaderships, off the map and back to their race's adult definition, each dated up to `daysBack` days
// ago. The family arrives with at most 1000 wealth and 5 of each thing; the destination counts them in
// its population. `locks` holds at least what FamilyMoveLocks holds and lets the manager and the
// buildings go while a member is re-defined.
void moveFamilyToSettlement(Manager& manager, Faction& from, Faction& to, Faction& family, int daysBack,
                            WorldLockSet& locks);
