#pragma once
// What every kind of crafting shares: the tools a recipe needs and where they are looked for, how long
// it takes, whether the chosen ingredients suffice and how many products they allow, taking the
// ingredients out of their stacks, and the materials that name and grade the product. Stateless: the
// state lives in the components.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Kelvane/util/GridPosition.h"

class Manager;
class RegionMap;
struct Crafter;
struct Equipment;
struct Position2D;
struct Producer;

struct WorkplaceTool
{
    int entity = 0;
    Kelvane::GridPosition position = Kelvane::noPosition;
};

// A broken tool is one whose durability is below 1.
bool isBrokenTool(Manager& manager, int entity);

// A "tools" that is not a list is reported once and needs nothing.
std::vector<int> recipeTools(const nlohmann::json& definition);

// Searches, in their orders: backpack, worn slots, the entity itself, the alternate weapon slots, then the
// eight neighbours and the own tile. Broken tools provide nothing.
std::vector<int> filterMissingTools(Manager& manager, int entity, const RegionMap& map, const std::vector<int>& tools,
                                    const Equipment& equipment, const Position2D& position);
std::vector<int> findMissingTools(Manager& manager, int entity, const RegionMap& map, const nlohmann::json& definition,
                                  const Equipment& equipment, const Position2D& position);
// The building of the registry the entity works at, the one its crafting orders come from; 0 for none
// or without `Member`.
std::uint32_t workplaceOf(Manager& manager, int entity);
// A worker (never the player) may also use the tools lying in and around its workplace building.
std::vector<int> findMissingToolsWithWorkplace(Manager& manager, int entity, const nlohmann::json& definition);
WorkplaceTool findToolInWorkplace(Manager& manager, int entity, int toolType);

// Tool types count from 1; 0 or less (the mods write 0, some callers -1) stands for no tool: always
// available, quality 100.
bool hasToolAvailable(Manager& manager, const RegionMap& map, int entity, const Equipment& equipment, int toolType);
int bestToolQuality(Manager& manager, const RegionMap& map, int entity, const Equipment& equipment, int toolType);
// The mean quality of the first tool found for each needed type; 100 when the recipe needs none or one
// is missing.
float toolQualityFactor(Manager& manager, const RegionMap& map, const nlohmann::json& definition,
                        const Equipment& equipment, const Position2D& position);
// Game minutes, at least 4.
float craftingTime(Manager& manager, const RegionMap& map, int crafter, const nlohmann::json& definition,
                   const Equipment& equipment, const Position2D& position);

// Places hold one entity id each, 0 for an empty place.
bool hasEnoughIngredients(const nlohmann::json& definition, const std::vector<int>& ingredients);
// 0 when nothing bounds the batch or the product does not stack.
int maxCraftableBatch(Manager& manager, const nlohmann::json& definition, const std::vector<int>& ingredients,
                      const std::vector<int>& magicIngredients);

// Records the amount per product in the Crafter; takes amount x products from each stack.
bool consumeIngredients(Manager& manager, Crafter& crafter, Equipment& holder, const std::map<int, int>& amounts,
                        int products);
bool consumeResources(Manager& manager, Equipment& holder, const std::map<int, int>& amounts);
// True when the entity is used up.
bool takeFromStack(Manager& manager, Equipment& holder, int entity, int amount);
// A carried item waits in the used-up queue; one on the map goes at once.
void removeConsumedItem(Manager& manager, Equipment& holder, int entity);
void setCraftable(Manager& manager, int crafterId, Crafter& crafter, int product);
void applyIngredientMaterials(Manager& manager, int product);
std::uint32_t magicIngredientValue(const Crafter& crafter);
float productionWorkNeeded(Manager& manager, int entity, const Producer& producer, const std::string& actionId);

// Only the player hears of a missing source: the planners ask too.
bool hasLiquidSourceNearby(Manager& manager, const Position2D& position, int liquidType, bool tellPlayer);
bool hasItemOnNeighbourTile(Manager& manager, const Position2D& position);
bool hasOpenableOnNeighbourTile(Manager& manager, const Position2D& position);
