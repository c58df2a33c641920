#pragma once
// Carries out crafting orders: creating the recipe planned in the crafter's Crafter, or upgrading the
// item planned there. The ingredients were taken when the order was placed; a game minute of work a step
// brings the order to 100, then the item is made, placed, and the order, statistics and tools settled.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "systems/crafting/Crafting.h"

struct Position2D;

class CreateItem : public Crafting
{
  public:
    explicit CreateItem(Manager& manager) : Crafting(manager) {}

    int update(float elapsedMs) override;

    bool creationStep(int actor, const nlohmann::json& recipe);
    bool upgradeStep(int actor, int item);
    // False only when the recipe yields no entity.
    bool finishCreation(int actor, const nlohmann::json& recipe);
    bool finishUpgrade(int actor, int item);
    // The player's crafting experience for one unit made.
    void awardCraftingExperience(const std::map<std::string, int>& ingredients, const std::string& definitionId);

  private:
    // Pays the step's stamina and keeps the working sound going; false when the step cannot be paid.
    bool beginStep(int actor);
    void stopCraftingSound();
    // An order whose product cannot be made ends here instead of being tried again every minute.
    void abandonCreation(int actor, const std::string& recipeId);
    void setCooldown(int actor, const nlohmann::json& recipe);
    // The stack the new item joined when it went into the backpack, or the item itself.
    int storeProduct(int actor, int product, bool isPlayer, bool& inBackpack);
    void settleOrder(int actor, int item, bool creating, bool inBackpack);
    void announce(int actor, const std::string& itemName);
};

// The largest "bonus_crafting_unit" the actor's passives give for the item's type; 0 when none.
float bonusCraftingUnits(Manager& manager, int actor, int item);
