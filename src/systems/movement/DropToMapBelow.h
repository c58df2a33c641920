#pragma once
// Lets actors and items that stand on nothing fall to the first level below that has something at their
// x, y, and hurts them for it. Looked for once after each advance of the clock.

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class DropToMapBelow : public System
{
  public:
    explicit DropToMapBelow(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;

    void checkFall(int entity, const Kelvane::GridPosition& position);
    void fall(int entity, const Kelvane::GridPosition& position, Kelvane::GridPosition landing);
};
