#pragma once
// Ability operations that are no Manager member.

#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"

struct Ability;
class Manager;

// The caster's magic power, plus one for every layer named by a magic_power_per_entity effect on the
// tiles around it.
int abilityMagicPower(Manager& manager, int caster, const Ability& ability);

// Whether a summon named `entityName` cannot go to `position`: an open tile already holding one, or a
// blocked tile that is empty or blocked by something other than `replaceable` (that tile then leaves
// the candidates).
bool isSpawnSpotTaken(Manager& manager, const std::string& entityName, const std::string& replaceable,
                      std::vector<Kelvane::GridPosition>& candidates, const Kelvane::GridPosition& position);
