#pragma once
// Takes crafted items apart: the salvager may get back up to three units of what went into the item,
// and gives the item up. One item per frame, with no stamina and no pacing.

#include <string>
#include <vector>

#include "systems/crafting/Crafting.h"

class Salvaging : public Crafting
{
  public:
    explicit Salvaging(Manager& manager) : Crafting(manager) {}

    int update(float elapsedMs) override;

    // The ingredient units won back, in the order drawn: each unit is one draw against the chance.
    static std::vector<std::string> reclaimIngredients(const std::map<std::string, int>& ingredients, double chance);

  private:
    void salvage(int actor, int item);
    // Puts the units at the actor's feet for picking up; returns the names to add to the message.
    std::string dropReclaimed(int actor, std::vector<std::string> units);
};
