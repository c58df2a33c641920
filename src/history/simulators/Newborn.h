#pragma once
// A child born into a family by the history, whether by two parents or by a settlement's ritual.

#include <string>

#include "data/character/AgeRules.h"
#include "data/history/WorldLocks.h"

class Manager;
struct Faction;

// Makes a person of `definition` with `gender` and enrols it in `family`: member, family name, birth
// date, settlement and no mind of its own until the player meets it. The manager is let go around the
// entity factory through `locks`. A definition that makes no person is reported once per run and
// nothing is born. Returns the child's id, or 0 when none was born.
int makeNewborn(Manager& manager, WorldLockSet& locks, const std::string& definition, const std::string& race,
                Faction& family, const WorldDate& born, int settlement, int gender);
