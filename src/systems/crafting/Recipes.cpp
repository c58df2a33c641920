/*
 * Works out from a definition's JSON what a craft needs, whether the crafter can do it and how
 * long it takes, then uses up the ingredients and marks the product with them. The checks read
 * tools, stacks and nearby tiles without changing them, while the consuming functions alter
 * stacks, the holder's equipment and the map. Ingredient amounts gather in the crafter as they are
 * consumed, and setCraftable moves them to the product, where applyIngredientMaterials reads them.
 * So consuming comes first, then setCraftable, then the materials. Malformed recipe entries are
 * logged and skipped, so a craft goes on with the entries that remain.
 */
#include "systems/crafting/Recipes.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "components/Craftable.h"
#include "components/Crafter.h"
#include "components/Durability.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Resource.h"
#include "components/Stackable.h"
#include "components/Tool.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/crafting/DestroyItem.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kNoLiquidSourceMessage = 76;
// Stands for "no stack has set a limit yet" in maxCraftableBatch, which turns it into 0 if it is
// still there at the end.
constexpr int kUnboundedBatch = 1000000;
// A percentage: craftingTime divides it by 100, so a recipe without tools lets intelligence count
// in full.
constexpr float kNoToolsFactor = 100.0f;
constexpr float kMinimumCraftingTime = 4.0f;
constexpr int kCraftingWeaponType = 9;

// Definitions without a string id share the name "?", so they also share one report per key in
// reportBadRecipe.
std::string recipeOwnerName(const nlohmann::json& definition)
{
    const auto id = definition.find("id");
    return id != definition.end() && id->is_string() ? id->get<std::string>() : std::string("?");
}

// Mod data gone wrong is told once per definition and key, then left out quietly.
void reportBadRecipe(const nlohmann::json& definition, const std::string& key, const std::string& problem)
{
    static std::mutex reportedLock;
    static std::set<std::string> reported;
    const std::string owner = recipeOwnerName(definition);
    {
        // The lock covers only the shared set and is released before the log is written, so
        // threads do not wait for each other's output.
        std::lock_guard guard(reportedLock);
        // The problem text is not part of the remembered key: once "resources" has been reported
        // for an entity, a different fault in the same list stays silent.
        if (!reported.insert(owner + "/" + key).second)
            return;
    }
    Kelvane::getLogger("errors.log")->error("Entity {}: \"craftable\" \"{}\" {}; left out", owner, key, problem);
}

// The pointer leads into the given definition, so it is good only while that JSON lives unchanged.
// Null covers both a missing "craftable" and one that is not an object.
const nlohmann::json* recipeOf(const nlohmann::json& definition)
{
    if (!definition.is_object())
        return nullptr;
    const auto found = definition.find("craftable");
    return found != definition.end() && found->is_object() ? &*found : nullptr;
}

// One "resources" or "resource_types" entry that can be used: a string id or an integer id, and a
// positive amount (the batch limit divides by it).
struct RecipeEntry
{
    std::string name;
    int type = 0;
    int amount = 0;
};

// Reads one ingredient list in the recipe's order. byName picks which field of RecipeEntry is
// filled: name for "resources", type for "resource_types"; the other keeps its default. A missing
// list is normal and gives an empty result without a report.
std::vector<RecipeEntry> recipeEntries(const nlohmann::json& definition, const char* key, bool byName)
{
    std::vector<RecipeEntry> entries;
    const nlohmann::json* recipe = recipeOf(definition);
    if (!recipe || !recipe->contains(key))
        return entries;
    const nlohmann::json& list = (*recipe)[key];
    if (!list.is_array()) {
        reportBadRecipe(definition, key, "is not a list");
        return entries;
    }
    for (const nlohmann::json& entry : list) {
        // For an entry that is no object both iterators become entry.end(), so the single test
        // below rejects it along with entries lacking a field.
        const auto id = entry.is_object() ? entry.find("id") : entry.end();
        const auto amount = entry.is_object() ? entry.find("amount") : entry.end();
        const bool idFits = id != entry.end() && (byName ? id->is_string() : id->is_number_integer());
        if (!idFits || amount == entry.end() || !amount->is_number()) {
            reportBadRecipe(definition, key, "has an entry without a usable \"id\" and \"amount\"");
            continue;
        }
        RecipeEntry read;
        read.amount = amount->get<int>();
        // The test comes after the conversion to int on purpose: an amount of 0.5 has become 0 by
        // now and must be dropped, or maxCraftableBatch would divide by zero. An amount of 2.5 is
        // kept as 2.
        if (read.amount <= 0) {
            reportBadRecipe(definition, key, "has an \"amount\" of 0 or less");
            continue;
        }
        if (byName)
            read.name = id->get<std::string>();
        else
            read.type = id->get<int>();
        entries.push_back(std::move(read));
    }
    return entries;
}

// Accepts 0, which stands for an empty slot, so callers can pass slot lists unfiltered. Durability
// is not looked at; callers that care also ask isBrokenTool.
bool holdsToolType(Manager& manager, int entity, int toolType)
{
    return entity != 0 && manager.has<Tool>(entity) && manager.getComponent<Tool>(entity).qualities.count(toolType) != 0;
}

// The entities of a tile, skipping the empty layers; nothing for a tile off the loaded levels.
std::vector<int> entitiesOnTile(const RegionMap& map, const Kelvane::GridPosition& tile)
{
    std::vector<int> entities;
    for (const TileLayer& layer : map.tileAt(tile))
        if (layer.entityId != 0)
            entities.push_back(layer.entityId);
    return entities;
}

// The level stays the same, so the searches built on this never look above or below the starting
// tile.
Kelvane::GridPosition offsetTile(const Kelvane::GridPosition& from, const glm::ivec2& offset)
{
    return {from.x + offset.x, from.y + offset.y, from.z};
}

// Takes the slots from first up to but not including last. Empty slots stay in the result as 0,
// which the tool checks skip.
std::vector<int> wornEntities(const Equipment& equipment, std::size_t first, std::size_t last)
{
    std::vector<int> entities;
    for (std::size_t slot = first; slot < last; ++slot)
        entities.push_back(static_cast<int>(equipment.slots[slot]));
    return entities;
}

std::vector<int> carriedEntities(const Equipment& equipment)
{
    return std::vector<int>(equipment.backpack.begin(), equipment.backpack.end());
}

// Worn slots, backpack, alternate weapon slots, then the nine tiles centre first: the order in which the
// quality queries find a tool.
std::vector<int> reachableForQuality(const Equipment& equipment)
{
    std::vector<int> places = wornEntities(equipment, 0, kWornSlotCount);
    const std::vector<int> carried = carriedEntities(equipment);
    places.insert(places.end(), carried.begin(), carried.end());
    const std::vector<int> alternates = wornEntities(equipment, kWornSlotCount, kEquipmentSlotCount);
    places.insert(places.end(), alternates.begin(), alternates.end());
    return places;
}

// Stops as soon as visit returns true, so a search can end early and a visitor that returns false
// sees the whole area. An entity without a position has no tiles to visit.
template <class Visit> void forNineTiles(Manager& manager, int entity, const RegionMap& map, Visit visit)
{
    if (!manager.has<Position2D>(entity))
        return;
    const Kelvane::GridPosition centre = manager.getComponent<Position2D>(entity).grid();
    for (const glm::ivec2& offset : TileDirections::nine2D)
        for (int onTile : entitiesOnTile(map, offsetTile(centre, offset)))
            if (visit(onTile))
                return;
}

} // namespace

// An entity without Durability cannot break. One with it is broken once its current value falls
// below 1, so a remainder such as 0.5 would count as broken too.
bool isBrokenTool(Manager& manager, int entity)
{
    return manager.has<Durability>(entity) && manager.getComponent<Durability>(entity).current < 1;
}

// An unusable entry is left out of the result, which means the recipe then asks for fewer tools.
// Repeated types are kept as they stand.
std::vector<int> recipeTools(const nlohmann::json& definition)
{
    const nlohmann::json* recipe = recipeOf(definition);
    if (!recipe || !recipe->contains("tools"))
        return {};
    const nlohmann::json& tools = (*recipe)["tools"];
    if (!tools.is_array()) {
        reportBadRecipe(definition, "tools", "is not a list");
        return {};
    }
    std::vector<int> types;
    for (const nlohmann::json& tool : tools) {
        if (!tool.is_number()) {
            reportBadRecipe(definition, "tools", "holds a tool type that is no number");
            continue;
        }
        types.push_back(tool.get<int>());
    }
    return types;
}

// Starts with the whole list and strikes out the types each unbroken tool provides, ending as soon
// as nothing is left. What remains is the answer. One tool can cover several types, and a type
// listed twice is struck out twice by the same tool.
std::vector<int> filterMissingTools(Manager& manager, int entity, const RegionMap& map, const std::vector<int>& tools,
                                    const Equipment& equipment, const Position2D& position)
{
    std::vector<int> missing = tools;
    auto crossOff = [&](int candidate) {
        // Something that is no usable tool strikes out nothing, but the result still tells whether
        // the list is empty. An empty tools list therefore ends the search at the first candidate.
        if (candidate == 0 || !manager.has<Tool>(candidate) || isBrokenTool(manager, candidate))
            return missing.empty();
        const auto& qualities = manager.getComponent<Tool>(candidate).qualities;
        std::erase_if(missing, [&](int type) { return qualities.count(type) != 0; });
        return missing.empty();
    };
    for (std::uint32_t carried : equipment.backpack)
        if (crossOff(static_cast<int>(carried)))
            return missing;
    for (std::size_t slot = 0; slot < kWornSlotCount; ++slot)
        if (crossOff(static_cast<int>(equipment.slots[slot])))
            return missing;
    // The crafting entity may itself be a tool, in which case its own qualities count.
    if (crossOff(entity))
        return missing;
    for (std::size_t slot = kWornSlotCount; slot < kEquipmentSlotCount; ++slot)
        if (crossOff(static_cast<int>(equipment.slots[slot])))
            return missing;
    const Kelvane::GridPosition centre = position.grid();
    for (const glm::ivec2& offset : TileDirections::eight2D)
        for (int onTile : entitiesOnTile(map, offsetTile(centre, offset)))
            if (crossOff(onTile))
                return missing;
    for (int onTile : entitiesOnTile(map, centre))
        if (crossOff(onTile))
            return missing;
    return missing;
}

std::vector<int> findMissingTools(Manager& manager, int entity, const RegionMap& map, const nlohmann::json& definition,
                                  const Equipment& equipment, const Position2D& position)
{
    const std::vector<int> tools = recipeTools(definition);
    if (tools.empty())
        return {};
    return filterMissingTools(manager, entity, map, tools, equipment, position);
}

// Extends findMissingTools for workers other than the player: a type not at hand still counts as
// present when it lies in the worker's workplace. Without equipment or a position nothing can be
// searched, so the recipe's tools are returned as missing.
std::vector<int> findMissingToolsWithWorkplace(Manager& manager, int entity, const nlohmann::json& definition)
{
    if (!manager.has<Equipment>(entity) || !manager.has<Position2D>(entity))
        return recipeTools(definition);
    const std::vector<int> missing =
        findMissingTools(manager, entity, RegionMap::instance(), definition, manager.getComponent<Equipment>(entity),
                         manager.getComponent<Position2D>(entity));
    // The scan of the building is the costly part, so it runs only for types still missing, and
    // not for the player, who must have the tools within reach.
    if (missing.empty() || entity == ItemHelper::playerEntity())
        return missing;
    std::vector<int> stillMissing;
    // A position equal to noPosition is the sign that the workplace holds no such tool.
    for (int type : missing)
        if (findToolInWorkplace(manager, entity, type).position == Kelvane::noPosition)
            stillMissing.push_back(type);
    return stillMissing;
}

std::uint32_t workplaceOf(Manager& manager, int entity)
{
    return manager.has<Member>(entity) ? manager.getComponent<Member>(entity).workplace : Member::noneId;
}

// Scans the worker's building level by level and returns the first entity with the tool type,
// together with its tile so that the worker can be sent there. The order is by level, then x, then
// y; neither distance nor quality plays a part.
WorkplaceTool findToolInWorkplace(Manager& manager, int entity, int toolType)
{
    const unsigned workplace = workplaceOf(manager, entity);
    if (workplace == 0)
        return {};
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // The history tasks write the records; a read never adds one.
    std::shared_lock guard(buildings.lock);
    const auto building = buildings.instances.find(workplace);
    if (building == buildings.instances.end())
        return {};
    const BuildingInstance& placed = building->second;
    std::vector<int> levels;
    if (!placed.mapName.empty() && buildings.hasBuildingMap(placed.mapName)) {
        // Level offsets are relative to the height at which the building was placed: at z 2,
        // offsets -1, 0 and 1 give levels 1, 2 and 3. Without a known building map only the placed
        // level is searched.
        for (const auto& [offset, grid] : buildings.getBuildingMap(placed.mapName).levels)
            levels.push_back(placed.position.z + offset);
    } else {
        levels.push_back(placed.position.z);
    }
    const BuildingMapRect& area = placed.footprint;
    // Corners 0 and 3 are taken as opposite ends of the footprint, and min and max make their
    // order irrelevant. The loops below reach one tile further on each side: with x at 12 and 8,
    // the tiles from 7 to 13 are searched.
    const int left = std::min(area.corners[0].x, area.corners[3].x);
    const int right = std::max(area.corners[0].x, area.corners[3].x);
    const int bottom = std::min(area.corners[0].y, area.corners[3].y);
    const int top = std::max(area.corners[0].y, area.corners[3].y);
    const RegionMap& map = RegionMap::instance();
    for (int z : levels)
        for (int x = left - 1; x <= right + 1; ++x)
            for (int y = bottom - 1; y <= top + 1; ++y)
                for (int onTile : entitiesOnTile(map, {x, y, z}))
                    if (holdsToolType(manager, onTile, toolType))
                        return {onTile, {x, y, z}};
    return {};
}

// Answers for one tool type, looking at worn and carried items before the tiles. A type of 0 or
// less means that no tool is asked for, so the answer is yes.
bool hasToolAvailable(Manager& manager, const RegionMap& map, int entity, const Equipment& equipment, int toolType)
{
    if (toolType <= 0)
        return true;
    for (int place : reachableForQuality(equipment))
        if (holdsToolType(manager, place, toolType))
            return true;
    bool found = false;
    // The assignment inside the return is deliberate: it keeps the result for the caller and also
    // stops the tile search at the first hit.
    forNineTiles(manager, entity, map, [&](int onTile) { return found = holdsToolType(manager, onTile, toolType); });
    return found;
}

// Gives the highest quality among unbroken tools within reach, or 0 when there is none. A type of
// 0 or less needs no tool and gives 100.
int bestToolQuality(Manager& manager, const RegionMap& map, int entity, const Equipment& equipment, int toolType)
{
    if (toolType <= 0)
        return 100;
    int best = 0;
    auto consider = [&](int candidate) {
        if (holdsToolType(manager, candidate, toolType) && !isBrokenTool(manager, candidate))
            best = std::max(best, manager.getComponent<Tool>(candidate).qualities.at(toolType));
        // Returning false keeps forNineTiles going, since a better tool may lie on a later tile.
        return false;
    };
    for (int place : reachableForQuality(equipment))
        consider(place);
    forNineTiles(manager, entity, map, consider);
    return best;
}

// Averages the quality of the tools that serve the recipe, one value per needed type. Tools of
// quality 40 and 80 for two types give 60. The first tool found for a type decides, even if a
// better one lies further along the search.
float toolQualityFactor(Manager& manager, const RegionMap& map, const nlohmann::json& definition,
                        const Equipment& equipment, const Position2D& position)
{
    std::vector<int> required = recipeTools(definition);
    if (required.empty())
        return kNoToolsFactor;
    float sum = 0.0f;
    float count = 0.0f;
    // Each needed type counts once, for the first tool that has it.
    auto countTool = [&](int candidate) {
        if (candidate == 0 || !manager.has<Tool>(candidate))
            return false;
        const auto& qualities = manager.getComponent<Tool>(candidate).qualities;
        std::vector<int> held;
        // The types are gathered first and erased afterwards because erasing from required while
        // looping over it would break the loop. The check against held keeps a type listed twice
        // from being added twice.
        for (int type : required)
            if (qualities.count(type) != 0 && std::find(held.begin(), held.end(), type) == held.end())
                held.push_back(type);
        for (int type : held) {
            sum += static_cast<float>(qualities.at(type));
            count += 1.0f;
            std::erase(required, type);
        }
        // True only once the last needed type is covered. As required was not empty at the start,
        // count is then at least 1 and the callers' division is sound.
        return required.empty();
    };
    for (int place : carriedEntities(equipment))
        if (countTool(place))
            return sum / count;
    for (int place : wornEntities(equipment, 0, kWornSlotCount))
        if (countTool(place))
            return sum / count;
    const Kelvane::GridPosition centre = position.grid();
    for (const glm::ivec2& offset : TileDirections::eight2D)
        for (int onTile : entitiesOnTile(map, offsetTile(centre, offset)))
            if (countTool(onTile))
                return sum / count;
    for (int onTile : entitiesOnTile(map, centre))
        if (countTool(onTile))
            return sum / count;
    return kNoToolsFactor;
}

float craftingTime(Manager& manager, const RegionMap& map, int crafter, const nlohmann::json& definition,
                   const Equipment& equipment, const Position2D& position)
{
    const float factor = toolQualityFactor(manager, map, definition, equipment, position);
    const auto intelligence = static_cast<float>(getIntelligence(manager, crafter));
    const nlohmann::json* recipe = recipeOf(definition);
    float time = 0.0f;
    if (recipe && recipe->contains("time") && (*recipe)["time"].is_number())
        time = (*recipe)["time"].get<float>();
    // Tool quality and intelligence multiply into the share of time saved. Quality 50 with
    // intelligence 40 gives 0.5 * 0.4 = 0.2, so a recipe time of 20 becomes 16. A time of 4.5
    // would become 3.6 and is raised to the minimum of 4, as is a recipe without a time.
    const float share = factor / 100.0f * intelligence / 100.0f;
    return std::max(kMinimumCraftingTime, (1.0f - share) * time);
}

// Compares numbers only: it does not check that the chosen entities are the ones the recipe names.
// A definition without a recipe needs nothing and passes.
bool hasEnoughIngredients(const nlohmann::json& definition, const std::vector<int>& ingredients)
{
    if (!recipeOf(definition))
        return true;
    // One filled slot stands for one unit, whatever its stack size. A recipe asking for 2 of a
    // resource and 1 of a type needs three slots that are not 0.
    const auto filled = std::count_if(ingredients.begin(), ingredients.end(), [](int id) { return id != 0; });
    long needed = 0;
    for (const RecipeEntry& entry : recipeEntries(definition, "resources", true))
        needed += entry.amount;
    for (const RecipeEntry& entry : recipeEntries(definition, "resource_types", false))
        needed += entry.amount;
    return filled >= needed;
}

// Finds how many products one order can make, set by the scarcest stack. Returns 0 when batches do
// not apply: no recipe, a product that does not stack, or no ingredient stack that sets a limit.
int maxCraftableBatch(Manager& manager, const nlohmann::json& definition, const std::vector<int>& ingredients,
                      const std::vector<int>& magicIngredients)
{
    const nlohmann::json* recipe = recipeOf(definition);
    if (!recipe)
        return 0;
    const auto components = definition.find("components");
    if (components == definition.end() || !components->is_array() ||
        std::find(components->begin(), components->end(), "stackable") == components->end())
        return 0;
    const auto cooldown = recipe->find("cooldown");
    // A recipe with a cooldown is made one at a time. This is decided before the stacks are looked
    // at, so 1 does not promise that the ingredients are there.
    if (cooldown != recipe->end() && cooldown->is_number() && cooldown->get<double>() > 0.0)
        return 1;
    int limit = kUnboundedBatch;
    auto stackOf = [&](int entity) { return manager.getComponent<Stackable>(entity).count; };
    for (const RecipeEntry& entry : recipeEntries(definition, "resources", true))
        for (int entity : ingredients)
            if (entity != 0 && manager.has<Name>(entity) && manager.has<Stackable>(entity) &&
                manager.getComponent<Name>(entity).definitionId == entry.name)
                limit = std::min(limit, stackOf(entity) / entry.amount);
    for (const RecipeEntry& entry : recipeEntries(definition, "resource_types", false))
        for (int entity : ingredients)
            if (entity != 0 && manager.has<Stackable>(entity) && manager.has<Resource>(entity) &&
                manager.getComponent<Resource>(entity).type == entry.type)
                limit = std::min(limit, stackOf(entity) / entry.amount);
    // The same stack may fill several magic slots and then gives one unit per slot for each
    // product. A stack of 5 placed twice allows 5 / 2 = 2 products.
    std::map<int, int> occurrences;
    for (int entity : magicIngredients)
        ++occurrences[entity];
    for (const auto& [entity, times] : occurrences)
        if (entity != 0 && manager.has<Stackable>(entity))
            limit = std::min(limit, stackOf(entity) / times);
    return limit == kUnboundedBatch ? 0 : limit;
}

// Returns true when the entity is used up, and the caller must then remove it; this function only
// changes the count. An entity that does not stack is used up whole, whatever the amount.
bool takeFromStack(Manager& manager, Equipment& holder, int entity, int amount)
{
    if (!manager.has<Stackable>(entity))
        return true;
    Stackable& stack = manager.getComponent<Stackable>(entity);
    stack.count -= amount;
    if (stack.count > 0) {
        // The weight is recomputed here only for a stack that remains.
        ItemHelper::recomputeCarriedWeight(manager, holder);
        return false;
    }
    stack.count = 0;
    return true;
}

// An item in the backpack is only queued in usedUpItems and stays in the backpack for now.
// Anything else is taken out of the holder's slots and off the map, then destroyed at once.
void removeConsumedItem(Manager& manager, Equipment& holder, int entity)
{
    const auto id = static_cast<std::uint32_t>(entity);
    if (std::find(holder.backpack.begin(), holder.backpack.end(), id) != holder.backpack.end()) {
        holder.usedUpItems.push_back(id);
        return;
    }
    forgetCarriedItem(holder, entity);
    // The map entry must go before the entity does: its position is read from the component, and
    // the tile would otherwise keep the id of a destroyed entity.
    if (manager.has<Position2D>(entity))
        RegionMap::instance().removeEntityAt(entity, manager.getComponent<Position2D>(entity).grid());
    manager.destroyEntity(entity);
}

// The amounts are per product, keyed by entity. Stacks lose amount * products, but the crafter
// records only amount: with 2 per product and 3 products, 6 are taken and 2 noted, so the record
// describes a single product. Entities with the same definition id add up under one entry.
bool consumeIngredients(Manager& manager, Crafter& crafter, Equipment& holder, const std::map<int, int>& amounts,
                        int products)
{
    for (const auto& [entity, amount] : amounts) {
        const bool usedUp = takeFromStack(manager, holder, entity, amount * products);
        // The name is read before the removal below, which may destroy the entity and its
        // components.
        if (manager.has<Name>(entity))
            crafter.ingredients[manager.getComponent<Name>(entity).definitionId] += amount;
        if (usedUp)
            removeConsumedItem(manager, holder, entity);
    }
    return true;
}

// Takes the amounts as totals and leaves no record in a crafter, unlike consumeIngredients.
bool consumeResources(Manager& manager, Equipment& holder, const std::map<int, int>& amounts)
{
    for (const auto& [entity, amount] : amounts)
        if (takeFromStack(manager, holder, entity, amount))
            removeConsumedItem(manager, holder, entity);
    return true;
}

// Hands the gathered ingredients to the product and empties the crafter's list, so the next craft
// starts clean. A second call without new consumption would give its product an empty list.
void setCraftable(Manager& manager, int crafterId, Crafter& crafter, int product)
{
    if (!manager.has<Craftable>(product))
        manager.addComponent(product, Craftable{});
    Craftable& craftable = manager.getComponent<Craftable>(product);
    craftable.ingredients = crafter.ingredients;
    craftable.crafter = static_cast<std::uint32_t>(crafterId);
    crafter.ingredients.clear();
}

// Picks the best ordinary and the best magic ingredient and lets them shape the product's name and
// rarity. It reads the product's Craftable, so setCraftable must have run before; without that
// component or an Item nothing happens.
void applyIngredientMaterials(Manager& manager, int product)
{
    if (!manager.has<Item>(product) || !manager.has<Craftable>(product))
        return;
    const int itemType = manager.getComponent<Item>(product).itemType;
    if (itemType == 16 || itemType == 17 || itemType == 19 || itemType == 20)
        return;
    struct Choice
    {
        const Resource* material = nullptr;
        int quality = 0;
        int amount = 0;
    };
    Choice ordinary;
    Choice magic;
    const EntityTemplates& templates = EntityTemplates::instance();
    for (const auto& [id, amount] : manager.getComponent<Craftable>(product).ingredients) {
        // The sign of magicIngredient sorts the material: below 0 it is passed over, 0 makes it
        // ordinary, above 0 magic.
        const Resource& resource = templates.getResource(id);
        if (resource.magicIngredient < 0)
            continue;
        Choice& choice = resource.magicIngredient > 0 ? magic : ordinary;
        // Quality decides first and amount breaks a tie: of two materials of quality 2, the one
        // used 5 times beats the one used 3 times. If both are equal, the one met first stays.
        if (resource.quality > choice.quality || (resource.quality == choice.quality && amount > choice.amount))
            choice = {&resource, resource.quality, amount};
    }
    Name* name = manager.has<Name>(product) ? &manager.getComponent<Name>(product) : nullptr;
    Item& item = manager.getComponent<Item>(product);
    if (ordinary.material) {
        if (name)
            name->prefix = ordinary.material->affix;
        item.rarity = ordinary.material->quality;
    }
    if (magic.material) {
        if (name)
            name->suffix = magic.material->affix;
        // A magic material can raise the rarity but not lower it: ordinary quality 2 with magic
        // quality 4 gives 4, and the reverse also gives 4. The ordinary material above sets the
        // rarity outright, so it must come first.
        item.rarity = std::max(item.rarity, magic.material->quality);
    }
}

// Sums amount times magic value over the crafter's recorded ingredients: 3 units worth 2 and 1
// unit worth 5 give 11. It must run before setCraftable, which empties that record. Ingredients
// without a numeric value add nothing.
std::uint32_t magicIngredientValue(const Crafter& crafter)
{
    std::uint32_t value = 0;
    const EntityDatabase& database = EntityDatabase::instance();
    for (const auto& [id, amount] : crafter.ingredients) {
        const nlohmann::json& definition = database.getDefinitionJson(id);
        if (!definition.is_object())
            continue;
        const auto resource = definition.find("resource");
        if (resource == definition.end() || !resource->is_object())
            continue;
        const auto magic = resource->find("magic_ingredient");
        if (magic != resource->end() && magic->is_number())
            value += static_cast<std::uint32_t>(amount * magic->get<int>());
    }
    return value;
}

// Work time for an action after the entity's speed passives. The bonus is a fraction of the base:
// a time of 8 with a bonus of 0.25 leaves 6.
float productionWorkNeeded(Manager& manager, int entity, const Producer& producer, const std::string& actionId)
{
    float bonus = 0.0f;
    for (const Passive& passive : SkillDatabase::instance().collectPassivesWithEffect(
             manager, entity, PassivePropertyKind::ProductionActionSpeed, kCraftingWeaponType))
        for (const PassiveProperty& property : passive.properties)
            if (property.kind == PassivePropertyKind::ProductionActionSpeed && property.text == actionId)
                bonus = property.value.asFloat();
    // A producer with a time of 0 gets a small base instead, so the work needed does not start
    // from zero.
    const float base = producer.time == 0.0f ? 0.1f : producer.time;
    return base - base * bonus;
}

// Looks on the entity's own tile and the eight around it. A liquidType of 0 accepts any liquid.
// The message is posted only after the whole search has failed and only if tellPlayer is set.
bool hasLiquidSourceNearby(Manager& manager, const Position2D& position, int liquidType, bool tellPlayer)
{
    const RegionMap& map = RegionMap::instance();
    for (const glm::ivec2& offset : TileDirections::nine2D) {
        for (int onTile : entitiesOnTile(map, offsetTile(position.grid(), offset))) {
            if (!manager.has<LiquidSource>(onTile))
                continue;
            const LiquidSource& source = manager.getComponent<LiquidSource>(onTile);
            // An amount of -1 passes as well as a positive one, so only an empty source is refused
            // for its amount. A source marked open is passed over.
            if ((source.liquidType == liquidType || liquidType == 0) && (source.amount == -1 || source.amount > 0) &&
                !source.open)
                return true;
        }
    }
    if (tellPlayer)
        ItemHelper::postMessage(kNoLiquidSourceMessage);
    return false;
}

namespace {

// Looks only at the topmost layer of the eight surrounding tiles, so a matching entity covered by
// something else does not count, nor does one on the centre tile.
template <class Component> bool topOfNeighbourHas(Manager& manager, const Position2D& position)
{
    const RegionMap& map = RegionMap::instance();
    for (const glm::ivec2& offset : TileDirections::eight2D) {
        const LayerStack& stack = map.tileAt(offsetTile(position.grid(), offset));
        // The empty test must come first, since back() on an empty stack is undefined. If the top
        // layer holds no entity, the layers beneath are not tried.
        if (!stack.empty() && stack.back().entityId != 0 && manager.has<Component>(stack.back().entityId))
            return true;
    }
    return false;
}

} // namespace

bool hasItemOnNeighbourTile(Manager& manager, const Position2D& position)
{
    return topOfNeighbourHas<Item>(manager, position);
}

bool hasOpenableOnNeighbourTile(Manager& manager, const Position2D& position)
{
    return topOfNeighbourHas<Openable>(manager, position);
}
