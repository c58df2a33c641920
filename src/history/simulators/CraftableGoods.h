#pragma once
// What the crafters of a settlement could make now from its stock, for the orders of its families and
// its company. Built afresh on every run, never stored.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/manager/Manager.h"

struct Faction;

struct CraftableGoods
{
    // Entity definition id of the thing to make: one of the crafter's known recipes.
    std::string item;
    unsigned crafter = 0;
    unsigned workplace = 0;
    // Orders already waiting for this crafter at that workplace.
    int pendingOrders = 0;
    // What making it takes from the settlement's stock; shared by the goods of one recipe in one list.
    std::shared_ptr<const std::map<std::string, int>> ingredients;
    int familyId = 0;
};

// The item types family members order (head cloth, legs cloth, torso cloth, belt, boots, amulet, rings,
// gloves, cape) and those company members order (head, legs and torso armour, weapons, left hand).
extern const std::vector<int> familyItemTypes;
extern const std::vector<int> companyItemTypes;

// The definitions a crafter's recipe list is matched against, each with its item type (or weapon kind).
// Made once per run and hashed: the ids share long prefixes, which a walk along sorted lists compares
// again and again for every recipe a crafter knows.
using RecipeIndex = std::unordered_map<std::string, int>;
// The indexes of a run's orders, made in one walk of the definitions: those of the families' item
// types, of the companies' and the weapon definitions by weapon kind ("weapon" "type"), without the
// kind that fits any skill (9).
struct OrderRecipes
{
    RecipeIndex family;
    RecipeIndex company;
    RecipeIndex weapons;
};
// Kept from run to run while the definitions and templates stay as they are, rather than walking every
// definition each day.
std::shared_ptr<const OrderRecipes> orderRecipes();

// A crafter among the settlement's families who may take orders now: with a workplace and no more
// than `days` orders waiting there. Its recipes are its Crafter's, valid while the manager's lock is
// held and no Crafter is added.
struct OrderTaker
{
    unsigned crafter = 0;
    unsigned workplace = 0;
    int pendingOrders = 0;
    int familyId = 0;
    const std::set<std::string>* recipes = nullptr;

    bool operator==(const OrderTaker&) const = default;
};
using OrderTakers = std::vector<OrderTaker>;
// Walked once when several lists are made for the same settlement and the same orders. The caller
// holds the faction lock, the manager's lock and the building lock, each at least shared.
OrderTakers orderTakers(const Manager& manager, const Faction& settlement, int days);
// Every crafter of the settlement's families with recipes and a workplace, with the orders waiting for
// it at its workplace, done or not: while the same locks stay held, only the orders waiting change, and
// countPlacedOrder keeps them up, so one walk serves a whole run.
OrderTakers settlementCrafters(const Manager& manager, const Faction& settlement);
// The same, for a history walk's worker: the registries are read without their lock checks, which
// ask the calling thread, while the thread waiting for the walk holds the locks.
OrderTakers settlementCraftersForWorker(const Manager& manager, const Faction& settlement);
// An order just placed with the crafter at the workplace, counted in every entry of the lists for them.
void countPlacedOrder(std::map<int, OrderTakers>& lists, unsigned workplace, unsigned crafter);
// Those of the crafters with no more than `days` orders waiting. Locks as for orderTakers.
OrderTakers orderTakers(const OrderTakers& crafters, int days);

// The recipes of the index that the order takers know and the settlement's stock supplies. Goods with
// an ingredient of no value are left out, told once. Locks as for orderTakers.
std::vector<CraftableGoods> listCraftableGoods(const Manager& manager, const Faction& settlement,
                                               const RecipeIndex& recipes, int days);
std::vector<CraftableGoods> listCraftableGoods(const Faction& settlement, const OrderTakers& takers,
                                               const RecipeIndex& recipes);
// The same list, telling nothing: `untold` is set where listCraftableGoods would tell of a gap.
std::vector<CraftableGoods> listCraftableGoodsUntold(const Faction& settlement, const OrderTakers& takers,
                                                     const RecipeIndex& recipes, bool& untold);
// Whether listCraftableGoods would list anything, found without listing the rest.
bool anyCraftableGoods(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& recipes);
// The same, telling nothing, as listCraftableGoodsUntold.
bool anyCraftableGoodsUntold(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& recipes,
                             bool& untold);
// The weapons they could make, by weapon kind; `weapons` is weaponRecipesByKind().
std::map<int, std::vector<CraftableGoods>>
listCraftableGoodsByType(const Faction& settlement, const OrderTakers& takers, const RecipeIndex& weapons);

// The ingredients of the item's recipe as the stock supplies them: each named resource held in whole
// units, and for each resource type the first stock entry (by name) of that type holding enough. Empty
// when the item has no recipe of its own or the stock lacks anything.
std::map<std::string, int> ingredientsFromStock(const Faction& settlement, const std::string& item);
// Whether the stock holds every ingredient in its amount.
bool stockHolds(const Faction& settlement, const std::map<std::string, int>& ingredients);
// Whether the entity has a free slot (0 to 15) that the goods' item may take.
bool needsItem(const Manager& manager, int entity, const CraftableGoods& goods);
