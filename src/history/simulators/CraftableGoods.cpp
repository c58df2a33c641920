/*
 * Joins three things to tell what can be made now: the recipes each crafter knows, an index of the
 * definitions the caller wants, and the stock that must supply the ingredients. Crafters are
 * gathered with their waiting orders and cut down to those who may take more, then the listings
 * walk these takers against an index. The stock is only read, so a list can fall behind it as
 * goods leave; stockHolds checks ingredients again at that point, and countPlacedOrder keeps the
 * waiting orders right. The recipe indexes are kept between calls under a mutex and rebuilt when
 * the content version changes.
 */
#include "history/simulators/CraftableGoods.h"
#include "history/simulators/SettlementMembers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "data/entities/EntityContentVersion.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/HistoryLog.h"
#include "data/skills/Skill.h"

const std::vector<int> familyItemTypes{2, 8, 5, 6, 9, 3, 12, 11, 10};
const std::vector<int> companyItemTypes{1, 7, 4, 13, 14};

namespace {

// Worn and carried slots below the bag and the extra weapon slots.
constexpr int orderableSlots = 16;

// Every ingredient has a price; one without is a gap of the content, told once, or noted in `untold`
// by a listing that tells nothing.
bool ingredientsArePriced(const std::string& item, const std::map<std::string, int>& ingredients, bool* untold)
{
    const std::map<std::string, int>& values = EntityDatabase::instance().getValueTable();
    // The first ingredient without a value decides, so an item with two such gaps tells of one,
    // and of the second only once the first has a value.
    for (const auto& [ingredient, amount] : ingredients) {
        if (values.count(ingredient) != 0)
            continue;
        if (untold)
            *untold = true;
        else
            reportHistoryGap("value " + ingredient, "Ingredient \"" + ingredient + "\" of \"" + item +
                                                        "\" has no value: no settlement takes orders for it");
        return false;
    }
    return true;
}

using Ingredients = std::shared_ptr<const std::map<std::string, int>>;

// The recipe id is copied, so the goods do not depend on the index afterwards, while the
// ingredients are passed as a shared pointer: two crafters who know one recipe give two goods over
// a single map.
CraftableGoods goodsOf(const OrderTaker& taker, const std::string& recipe, Ingredients ingredients)
{
    return CraftableGoods{recipe, taker.crafter, taker.workplace, taker.pendingOrders, std::move(ingredients),
                          taker.familyId};
}

// Visits, for each order taker, every known recipe that the index holds, in id order, with the index's
// own copy of the id and its number, while the visit asks for more.
template <class Visit>
void forEachCraftable(const OrderTakers& takers, const RecipeIndex& recipes, Visit&& visit)
{
    // An empty index can match nothing, so the crafters' recipes are not walked at all.
    if (recipes.empty())
        return;
    // A recipe known by two takers is visited twice, once for each. The visit gets indexed->first
    // rather than the crafter's own text because SuppliedRecipes tells recipes apart by address. A
    // visit that returns false ends both loops.
    for (const OrderTaker& taker : takers)
        for (const std::string& known : *taker.recipes)
            if (const auto indexed = recipes.find(known);
                indexed != recipes.end() && !visit(indexed->first, taker, indexed->second))
                return;
}

// What the stock supplies for each recipe, worked out once per listing: the crafters of a settlement
// know many of the same recipes, and the stock stays as it is while the list is made.
class SuppliedRecipes
{
  public:
    explicit SuppliedRecipes(const Faction& settlement, bool* untold = nullptr)
        : settlement(settlement), untold(untold)
    {
    }

    // None for a recipe the stock does not supply. `recipe` is the index's copy of the id, one per id,
    // so it is known by its address without copying or hashing the text.
    const Ingredients& of(const std::string& recipe)
    {
        // The entry is added before the answer is known, so a recipe the stock cannot supply stays
        // as a null pointer. The next crafter who knows it gets that answer without another look
        // at the stock, and its gap is not told again in the same listing.
        auto [known, added] = ingredientsOf.try_emplace(&recipe);
        if (added) {
            std::map<std::string, int> ingredients = ingredientsFromStock(settlement, recipe);
            if (!ingredients.empty() && ingredientsArePriced(recipe, ingredients, untold))
                known->second = std::make_shared<const std::map<std::string, int>>(std::move(ingredients));
        }
        return known->second;
    }

  private:
    const Faction& settlement;
    bool* untold;
    // Keyed by address, so the index must stay unchanged while this object is in use; equal texts
    // at two addresses would count as two recipes.
    std::unordered_map<const std::string*, Ingredients> ingredientsOf;
};

// A definition may enter two indexes with different numbers: one of item type 4 whose weapon kind
// is 2 goes into `company` as 4 and into `weapons` as 2. The family and company types share no
// number, so no definition is in both of those.
OrderRecipes indexOrderRecipes()
{
    const EntityTemplates& templates = EntityTemplates::instance();
    const auto typed = [](const std::vector<int>& types, int type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    OrderRecipes recipes;
    for (const auto& [id, definition] : EntityDatabase::instance().definitions()) {
        const int type = templates.getItemType(id);
        if (typed(familyItemTypes, type))
            recipes.family.emplace(id, type);
        if (typed(companyItemTypes, type))
            recipes.company.emplace(id, type);
        if (!definition.is_object() || !definition.contains("weapon"))
            continue;
        // A weapon of the kind that fits any skill is left out here only; its item type may still
        // have put it into `company`.
        if (const int kind = templates.getWeapon(id).weaponType; kind != kAnyWeaponType)
            recipes.weapons.emplace(id, kind);
    }
    return recipes;
}

// Each entry is measured against the whole stock by itself. With 5 units held and two recipes that
// take 4 each, both are listed although making one rules out the other.
std::vector<CraftableGoods> listGoods(const Faction& settlement, const OrderTakers& takers,
                                      const RecipeIndex& recipes, bool* untold)
{
    std::vector<CraftableGoods> found;
    SuppliedRecipes supplied(settlement, untold);
    forEachCraftable(takers, recipes, [&](const std::string& recipe, const OrderTaker& taker, int) {
        if (const Ingredients& ingredients = supplied.of(recipe))
            found.push_back(goodsOf(taker, recipe, ingredients));
        return true;
    });
    return found;
}

// Ends at the first recipe the stock supplies, so a gap in a recipe further on is neither told nor
// noted in `untold`.
bool anyGoods(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& recipes, bool* untold)
{
    bool any = false;
    SuppliedRecipes supplied(settlement, untold);
    forEachCraftable(takers, recipes, [&](const std::string& recipe, const OrderTaker&, int) {
        any = supplied.of(recipe) != nullptr;
        return !any;
    });
    return any;
}

// The settlement's crafters, with the orders waiting for each as `waiting` counts them.
template <typename Count>
OrderTakers craftersOf(const Manager& manager, const Faction& settlement, Count&& waiting)
{
    OrderTakers crafters;
    const FactionRegistry& factions = FactionRegistry::instance();
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    forEachSettlementMember(factions, settlement, [&](unsigned member) {
        const int entity = static_cast<int>(member);
        if (!manager.has<Crafter>(entity) || !manager.has<Member>(entity))
            return;
        const Crafter& crafter = manager.getComponent<Crafter>(entity);
        // Without recipes no index could match, so the member is dropped before its workplace is
        // looked up and its orders are counted.
        if (crafter.knownRecipes.empty())
            return;
        const Member& work = manager.getComponent<Member>(entity);
        // An order must have a workplace to be made at.
        if (work.workplace == Member::noneId || buildings.buildings.count(work.workplace) == 0)
            return;
        crafters.push_back(
            {member, work.workplace, waiting(work.workplace, member), work.family, &crafter.knownRecipes});
    });
    return crafters;
}

} // namespace

// Callers share ownership, so indexes replaced after a content change live on until the last run
// using them lets go. The mutex is held during the rebuild, so callers arriving together wait for
// one walk instead of each making their own.
std::shared_ptr<const OrderRecipes> orderRecipes()
{
    static std::mutex guard;
    static std::shared_ptr<const OrderRecipes> kept;
    static std::uint64_t keptAt = 0;
    std::lock_guard hold(guard);
    // Read before the walk: should the version move on while the definitions are being indexed,
    // the older number is kept and the next call builds again.
    const std::uint64_t version = entityContentVersion();
    if (!kept || keptAt != version) {
        kept = std::make_shared<const OrderRecipes>(indexOrderRecipes());
        keptAt = version;
    }
    return kept;
}

OrderTakers orderTakers(const Manager& manager, const Faction& settlement, int days)
{
    return orderTakers(settlementCrafters(manager, settlement), days);
}

// The limit is inclusive: with `days` 3, a crafter with 3 orders waiting stays and one with 4
// drops out. The result is a copy, so counting a later order in `crafters` does not change takers
// already picked from it.
OrderTakers orderTakers(const OrderTakers& crafters, int days)
{
    OrderTakers takers;
    takers.reserve(crafters.size());
    for (const OrderTaker& crafter : crafters)
        if (crafter.pendingOrders <= days)
            takers.push_back(crafter);
    return takers;
}

// Both ids must match, since orders are counted for a crafter at one workplace. The keys of the
// map play no part, and a pair found in no list changes nothing.
void countPlacedOrder(std::map<int, OrderTakers>& lists, unsigned workplace, unsigned crafter)
{
    for (auto& [id, crafters] : lists)
        for (OrderTaker& taker : crafters)
            if (taker.workplace == workplace && taker.crafter == crafter)
                ++taker.pendingOrders;
}

OrderTakers settlementCrafters(const Manager& manager, const Faction& settlement)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    return craftersOf(manager, settlement,
                      [&](unsigned workplace, unsigned crafter) { return buildings.countOrders(workplace, crafter); });
}

OrderTakers settlementCraftersForWorker(const Manager& manager, const Faction& settlement)
{
    const BuildingRegistry& buildings = BuildingRegistry::instance();
    return craftersOf(manager, settlement, [&](unsigned workplace, unsigned crafter) {
        return buildings.countOrdersForWaitingHolder(workplace, crafter);
    });
}

std::vector<CraftableGoods> listCraftableGoods(const Manager& manager, const Faction& settlement,
                                               const RecipeIndex& recipes, int days)
{
    // Returns before the settlement's members are walked, which is the costly part of this
    // overload.
    if (recipes.empty())
        return {};
    return listCraftableGoods(settlement, orderTakers(manager, settlement, days), recipes);
}

std::vector<CraftableGoods> listCraftableGoods(const Faction& settlement, const OrderTakers& takers,
                                               const RecipeIndex& recipes)
{
    return listGoods(settlement, takers, recipes, nullptr);
}

std::vector<CraftableGoods> listCraftableGoodsUntold(const Faction& settlement, const OrderTakers& takers,
                                                     const RecipeIndex& recipes, bool& untold)
{
    return listGoods(settlement, takers, recipes, &untold);
}

bool anyCraftableGoods(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& recipes)
{
    return anyGoods(settlement, takers, recipes, nullptr);
}

bool anyCraftableGoodsUntold(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& recipes,
                             bool& untold)
{
    return anyGoods(settlement, takers, recipes, &untold);
}

std::map<int, std::vector<CraftableGoods>>
listCraftableGoodsByType(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& weapons)
{
    std::map<int, std::vector<CraftableGoods>> found;
    SuppliedRecipes supplied(settlement);
    forEachCraftable(takers, weapons, [&](const std::string& recipe, const OrderTaker& taker, int kind) {
        // A kind enters the map with its first supplied weapon, so a missing kind means that
        // nothing of it can be made now.
        if (const Ingredients& ingredients = supplied.of(recipe))
            found[kind].push_back(goodsOf(taker, recipe, ingredients));
        return true;
    });
    return found;
}

// Anything lacking gives up the whole recipe, so a partial map is never returned. A recipe that
// asks for nothing also comes back empty, which SuppliedRecipes takes as not supplied.
std::map<std::string, int> ingredientsFromStock(const Faction& settlement, const std::string& item)
{
    const EntityTemplates& templates = EntityTemplates::instance();
    const CraftingRecipe& recipe = templates.getCraftable(item);
    std::map<std::string, int> ingredients;
    // A recipe comes back whatever the item, so its id shows whether it is the item's own.
    if (recipe.id != item)
        return ingredients;
    for (const auto& [resource, amount] : recipe.resources) {
        const auto held = settlement.resources.find(resource);
        if (held == settlement.resources.end() || std::floor(held->second) < amount)
            return {};
        ingredients[resource] = amount;
    }
    for (const auto& [type, amount] : recipe.resourceTypes) {
        // One entry must cover the amount alone: two resources of the type with 3 each do not make
        // up 4.
        const auto held =
            std::find_if(settlement.resources.begin(), settlement.resources.end(),
                         [&, type = type, amount = amount](const auto& entry) {
                             if (entry.second < amount)
                                 return false;
                             const auto resource = templates.resources().find(entry.first);
                             return resource != templates.resources().end() && resource->second.type == type;
                         });
        if (held == settlement.resources.end())
            return {};
        ingredients[held->first] = amount;
    }
    return ingredients;
}

// An empty map passes, so this cannot tell whether an item has a recipe.
bool stockHolds(const Faction& settlement, const std::map<std::string, int>& ingredients)
{
    return std::all_of(ingredients.begin(), ingredients.end(), [&](const auto& ingredient) {
        const auto held = settlement.resources.find(ingredient.first);
        return held != settlement.resources.end() && held->second >= ingredient.second;
    });
}

bool needsItem(const Manager& manager, int entity, const CraftableGoods& goods)
{
    if (!manager.has<Equipment>(entity))
        return false;
    const Equipment& equipment = manager.getComponent<Equipment>(entity);
    // One free slot is enough, even when the item's other slots are taken; a slot holding 0 is
    // free.
    for (const int slot : slotsOfItemType(EntityTemplates::instance().getItemType(goods.item)))
        if (slot >= 0 && slot < orderableSlots && equipment.slots[static_cast<std::size_t>(slot)] == 0)
            return true;
    return false;
}
