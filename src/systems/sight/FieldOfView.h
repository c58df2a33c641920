#pragma once
// What the player sees: on demand (the Sight recompute flag) the light of the region's levels is
// recomputed from every lit source, then the player's view is cast over eight octants and the tiles
// seen are revealed. The creatures' sight derives from it and shares its rules.

#include <vector>

#include <glm/ext/vector_int3.hpp>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"
#include "systems/sight/ShadowCast.h"

struct Sight;

class FieldOfView : public System
{
  public:
    explicit FieldOfView(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    void computeFor(int entity);
    // The three directions behind the entity, in place of what `blind` held; none for one that sees
    // all around. Filled rather than returned, so that a creature's every look allocates nothing.
    void blindSpots(int entity, const Sight& sight, std::vector<glm::ivec3>& blind) const;
    void castLight(const Kelvane::GridPosition& origin, int radius, int row, float start, float end,
                   const Octant& octant, const std::vector<glm::ivec3>& blind, bool lightMode, bool seeAll);
    // The tile the light shines from: its own, or its carrier's; the no-position value when neither.
    Kelvane::GridPosition lightPosition(int light) const;
    void lookBehind(int entity, const Sight& sight, const Kelvane::GridPosition& origin,
                    const std::vector<glm::ivec3>& blind, int range);

  protected:
    // The sight range now, halved by day for eyes made for the dark: the player rounds the half up,
    // creatures down.
    int sightRange(int entity, const Sight& sight, const Kelvane::GridPosition& origin, bool roundUp) const;
};
