#pragma once
// Carries out production actions: gathering, harvesting, milking, shearing, repairing and looting. Each
// game minute of work raises the target's work counter for the action; when it reaches the work needed
// the products are made, the target repaired, the worker fed, the loot found, the tool worn and the
// target used up or made to wait.

#include <string>

#include "Kelvane/util/GridPosition.h"
#include "data/entities/EntityTemplates.h"
#include "systems/crafting/Crafting.h"

struct ProductionAction;
struct Producer;

class Producing : public Crafting
{
  public:
    explicit Producing(Manager& manager) : Crafting(manager) {}

    int update(float elapsedMs) override;

    bool productionStep(int actor, int target, const ProductionAction& production);
    void createProducts(int actor, int target, const ProductionAction& production);
    // 0 when the chance or the amount comes to nothing.
    int createProduct(int actor, int target, const ProductEntry& entry, const Kelvane::GridPosition& at,
                      const ProductionAction& production);
    // The first time a region's natural resource is gathered there, the player learns the region has it.
    void discoverRegionResource(const std::string& product);
    void repairTarget(int target, const ProductionAction& production, int actor);
    void immobilizeTarget(int actor, int target);
    void lootTarget(int actor, int target, const ProductionAction& production);
    void useUpTarget(int target, int actor, const ProductionAction& production);
    bool hasRequiredLiquid(const ProductionAction& production, int actor);
    // Takes the liquid once, from the first container that holds enough.
    void consumeRequiredLiquid(int actor, const ProductionAction& production);
    void playProductionAnimation(int actor, int target, const ProductionAction& production);

  private:
    // False (and the action left as it stands or dropped) when the action cannot be worked on now.
    bool mayWork(int actor, int target, const ProductionAction& production);
    bool delayed(int actor, int target, const ProductionAction& production);
    void finishWork(int actor, const std::string& targetName, const ProductionAction& production);
    void playProductionSound(int actor, const ProductionAction& production);

    // The player's last finished work brought nothing: every product's chance failed.
    bool yieldedNothing = false;
};

// The largest extra chance the actor's passives give for the product's item type.
// Whether the producer's action is still waiting for its next use by the world clock.
bool isProductionDelayed(const Producer& producer, const std::string& actionId);
float bonusProductionChance(Manager& manager, int actor, const ProductEntry& entry);
