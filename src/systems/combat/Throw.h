#pragma once
// The player's throw: aiming follows the mouse in the world-drawing pass, a click fixes the landing
// tile, pays the stamina and starts the flight; once the item has landed the update applies the hit.
// Only the player throws.

#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

struct Action;

class Throw : public System
{
  public:
    explicit Throw(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // Throws reach 1 to 10 tiles and cost 1 to 20 stamina.
    static int throwRange(int strength, float weight);
    static float throwCost(int endurance, float weight);
    // Milliseconds of a flight over `tiles` tiles, never below 10.
    static float flightTime(int strength, std::size_t tiles);

    // The aim toward `cursor` and, when `clicked`, the throw itself; false while there is nothing to aim.
    bool aim(const Kelvane::GridPosition& cursor, bool clicked);
    void applyThrowHit(int thrower, int target, int damage);

    // The tiles of the aim line last drawn, for the marker that shows them.
    std::vector<Kelvane::GridPosition> aimLine;
};
