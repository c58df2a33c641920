#pragma once
// Shots at a place rather than at an entity: the shot spends stamina, wears the bow, spends the
// ammunition where it lands and flies there; it rolls no hit. Also finishes a shot a deflection sent
// wide.

#include "systems/combat/BaseAttack.h"

class RangedAttack : public BaseAttack
{
  public:
    static constexpr float kFollowUpDelay = 300.0f;

    explicit RangedAttack(Manager& manager, float followUpDelay = kFollowUpDelay)
        : BaseAttack(manager), followUpDelay(followUpDelay)
    {
    }

    int update(float elapsedMs) override;

    float followUpDelay;

  private:
    void shoot(int entity, Actor& actor);
};
