#pragma once
// How one particle runs and where it stands: advancing it, its place and progress along its path, its
// background colour, and handing back an entity it carried.

#include <vector>

#include "Kelvane/render/Color.h"
#include "Kelvane/util/GridPosition.h"
#include "components/AbilityAnimation.h"

class Manager;
class RegionMap;

// One time step `t` (ms of animation time). The on-impact animation of a particle that ends now is
// appended to `impacts`.
void updateParticle(AnimationParticle& particle, float t, const RegionMap& map,
                    std::vector<AbilityAnimation>& impacts);
// The last path point reached in the time run so far; the position of a particle that does not move.
Kelvane::GridPosition particlePosition(const AnimationParticle& particle);
// 0..1 along the path, in whole steps; 1 when there is no path to walk or it has been walked.
float particleProgress(const AnimationParticle& particle);
// The background colour to draw now; transparent without backgrounds. With "Random color every frame"
// the pick replaces the list, so it holds for the particle's life.
Kelvane::Color particleBackgroundColor(AnimationParticle& particle);
// Puts a carried entity down where the particle stands and shows its layer again; the particle then
// carries nothing, which frees its slot.
void finishParticleEntityMove(Manager& manager, RegionMap& map, AnimationParticle& particle);
