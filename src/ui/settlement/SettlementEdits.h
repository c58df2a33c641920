#pragma once
// The changes the settlement tab makes to the world: workers moved into and out of buildings,
// buildings handed to a family, taken back or torn down. Each is one call that takes, in rank order,
// exclusively the locks of the registries it changes, so a history task running meanwhile sees the
// world before or after the change, never halfway. The caller holds none of those locks.

#include <string>

class Manager;
struct Caravan;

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

// Sends the caravan put together in the settlement to the destination settlement: a registered caravan
// on the stored road between the two regions, its leader on the road, its goods out of the stock. Each
// good is cut to the whole units the stock still holds and dropped when none are left. Nothing is sent,
// and 0 returned, when no good is left, the leader is no longer free, there is no road or the
// settlement's wealth is below two per region of the road. Else the new caravan's id.
unsigned sendCaravan(Manager& manager, int settlementId, const Caravan& pending, int destinationId);

// The repeat flag of a caravan the player sent; nothing for a caravan the registry no longer holds or
// one the player did not send.
void setCaravanRepeat(unsigned caravanId, bool repeat);

// Raises the settlement one level when its wealth and adults meet the next level's definition: pays the
// cost, founds its company when it has none (named by `companyName` with the settlement's name) and gives
// its region the next level's `picture`. False, with nothing changed, otherwise.
bool upgradeSettlement(int settlementId, int picture, const std::string& companyName);
