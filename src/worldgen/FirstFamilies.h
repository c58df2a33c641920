#pragma once
// The people of a new world's first settlements: three families to a settlement, or one large family
// for a race that lives as one; each family gets a first building chosen by the settlement's building
// rules and grown-up members made from the race's data, with names, work places, a leader and family
// relations. Members have neither a map position nor an Actor until their region is entered.
//
// Draws from the global engine, except the shuffle of building candidates, which has its own engine.
// Takes the company, faction, building and manager locks itself.

#include <map>

#include "core/maps/WorldRegions.h"
#include "data/history/BuildingDefinition.h"
#include "data/history/Faction.h"

class Manager;

void createFirstFamilies(WorldRegions& world, Manager& manager);

// The new building's id, its record copied into `record`; 0 when the settlement's building rules
// offer nothing or the chosen type has no fitting map. The caller holds the company, faction and
// building locks exclusively.
unsigned createFamilyBuilding(WorldRegions& world, const Faction& settlement, const Faction& family,
                              BuildingDefinition& record);

// `buildings`: the family's buildings by id, whose workers it fills. A member whose definition is
// missing or lacks a Persona, Name or Position2D is left out, with an error naming race and definition.
// The caller holds the faction lock exclusively.
void createFirstFamilyMembers(Manager& manager, const Faction& settlement, Faction& family,
                              std::map<unsigned, BuildingDefinition>& buildings);
