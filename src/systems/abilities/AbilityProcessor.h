#pragma once
// Using abilities on the world: the tiles an ability reaches and one use of it with its effects. Only
// what walking onto a trigger needs is here yet; the effect passes come with the effects.

#include <set>
#include <string>
#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "components/Ability.h"

class Manager;

// The tiles an area ability affects around `position`, seen from `from`; for now the tile alone.
std::vector<Kelvane::GridPosition> computeAbilityArea(Manager& manager, const Ability& ability,
                                                      const Kelvane::GridPosition& position,
                                                      const Kelvane::GridPosition& from);

// Whether the entity shrugs off an effect kind: nothing that cannot move is ever hurt by one.
bool isImmuneToEffect(Manager& manager, int entity, int restriction, int effectKind);

namespace AbilityProcessor {
// One use of the ability by `caster` on `target` over `tiles`; the effect passes come with the effects.
void applyEffects(Manager& manager, int caster, const Ability& ability, int target,
                  const std::vector<Kelvane::GridPosition>& tiles, const std::set<int>& further,
                  const std::string& text);
} // namespace AbilityProcessor
