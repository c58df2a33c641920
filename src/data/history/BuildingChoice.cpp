// Which building types and building maps a settlement, world generation or the building menu may use.

#include <algorithm>
#include <set>

#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/world/WorldRegion.h"

namespace {

// The race must match exactly, while the level is an upper bound: level 3 admits tiers 3 and
// below.
bool fitsSettlement(const BuildingDefinition& definition, const std::string& race, int level)
{
    return definition.race == race && definition.tier <= level;
}

// A type without a limit (-1) fails as soon as the owner has one entry for it, even of 0.
bool underLimit(const BuildingDefinition& definition, const std::map<std::string, int>& counts)
{
    // An owner without an entry passes whatever the limit, even 0. With max 2, a count of 1 passes
    // and a count of 2 fails.
    const auto it = counts.find(definition.id);
    return it == counts.end() || it->second < definition.max;
}

bool isWanted(const std::vector<std::string>& wanted, const std::string& id)
{
    return std::find(wanted.begin(), wanted.end(), id) != wanted.end();
}

// Only an entry without inputs counts as gathering; one that turns goods into a wanted product is
// refused. One wanted product among several is enough.
bool gathersAny(const ProductionEntry& entry, const std::vector<std::string>& wanted)
{
    if (!entry.inputs.empty())
        return false;
    return std::any_of(entry.products.begin(), entry.products.end(),
                       [&wanted](const ProductOutput& product) { return isWanted(wanted, product.id); });
}

bool gathersAnyOf(const BuildingDefinition& definition, const std::vector<std::string>& wanted)
{
    return std::any_of(definition.productions.begin(), definition.productions.end(),
                       [&wanted](const ProductionEntry& entry) { return gathersAny(entry, wanted); });
}

bool hasResourceTypeOf(const std::string& entity, int type)
{
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(entity);
    // The shape is checked at each level, so a definition without a resource object simply does
    // not match.
    if (!definition.is_object())
        return false;
    const auto resource = definition.find("resource");
    if (resource == definition.end() || !resource->is_object())
        return false;
    const auto found = resource->find("type");
    // The integer test must come before get<int>(), which throws on a text or other non-number
    // value.
    return found != resource->end() && found->is_number_integer() && found->get<int>() == type;
}

} // namespace

// Walks every definition, not just the food list, and keeps those of the race and level that are
// under their limit and gather a wanted good.
std::vector<std::string> BuildingRegistry::findProducers(const std::string& race, int level,
                                                         const std::map<std::string, int>& counts,
                                                         const std::vector<std::string>& wanted) const
{
    std::vector<std::string> found;
    for (const auto& [id, definition] : definitions) {
        if (!fitsSettlement(definition, race, level) || !underLimit(definition, counts))
            continue;
        // There is no break after a match: a building with two matching entries is listed twice,
        // which counts if the caller draws from the list.
        for (const ProductionEntry& entry : definition.productions)
            if (gathersAny(entry, wanted))
                found.push_back(id);
    }
    return found;
}

// Unlike findProducers, this looks only at foodList and adds an id once per list entry, however
// many of its productions match.
std::vector<std::string> BuildingRegistry::findFoodProducers(const std::string& race, int level,
                                                             const std::map<std::string, int>& counts,
                                                             const std::vector<std::string>& wanted) const
{
    std::vector<std::string> found;
    for (const std::string& id : foodList) {
        const BuildingDefinition& definition = getBuildingDefinition(id);
        // The limit is tested only when max is above 0, so here a building with max -1 stays
        // available however many the owner has.
        if (!fitsSettlement(definition, race, level) || (definition.max > 0 && !underLimit(definition, counts)))
            continue;
        if (gathersAnyOf(definition, wanted))
            found.push_back(id);
    }
    return found;
}

// Works in two passes. The first walks foodList, tests each building's maps against the wanted
// goods and fills the set of taken goods. The second walks all definitions and adds buildings that
// gather one of those goods. The order matters, because the second pass reads the set the first
// one leaves.
std::vector<std::string> BuildingRegistry::findFoodChainBuildings(const std::string& race, int level,
                                                                  const std::map<std::string, int>& counts,
                                                                  const std::vector<std::string>& wanted) const
{
    // What the accepted maps take; it grows over the whole call.
    std::set<std::string> taken;
    std::vector<std::string> found;
    for (const std::string& id : foodList) {
        const BuildingDefinition& definition = getBuildingDefinition(id);
        if (!fitsSettlement(definition, race, level) || !underLimit(definition, counts))
            continue;
        for (const std::string& mapId : findBuildingMapsOfType(id)) {
            // The id was just read from buildingMaps itself, so at() finds it.
            const BuildingMap& map = buildingMaps.at(mapId);
            for (const auto& [type, amount] : map.costByResourceType)
                for (const std::string& entity : wanted)
                    if (hasResourceTypeOf(entity, type))
                        taken.insert(entity);
            if (taken.size() != map.costByResourceType.size())
                continue;
            bool payable = true;
            // Goods named outright must each be in the wanted list; their amounts are not
            // compared.
            for (const auto& [entity, amount] : map.costByEntity) {
                if (!isWanted(wanted, entity)) {
                    payable = false;
                    break;
                }
                taken.insert(entity);
            }
            if (!payable)
                continue;
            if (gathersAnyOf(definition, wanted))
                found.push_back(id);
            // The first map that gets this far ends the search, whether or not the building was
            // added, so its further maps cannot list it again.
            break;
        }
    }
    for (const auto& [id, definition] : definitions) {
        // isWanted serves here as a plain membership test, keeping out what the first pass already
        // found.
        if (isWanted(found, id) || !fitsSettlement(definition, race, level) || !underLimit(definition, counts))
            continue;
        bool gathersTaken = false;
        // A product must be both taken and still wanted, and its entry must need no inputs. One
        // such product in any entry settles it.
        for (const ProductionEntry& entry : definition.productions)
            if (entry.inputs.empty())
                for (const ProductOutput& product : entry.products)
                    gathersTaken = gathersTaken || (taken.count(product.id) && isWanted(wanted, product.id));
        if (gathersTaken)
            found.push_back(id);
    }
    return found;
}

// Collects ids in buckets by tier, then joins the buckets. Since std::map iterates its keys in
// ascending order, lower tiers come first, and within a tier the order of the definitions is kept.
std::vector<std::string> BuildingRegistry::playerBuildingsOfGroup(const std::string& group,
                                                                  const std::vector<std::string>& available) const
{
    std::map<int, std::vector<std::string>> byTier;
    for (const auto& [id, definition] : definitions) {
        // Tiers 4 and above are not offered, whatever else the definition says.
        if (!definition.allowPlayer || definition.group != group || definition.tier >= 4)
            continue;
        std::vector<std::string>& tier = byTier[definition.tier];
        // A building that enables something is offered without looking at its productions.
        if (!definition.enables.empty()) {
            tier.push_back(id);
            continue;
        }
        if (definition.kinds.count(static_cast<int>(BuildingKind::Military)))
            tier.push_back(id);
        // The "base" group also skips the production test, so its buildings appear even when their
        // products are not available.
        if (group == "base") {
            tier.push_back(id);
            continue;
        }
        for (const ProductionEntry& entry : definition.productions) {
            // An entry with inputs is usable without checking that those inputs can be had. An
            // entry without inputs needs all its products available, and one with no products at
            // all passes, as all_of is true for an empty range.
            const bool usable =
                !entry.inputs.empty() ||
                std::all_of(entry.products.begin(), entry.products.end(),
                            [&available](const ProductOutput& product) { return isWanted(available, product.id); });
            if (usable) {
                tier.push_back(id);
                break;
            }
        }
    }
    std::vector<std::string> offered;
    for (const auto& [tier, ids] : byTier)
        offered.insert(offered.end(), ids.begin(), ids.end());
    return offered;
}

// Each requirement group adds the smallest limit among its features, and the sum competes with the
// definition's own max. With groups allowing 2 and 4, the share is 6: max 10 gives 6, max 4 gives
// 4, and max -1 gives 6.
int BuildingRegistry::playerAreaLimit(const BuildingDefinition& definition, const NamedCountList& features)
{
    int landShare = 0;
    for (const BuildingRequirement& group : definition.requirements) {
        // Only groups with component 0 that name entities add to the share; the others are passed
        // over, not treated as failed.
        if (group.component != 0 || group.entities.empty())
            continue;
        int smallest = 0;
        for (const std::string& name : group.entities) {
            const auto held = std::find_if(features.entries.begin(), features.entries.end(),
                                           [&name](const NamedCount& entry) { return entry.name == name; });
            // One feature that is absent or has no positive limit voids its whole group, even if
            // smaller limits were already found. Other groups still count.
            if (held == features.entries.end() || held->limit <= 0) {
                smallest = 0;
                break;
            }
            // 0 means no limit has been taken yet, so the first is adopted as it is: limits 5 then
            // 3 give 5, then 3.
            smallest = smallest == 0 ? held->limit : std::min(smallest, held->limit);
        }
        landShare += smallest;
    }
    // A share of 0 leaves the definition's max in force, including a max below 1.
    if (landShare > 0 && (definition.max < 1 || definition.max >= landShare))
        return landShare;
    return definition.max;
}

// Scans all maps and matches on their third field, which holds the building type id.
std::vector<std::string> BuildingRegistry::findBuildingMapsOfType(const std::string& type) const
{
    std::vector<std::string> found;
    for (const auto& [id, map] : buildingMaps)
        if (map.third == type)
            found.push_back(id);
    return found;
}

// Checks only the costs by resource type; costByEntity is not looked at here. A map without such
// costs is always listed.
std::vector<std::string> BuildingRegistry::affordableBuildingMaps(const std::string& type,
                                                                  const std::map<std::string, double>& stock) const
{
    const EntityTemplates& templates = EntityTemplates::instance();
    std::vector<std::string> found;
    for (const auto& [id, map] : buildingMaps) {
        if (map.third != type)
            continue;
        const bool paid = std::all_of(
            map.costByResourceType.begin(), map.costByResourceType.end(), [&](const std::pair<const int, int>& cost) {
                // A single stock entry must cover the whole cost, as amounts are not added up: for
                // a cost of 10, two entries of 6 of the right type fail, while one of 10 passes.
                return std::any_of(stock.begin(), stock.end(), [&](const std::pair<const std::string, double>& held) {
                    return templates.getResource(held.first).type == cost.first && held.second >= cost.second;
                });
            });
        if (paid)
            found.push_back(id);
    }
    return found;
}

// The counterpart of affordableBuildingMaps without amounts: each resource type in the cost needs
// just one entity of that type in the list, however much the map asks for.
std::vector<std::string> BuildingRegistry::buildingMapsForResources(const std::string& type,
                                                                    const std::vector<std::string>& entities) const
{
    const EntityDatabase& database = EntityDatabase::instance();
    std::vector<std::string> found;
    for (const auto& [id, map] : buildingMaps) {
        if (map.third != type)
            continue;
        const bool paid = std::all_of(
            map.costByResourceType.begin(), map.costByResourceType.end(), [&](const std::pair<const int, int>& cost) {
                return std::any_of(entities.begin(), entities.end(), [&](const std::string& entity) {
                    return database.getResourceType(entity) == cost.first;
                });
            });
        if (paid)
            found.push_back(id);
    }
    return found;
}
