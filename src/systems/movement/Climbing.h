#pragma once
// Carries out climbs: the climber pays stamina and, when the tile above the climbed one can be entered,
// the climb becomes a "Move" onto it that the tile movement then makes.

#include "systems/crafting/Crafting.h"

class Climbing : public Crafting
{
  public:
    explicit Climbing(Manager& manager) : Crafting(manager) {}

    int update(float elapsedMs) override;

    // Stamina a climb costs: 30 / endurance, at least 1.
    static float climbCost(int endurance);

  private:
    void climb(int entity);
};
