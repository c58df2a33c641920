/*
 * Decides which ingredients a spawned craftable is made of and stores them in its Craftable
 * component. buildCraftable picks the source; when a region is given, chooseIngredients goes
 * through the recipe's resource types, preferring what the region yields and otherwise drawing
 * from pools sorted by quality. A random number is compared with a row of thresholds chosen by
 * difficulty, so harder places give better levels more often. Magic ingredients are drawn last,
 * with the difficulty found on the way.
 */
#include "data/entities/IngredientChoice.h"

#include <algorithm>

#include "Kelvane/util/Random.h"
#include "components/Craftable.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/SpawnContext.h"
#include "data/locations/LocationDatabase.h"

namespace {

constexpr int kMagicIngredientType = 7;
constexpr int kLowestValue = 1;
constexpr int kHighestValue = 19999;
constexpr int kHighestLevel = 5;

// Thresholds of levels 4, 3, 2 and 1 by difficulty; every comparison is strict.
using Thresholds = std::array<double, 4>;
// One row for each difficulty from 0 to 5, used directly as the index.
constexpr std::array<Thresholds, 6> kUnitThresholds{{
    {0.99999, 0.99, 0.95, 0.6},
    {0.99999, 0.99, 0.95, 0.6},
    {0.999, 0.99, 0.6, 0.33},
    {0.99, 0.8, 0.5, 0.25},
    {0.95, 0.7, 0.3, 0.1},
    {0.95, 0.7, 0.3, 0.1},
}};
// Difficulties 3, 4 and 5; below 3 no magic ingredient is drawn.
constexpr std::array<Thresholds, 3> kMagicThresholds{{
    {0.999, 0.95, 0.8, 0.33},
    {0.95, 0.8, 0.33, 0.1},
    {0.95, 0.8, 0.33, 0.1},
}};
// Most magic ingredients at difficulties 3, 4 and 5.
constexpr std::array<int, 3> kMagicCountCaps{2, 4, 5};

int walkDown(const Thresholds& thresholds, double draw, const QualityPools& pools)
{
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        // Index 0 is level 4 and index 3 is level 1. At difficulty 2 a draw of 0.7 fails 0.999 and
        // 0.99 but passes 0.6, giving level 2; if that pool is empty it also passes 0.33 and falls
        // to level 1.
        const std::size_t level = thresholds.size() - i;
        if (draw > thresholds[i] && !pools.levels[level].empty())
            return static_cast<int>(level);
    }
    return pools.levels[0].empty() ? -1 : 0;
}

bool isDefined(const std::string& id)
{
    return EntityDatabase::instance().definitions().count(id) != 0;
}

void addMagicIngredients(int difficulty, int magicSlots, IngredientMap& ingredients)
{
    if (magicSlots <= 0 || difficulty < 3)
        return;
    if (difficulty > kHighestLevel) {
        // Above the table's range nothing is added, but one number per slot is still drawn, so the
        // random sequence moves on.
        for (int slot = 0; slot < magicSlots; ++slot)
            Kelvane::randomDouble();
        return;
    }
    // Most regions draw no magic ingredient: the pools are gathered only for those that do.
    const QualityPools pools = buildQualityPools(kMagicIngredientType);
    const auto row = static_cast<std::size_t>(difficulty - 3);
    // At difficulty 4 with three slots the cap is min(3, 4), so 0 to 3 units are drawn.
    const int count = Kelvane::randomInt(0, std::min(magicSlots, kMagicCountCaps[row]));
    for (int unit = 0; unit < count; ++unit) {
        const int level = magicIngredientLevel(difficulty, Kelvane::randomDouble(), pools);
        if (level >= 0)
            addRandomIngredient(ingredients, pools.levels[static_cast<std::size_t>(level)]);
    }
}

} // namespace

QualityPools buildQualityPools(int resourceType)
{
    QualityPools pools;
    const EntityTemplates& templates = EntityTemplates::instance();
    int cheapestValue = 0;
    for (const auto& [id, resource] : templates.resources()) {
        // Templates outlive a reload; a resource no loaded mod defines any more is not offered.
        if (resource.type != resourceType || !isDefined(id))
            continue;
        const int value = templates.getValue(id).price;
        if (value < kLowestValue || value > kHighestValue)
            continue;
        // Clamping keeps the index inside the six pools: a quality of 9 goes to level 5.
        const int level = std::clamp(resource.quality, 0, kHighestLevel);
        pools.levels[static_cast<std::size_t>(level)].push_back(id);
        // The strict comparison lets the first id win among equal prices.
        if (pools.cheapest.empty() || value < cheapestValue) {
            pools.cheapest = id;
            cheapestValue = value;
        }
    }
    return pools;
}

int ingredientLevel(int difficulty, double draw, const QualityPools& pools)
{
    return walkDown(kUnitThresholds[static_cast<std::size_t>(difficulty)], draw, pools);
}

int magicIngredientLevel(int difficulty, double draw, const QualityPools& pools)
{
    return walkDown(kMagicThresholds[static_cast<std::size_t>(difficulty - 3)], draw, pools);
}

void addRandomIngredient(IngredientMap& ingredients, const std::vector<std::string>& candidates)
{
    ++ingredients[candidates[Kelvane::randomUpTo(candidates.size() - 1)]];
}

IngredientMap EntityDatabase::chooseIngredients(int region, const CraftingRecipe& recipe) const
{
    IngredientMap ingredients;
    int difficulty = 0;
    const int itemType = EntityTemplates::instance().getItemType(recipe.id);
    std::optional<RegionResources> regionData;
    if (!recipe.resourceTypes.empty())
        regionData = services_.regionResources(region);
    for (const auto& [type, amount] : recipe.resourceTypes) {
        // Difficulty stays 0 where the region has no special location.
        if (regionData && !regionData->specialLocation.empty())
            difficulty =
                LocationDatabase::instance().getSpecialLocation(regionData->specialLocation).difficulty;
        const std::vector<std::string> none;
        const std::vector<std::string>& candidates = regionData ? regionData->naturalResources : none;
        // The first natural resource of the right type supplies the whole amount, without any
        // draw.
        auto local =
            std::find_if(candidates.begin(), candidates.end(),
                         [&, &type = type](const std::string& id) { return getResourceType(id) == type; });
        if (local != candidates.end()) {
            ingredients[*local] += amount;
            continue;
        }
        const QualityPools pools = buildQualityPools(type);
        for (int unit = 0; unit < amount; ++unit) {
            // Items of type 0 get the cheapest resource for each unit, and no random number is
            // used.
            if (itemType == 0) {
                ++ingredients[pools.cheapest];
                continue;
            }
            // Drawn before the range check, so a unit skipped for its difficulty still uses up one
            // number. The check also protects the threshold table's index.
            const double draw = Kelvane::randomDouble();
            if (difficulty < 0 || difficulty > kHighestLevel)
                continue;
            const int level = ingredientLevel(difficulty, draw, pools);
            if (level < 0)
                ++ingredients[pools.cheapest];
            else
                addRandomIngredient(ingredients, pools.levels[static_cast<std::size_t>(level)]);
        }
    }
    // A recipe without resource types leaves difficulty at 0 and so gets no magic ingredients.
    if (itemType != 0 && recipe.magicSlots != 0)
        addMagicIngredients(difficulty, recipe.magicSlots, ingredients);
    return ingredients;
}

void buildCraftable(SpawnContext& c)
{
    const CraftingRecipe& recipe = EntityTemplates::instance().getCraftable(c.definitionId);
    // A copy, because the map is moved into the component later and the template must keep its
    // own. An override wins over the region, and the fixed recipe remains when neither applies.
    IngredientMap ingredients = recipe.resources;
    if (!c.ingredientOverride.empty())
        ingredients = c.ingredientOverride;
    else if (c.region >= 0)
        ingredients = c.database.chooseIngredients(c.region, recipe);
    if (!c.has<Craftable>())
        c.add(Craftable{});
    // Fetched after the add, so it refers to the stored component whether it is new or was there
    // already.
    Craftable& craftable = c.get<Craftable>();
    craftable.ingredients = std::move(ingredients);
    craftable.crafter = 0;
}
