/*
 * Works out which slots a crafting recipe asks for and which entities fill them. A needs list is
 * built first, from recipe JSON or from a template, and cut to kCraftingSlotCount; the fitting and
 * placing functions then read it beside the caller's CraftingSlots, which they change in place.
 * Ingredient slot numbers run through the named definitions first and the resource types after
 * them, and both fitsIngredientSlot and fillSlotsFromItem rely on that order. After a change of
 * recipe, the needs have to be rebuilt before validateSlots can judge the old placements.
 */
#include "ui/crafting/CraftingSlotModel.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Resource.h"
#include "components/Stackable.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "ui/tooltips/CardTexts.h"

namespace {

// Mod data: a count that is no whole number asks for nothing.
int slotAmountOf(const nlohmann::json& entry)
{
    const nlohmann::json* amount = findMember(entry, "amount");
    // A missing amount, a fraction such as 2.5 or a string gives 0, and max turns -3 into 0, so
    // the unit loops do not run.
    return amount && amount->is_number_integer() ? std::max(0, amount->get<int>()) : 0;
}

// Cuts the needs down to the slot rows, saying once which definition asked for more.
void keepToSlotRows(CraftingSlotNeeds& needs, const std::string& definition, int askedIngredients, int askedMagic)
{
    // The asked figures are the full totals. Callers stop adding ingredient units at five, so the
    // needs alone would not show that something was cut.
    const int rows = static_cast<int>(kCraftingSlotCount);
    if (askedIngredients <= rows && askedMagic <= rows)
        return;
    // Types hold the last slot numbers, so they go first and the slots that remain keep their
    // numbers.
    while (needs.ingredientSlots() > rows) {
        if (!needs.types.empty())
            needs.types.pop_back();
        else
            needs.definitions.pop_back();
    }
    needs.magicSlots = std::min(needs.magicSlots, rows);
    if (firstReport("crafting slots|" + definition))
        Kelvane::getLogger("errors.log")
            ->error("Crafting: the recipe of {} asks for {} ingredients and {} magic slots; the slots beyond {} "
                    "are ignored",
                    definition, askedIngredients, askedMagic, rows);
}

// Gives an empty string for an empty slot (0) or an entity without a Name.
std::string definitionOf(Manager& manager, int entity)
{
    return entity != 0 && manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : "";
}

// Null for 0 or an entity without Resource. The pointer refers to the manager's own component, so
// use it at once and do not keep it.
const Resource* resourceOf(Manager& manager, int entity)
{
    return entity != 0 && manager.has<Resource>(entity) ? &manager.getComponent<Resource>(entity) : nullptr;
}

} // namespace

// A malformed entry is skipped and costs only its own slots. With 3 units of a named resource and
// 4 of a type, definitions gets 3 entries, types gets 2, and asked ends at 7, the number the
// report names.
CraftingSlotNeeds slotNeedsOfRecipe(const nlohmann::json& recipe)
{
    CraftingSlotNeeds needs;
    if (!recipe.is_object())
        return needs;
    const nlohmann::json* craftable = findMember(recipe, "craftable");
    if (!craftable || !craftable->is_object())
        return needs;
    int asked = 0;
    // Building one unit at a time caps what a hostile amount can make us allocate.
    const auto add = [&](int amount, const auto& push) {
        // asked keeps counting after push has stopped, because the report needs the full total.
        // Both lists share it, so named ingredients use up the room before types do.
        for (int k = 0; k < amount; ++k, ++asked)
            if (asked < static_cast<int>(kCraftingSlotCount))
                push();
    };
    if (const nlohmann::json* resources = findMember(*craftable, "resources"); resources && resources->is_array())
        for (const nlohmann::json& entry : *resources) {
            const nlohmann::json* id = entry.is_object() ? findMember(entry, "id") : nullptr;
            if (id && id->is_string())
                add(slotAmountOf(entry), [&] { needs.definitions.push_back(id->get<std::string>()); });
        }
    if (const nlohmann::json* types = findMember(*craftable, "resource_types"); types && types->is_array())
        for (const nlohmann::json& entry : *types) {
            const nlohmann::json* id = entry.is_object() ? findMember(entry, "id") : nullptr;
            if (id && id->is_number_integer())
                add(slotAmountOf(entry), [&] { needs.types.push_back(id->get<int>()); });
        }
    const nlohmann::json* magic = findMember(*craftable, "magic_slots");
    const int askedMagic = magic && magic->is_number_integer() ? std::max(0, magic->get<int>()) : 0;
    // Still uncapped here; keepToSlotRows cuts it to the row.
    needs.magicSlots = askedMagic;
    const nlohmann::json* id = findMember(recipe, "id");
    keepToSlotRows(needs, id && id->is_string() ? id->get<std::string>() : recipe.value("name", std::string("?")),
                   asked, askedMagic);
    return needs;
}

// Shares one asked count across both lists, as slotNeedsOfRecipe does. A negative amount adds
// nothing because its loop never starts.
CraftingSlotNeeds slotNeedsOfTemplate(const std::string& definitionId)
{
    const CraftingRecipe& recipe = EntityTemplates::instance().getCraftable(definitionId);
    CraftingSlotNeeds needs;
    int asked = 0;
    for (const auto& [definition, amount] : recipe.resources)
        for (int k = 0; k < amount; ++k, ++asked)
            if (asked < static_cast<int>(kCraftingSlotCount))
                needs.definitions.push_back(definition);
    for (const auto& [type, amount] : recipe.resourceTypes)
        for (int k = 0; k < amount; ++k, ++asked)
            if (asked < static_cast<int>(kCraftingSlotCount))
                needs.types.push_back(type);
    needs.magicSlots = std::max(0, recipe.magicSlots);
    keepToSlotRows(needs, definitionId, asked, needs.magicSlots);
    return needs;
}

// A named slot compares definition ids, a type slot the resource's type. With 2 definitions and 1
// type, slot 1 checks definitions[1], slot 2 checks types[0] and slot 3 is refused.
bool fitsIngredientSlot(Manager& manager, const CraftingSlotNeeds& needs, int slot, int entity)
{
    if (entity == 0 || slot < 0 || slot >= std::min(needs.ingredientSlots(), static_cast<int>(kCraftingSlotCount)))
        return false;
    const std::size_t index = static_cast<std::size_t>(slot);
    if (index < needs.definitions.size())
        return definitionOf(manager, entity) == needs.definitions[index];
    const Resource* resource = resourceOf(manager, entity);
    return resource && resource->type == needs.types[index - needs.definitions.size()];
}

// Depends on the entity alone and not on the recipe, so every magic slot accepts the same
// resources. Entity 0 is refused through the null from resourceOf.
bool fitsMagicSlot(Manager& manager, int entity)
{
    const Resource* resource = resourceOf(manager, entity);
    return resource && resource->magicIngredient > 0;
}

// Magic placements inside the new count stay untested, since what fits a magic slot does not
// change with the recipe. With magicSlots at 2, magic slots 2 to 4 are emptied.
void validateSlots(Manager& manager, const CraftingSlotNeeds& needs, CraftingSlots& slots)
{
    for (std::size_t i = 0; i < kCraftingSlotCount; ++i)
        if (slots.ingredients[i] != 0 && !fitsIngredientSlot(manager, needs, static_cast<int>(i), slots.ingredients[i]))
            slots.ingredients[i] = 0;
    // max has to come before the cast: a negative count turned into size_t would be huge, and the
    // loop would clear nothing.
    for (std::size_t j = static_cast<std::size_t>(std::max(0, needs.magicSlots)); j < kCraftingSlotCount; ++j)
        slots.magic[j] = 0;
}

void trimSlotsToStacks(Manager& manager, CraftingSlots& slots)
{
    // One tally covers both rows, ingredients first, so a stack of 2 placed in ingredient slots 0
    // and 1 and in magic slot 0 loses the magic placement.
    std::map<int, int> placed;
    for (std::vector<int>* row : {&slots.ingredients, &slots.magic})
        for (int& entity : *row) {
            if (entity == 0 || !manager.has<Name>(entity))
                continue;
            const int count = ++placed[entity];
            if (manager.has<Stackable>(entity) && count > manager.getComponent<Stackable>(entity).count)
                entity = 0;
        }
}

std::map<int, int> countPlacedEntities(const CraftingSlots& slots)
{
    return chosenIngredientEntities(slots);
}

// Hands the item's recorded ingredients out to named slots, then type slots, then magic slots,
// taking one unit from left per match so that no unit shows twice. The named pass must come first:
// a type slot could otherwise take the last unit of a resource that a named slot needs.
void fillSlotsFromItem(Manager& manager, int item, CraftingSlots& slots)
{
    slots = CraftingSlots{};
    if (item == 0 || !manager.has<Name>(item))
        return;
    const std::string definition = manager.getComponent<Name>(item).definitionId;
    const CraftingSlotNeeds needs = slotNeedsOfTemplate(definition);
    std::map<std::string, int> left;
    // This is a copy, so counting it down does not alter the item's own Craftable.
    if (manager.has<Craftable>(item))
        left = manager.getComponent<Craftable>(item).ingredients;
    std::size_t k = 0;
    for (const std::string& wanted : needs.definitions) {
        auto found = left.find(wanted);
        if (found != left.end() && found->second > 0) {
            --found->second;
            slots.upgradeIngredients[k] = wanted;
        }
        // Advances on a miss too, so k stays equal to the slot number and an unmet ingredient
        // leaves its own slot open.
        ++k;
    }
    const EntityDatabase& database = EntityDatabase::instance();
    for (int type : needs.types) {
        // left is ordered by definition id, so the first matching id with units remaining is
        // taken.
        for (auto& [held, amount] : left)
            if (amount > 0 && database.getResourceType(held) == type) {
                --amount;
                slots.upgradeIngredients[k] = held;
                break;
            }
        ++k;
    }
    std::size_t j = 0;
    // j moves only on a match, which packs the filled magic slots from slot 0 and leaves the open
    // ones after them.
    for (int m = 0; m < needs.magicSlots && j < kCraftingSlotCount; ++m)
        for (auto& [held, amount] : left) {
            const nlohmann::json& resource = memberOrNull(database.getDefinitionJson(held), "resource");
            const nlohmann::json& value = memberOrNull(resource, "magic_ingredient");
            // is_number has to be tested before get, which throws on a value such as null or a
            // string.
            if (amount > 0 && value.is_number() && value.get<double>() > 0.0) {
                --amount;
                slots.upgradeMagic[j++] = held;
                break;
            }
        }
}

// An entity that suits both rows goes to the ingredient row, and the magic row is tried only when
// no fitting ingredient slot is free. Stack sizes are not checked here; that is the work of
// trimSlotsToStacks.
bool placeInFirstFreeSlot(Manager& manager, const CraftingSlotNeeds& needs, int entity, CraftingSlots& slots)
{
    if (entity == 0)
        return false;
    for (int i = 0; i < std::min(needs.ingredientSlots(), static_cast<int>(kCraftingSlotCount)); ++i) {
        int& slot = slots.ingredients[static_cast<std::size_t>(i)];
        if (slot == 0 && fitsIngredientSlot(manager, needs, i, entity)) {
            slot = entity;
            return true;
        }
    }
    if (!fitsMagicSlot(manager, entity))
        return false;
    for (int j = 0; j < std::min(needs.magicSlots, static_cast<int>(kCraftingSlotCount)); ++j) {
        int& slot = slots.magic[static_cast<std::size_t>(j)];
        if (slot == 0) {
            slot = entity;
            return true;
        }
    }
    return false;
}

// A refused drop leaves the slots as they were. The magic row is bounds-checked here, the
// ingredient row inside fitsIngredientSlot.
bool dropIntoSlot(Manager& manager, const CraftingSlotNeeds& needs, bool magic, int slot, int entity,
                  CraftingSlots& slots)
{
    if (magic) {
        if (slot < 0 || slot >= std::min(needs.magicSlots, static_cast<int>(kCraftingSlotCount)) ||
            !fitsMagicSlot(manager, entity))
            return false;
        slots.magic[static_cast<std::size_t>(slot)] = entity;
        return true;
    }
    if (!fitsIngredientSlot(manager, needs, slot, entity))
        return false;
    slots.ingredients[static_cast<std::size_t>(slot)] = entity;
    return true;
}

std::map<std::string, int> chosenIngredientNames(Manager& manager, const CraftingSlots& slots)
{
    std::map<std::string, int> names;
    const auto add = [&](const std::vector<int>& entities, const std::vector<std::string>& builtIn) {
        for (std::size_t i = 0; i < kCraftingSlotCount; ++i) {
            // A placed entity takes the place of the built-in ingredient in the same slot. With
            // iron placed over a built-in oak in slot 0 and another built-in oak in slot 1, the
            // result is one iron and one oak.
            if (entities[i] != 0) {
                const std::string definition = definitionOf(manager, entities[i]);
                if (!definition.empty())
                    ++names[definition];
            } else if (!builtIn[i].empty()) {
                ++names[builtIn[i]];
            }
        }
    };
    add(slots.ingredients, slots.upgradeIngredients);
    add(slots.magic, slots.upgradeMagic);
    return names;
}

std::map<int, int> chosenIngredientEntities(const CraftingSlots& slots)
{
    std::map<int, int> entities;
    for (const std::vector<int>* row : {&slots.ingredients, &slots.magic})
        for (int entity : *row)
            if (entity != 0)
                ++entities[entity];
    return entities;
}

int chosenIngredientQuality(Manager& manager, const CraftingSlots& slots)
{
    int quality = 0;
    for (const auto& [entity, placements] : chosenIngredientEntities(slots)) {
        // A stack of quality 2 in three slots adds 3 + 3 * 2 = 9. An upgraded item's built-in
        // ingredients add nothing, as only entities are counted.
        quality += placements;
        if (const Resource* resource = resourceOf(manager, entity))
            quality += placements * resource->quality;
    }
    return quality;
}

std::vector<int> listUpgradableItems(Manager& manager, const Equipment& equipment)
{
    std::vector<int> items;
    // Shared by all three passes, so an item met twice keeps its first position in the list.
    std::set<int> listed;
    const auto upgradable = [&](std::uint32_t item) {
        return item != 0 && manager.has<Craftable>(static_cast<int>(item)) &&
               !manager.has<Stackable>(static_cast<int>(item));
    };
    constexpr std::size_t kBodySlots = 20;
    for (std::size_t slot = 0; slot < kBodySlots && slot < equipment.slots.size(); ++slot)
        if (upgradable(equipment.slots[slot]) && listed.insert(static_cast<int>(equipment.slots[slot])).second)
            items.push_back(static_cast<int>(equipment.slots[slot]));
    for (std::uint32_t item : equipment.backpack) {
        if (!upgradable(item) || !manager.has<Item>(static_cast<int>(item)))
            continue;
        const int type = manager.getComponent<Item>(static_cast<int>(item)).itemType;
        // insert runs last, so an item refused for its type is not marked as listed and can still
        // be added by the pass over the further slots.
        if (((type >= 1 && type <= 14) || (type >= 26 && type <= 29)) && listed.insert(static_cast<int>(item)).second)
            items.push_back(static_cast<int>(item));
    }
    for (std::size_t slot = kBodySlots; slot < equipment.slots.size(); ++slot)
        if (upgradable(equipment.slots[slot]) && listed.insert(static_cast<int>(equipment.slots[slot])).second)
            items.push_back(static_cast<int>(equipment.slots[slot]));
    return items;
}
