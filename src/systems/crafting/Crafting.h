#pragma once
// Base of the systems whose work wears the worker out: climbing now, crafting and production later.
// Paying stamina for a piece of work and resting when there is none left are the same for all of them.

#include "data/manager/System.h"

class Crafting : public System
{
  public:
    // Spends `cost` stamina when the entity has that much left (no Stamina: free). Otherwise the player
    // is told, and an entity not yet worn out rests first (a "Rest" goes in front, the work waits behind
    // it); a worn-out one gives the work up. False when the work cannot go on now.
    bool useStamina(int entity, float cost);

  protected:
    explicit Crafting(Manager& manager) : System(manager) {}
};
