#pragma once
// Which entities fill the ingredient and magic slots of a recipe (or of an item being upgraded): the
// slots a recipe asks for, which entity fits which slot, and keeping the placements valid when the
// recipe changes or stacks shrink. The slot lists are always five entries long; a recipe asking for more
// has its extra slots ignored (and is reported once). Pure functions over the lists and the manager.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class Manager;
struct Equipment;

inline constexpr std::size_t kCraftingSlotCount = 5;
// The picker's type of the magic slots.
inline constexpr int kMagicPickerType = 7;

// The slots a recipe asks for, in slot order: first one per unit of each named ingredient, then one per
// unit of each resource type; the magic slots are counted on their own.
struct CraftingSlotNeeds
{
    std::vector<std::string> definitions;
    std::vector<int> types;
    int magicSlots = 0;

    int ingredientSlots() const { return static_cast<int>(definitions.size() + types.size()); }
};

// From a recipe definition's "craftable" (its arrays in their order); nothing for a null recipe.
CraftingSlotNeeds slotNeedsOfRecipe(const nlohmann::json& recipe);
// From the craftable template of a definition (ingredients and types in key order), for upgrading.
CraftingSlotNeeds slotNeedsOfTemplate(const std::string& definitionId);

struct CraftingSlots
{
    // 0 marks an empty slot.
    std::vector<int> ingredients = std::vector<int>(kCraftingSlotCount, 0);
    std::vector<int> magic = std::vector<int>(kCraftingSlotCount, 0);
    // Upgrading: what the item already holds in each slot; empty while the slot is open.
    std::vector<std::string> upgradeIngredients = std::vector<std::string>(kCraftingSlotCount);
    std::vector<std::string> upgradeMagic = std::vector<std::string>(kCraftingSlotCount);
};

bool fitsIngredientSlot(Manager& manager, const CraftingSlotNeeds& needs, int slot, int entity);
bool fitsMagicSlot(Manager& manager, int entity);

// A recipe was chosen: placements its slots still take stay, the others go.
void validateSlots(Manager& manager, const CraftingSlotNeeds& needs, CraftingSlots& slots);
// A stack placed in more slots than it has units keeps its first placements only.
void trimSlotsToStacks(Manager& manager, CraftingSlots& slots);
// Entity -> how many slots hold it.
std::map<int, int> countPlacedEntities(const CraftingSlots& slots);
// Empties every slot, then names what the item was made with in the slots of its recipe.
void fillSlotsFromItem(Manager& manager, int item, CraftingSlots& slots);
// Into the first empty slot the entity fits, never replacing; false when none takes it.
bool placeInFirstFreeSlot(Manager& manager, const CraftingSlotNeeds& needs, int entity, CraftingSlots& slots);
// Into that slot, replacing what it held, when the entity fits; `magic` picks the magic row.
bool dropIntoSlot(Manager& manager, const CraftingSlotNeeds& needs, bool magic, int slot, int entity,
                  CraftingSlots& slots);

// Definition -> slots naming it, over the placed entities and the upgraded item's own ingredients.
std::map<std::string, int> chosenIngredientNames(Manager& manager, const CraftingSlots& slots);
// Entity -> slots holding it (a stack in three slots counts 3).
std::map<int, int> chosenIngredientEntities(const CraftingSlots& slots);
// Each placement counts 1 plus its resource's quality.
int chosenIngredientQuality(Manager& manager, const CraftingSlots& slots);

// The player's items that can be upgraded: worn craftables, then carried tools, weapons and clothes,
// then the further slots' craftables, each once.
std::vector<int> listUpgradableItems(Manager& manager, const Equipment& equipment);
