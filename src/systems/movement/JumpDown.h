#pragma once
// Carries out jumps down: the jumper lands on the action's tile at once, with a glide.

#include "systems/movement/BaseMovement.h"

class JumpDown : public BaseMovement
{
  public:
    explicit JumpDown(Manager& manager) : BaseMovement(manager) {}

    int update(float elapsedMs) override;

    // A tile next to the jumper (or under it), on its level or the one below, on a loaded level.
    static bool isJumpTarget(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to);

  private:
    void jump(int entity);
};
