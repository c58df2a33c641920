#pragma once
// The changes the settlement tab makes to the world: workers moved into and out of buildings,
// buildings handed to a family, taken back or torn down. Each is one call that takes, in rank order,
// exclusively the locks of the registries it changes, so a history task running meanwhile sees the
// world before or after the change, never halfway. The caller holds none of those locks.

#include <string>

class Manager;

// Moves the person into the building's worker places: out of a former workplace (one the registry no
// longer holds counts as none), then made the building's occupation when the person's race has an
// "adult". A building without a record changes nothing; returns whether the move was made.
bool assignWorker(Manager& manager, int person, unsigned buildingId);

// Takes the worker out of the building; the person becomes the race's "recruit" while in a company,
// else its "adult", when the race has that base entity.
void unassignWorker(Manager& manager, unsigned buildingId, int worker);

// The settlement's own building goes to one of its families.
void handBuildingToFamily(int settlementId, int familyId, unsigned buildingId);

// The family's building goes back to the settlement; its workers are left without a workplace, their
// definitions unchanged.
void takeBuildingBack(Manager& manager, int settlementId, int familyId, unsigned buildingId);

// The settlement's building goes: its record, placement and orders and its place in the settlement.
// Its former workers keep their families and lose their workplace.
void demolishBuilding(Manager& manager, int settlementId, unsigned buildingId);

// Stale ids found while drawing: a family's building the registry no longer holds, and a building's
// worker of id 0 or without a glyph.
void dropFamilyBuilding(int familyId, unsigned buildingId);
void dropBuildingWorker(unsigned buildingId, int worker);
