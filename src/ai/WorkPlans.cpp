/*
 * Decides, for one entity at a time, whether it can work, craft, fish or build now, and what must
 * come true first. Each evaluate runs its checks in order and leaves with a plain makeAction() at
 * the first that fails; otherwise it returns an Action with a list of precondition goals, mostly
 * walks made by workPathGoal. Crafting and building both turn missing tools into a walk through
 * toolPathPrecondition, while workplace work and fishing draw their shuffles from one engine.
 * Crafting also keeps state between calls: the order it took stays in the Crafter component until
 * a check drops it.
 */
#include "ai/WorkPlans.h"

#include <mutex>
#include <shared_mutex>

#include "Kelvane/map/GridShapes.h"
#include "Kelvane/util/Random.h"
#include "ai/AILog.h"
#include "ai/GoalPriorities.h"
#include "ai/PursuitPlans.h"
#include "ai/WorkBuildings.h"
#include "components/ActionNames.h"
#include "components/ArtificialIntelligence.h"
#include "components/Crafter.h"
#include "components/Equipment.h"
#include "components/InProgress.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Tool.h"
#include "components/Water.h"
#include "core/DayNight.h"
#include "core/WorldClock.h"
#include "core/maps/LocalMap.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crafting/Producing.h"
#include "systems/crafting/Recipes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {

// AFishing turns away an entity whose behaviors do not contain this number.
constexpr int kWorkFishingBehaviour = 13;
// A string, as every use takes one: assigned from a pointer, GCC 12 at -O2 saw an overlapping copy of
// an unbounded size in the string's replace and warned (-Wstringop-overflow).
const std::string kWorkFishingAction = "4";
// Equal in text to the action id above but used for another lookup: this one is matched against
// the products of a spot's template, the other against production actions and their delays.
const std::string kWorkFishProduct = "4";
// A catch weighs about this much: no fishing without room for it.
constexpr float kWorkCatchWeight = 4.0f;
constexpr int kWorkStandingRadius = 5;
// Start value of the nearest-site search in ABuilding. Only a smaller distance replaces it, so a
// site 1000 or more away is not picked.
constexpr int kWorkFarAway = 1000;

// A goal can name an entity, a tile or both. Walks to a free tile pass target 0 and the tile, the
// walk to a construction passes the entity and noPosition, and the walk to a tool passes both.
PlanGoal workPathGoal(int goal, int target, const Kelvane::GridPosition& at)
{
    PlanGoal made(goal);
    made.target = target;
    made.position = at;
    return made;
}

} // namespace

std::vector<PlanGoal> toolPathPrecondition(Manager& manager, int entity,
                                           const std::vector<int>& missingToolTypes, std::string_view prefix)
{
    if (missingToolTypes.empty())
        return {};
    // One walk at a time: the next evaluation finds what is still missing.
    const int type = missingToolTypes.back();
    if (!prefix.empty())
        aiInfo("{}: Missing tool {}.", prefix, type);
    // Only this one type is looked up: with {3, 7} missing, the walk is for 7, and without a 7 in
    // the workplace the result is empty. An empty result can thus mean "nothing missing" or
    // "nothing found", and a caller that cares must check its own list as well.
    const WorkplaceTool tool = findToolInWorkplace(manager, entity, type);
    if (tool.position == Kelvane::noPosition)
        return {};
    return {workPathGoal(AIGoal::PathAvailable, tool.entity, tool.position)};
}

std::mt19937_64& AWorkingAtBuilding::random()
{
    // AFishing shuffles with this engine too, so a draw in one plan shifts the sequence the other
    // sees next.
    static std::mt19937_64 engine(1);
    return engine;
}

// Looks for something to work at inside the workplace's footprint, in order of preference: a tool,
// then a producer, then a plain passable tile of the building. The entity must already be in the
// building's region; from there the action carries a walk as precondition, unless the entity is
// beside the chosen tile.
Action AWorkingAtBuilding::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Member>(entity)) {
        aiInfo("AWorkingAtBuilding: Not a Member.");
        return makeAction();
    }
    const std::uint32_t workplace = workplaceOf(*manager, entity);
    if (workplace == 0) {
        aiInfo("AWorkingAtBuilding: Not working at any buildings.");
        return makeAction();
    }
    std::vector<PlanGoal> preconditions;
    if (!isWorkingHours(WorldClock::instance())) {
        aiInfo("AWorkingAtBuilding: It's night / evening.");
        // Night does not refuse the plan. It adds a goal to be met first, which is dropped again
        // below when the worker is already at its place.
        preconditions.push_back(workPathGoal(AIGoal::WorkingAtNight, 0, Kelvane::noPosition));
    }
    const std::optional<BuildingPlace> placed = placeOfBuilding(workplace);
    if (!placed || !manager->has<Position2D>(entity) ||
        manager->getComponent<Position2D>(entity).region != placed->region) {
        aiInfo("AWorkingAtBuilding: Not in same world position as work building.");
        return makeAction();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    RegionMap& region = RegionMap::instance();
    std::vector<std::pair<int, Kelvane::GridPosition>> tools;
    std::vector<Kelvane::GridPosition> producers;
    // The whole rectangle lies on one level: it is found once, not for every tile. Its tiles are walked
    // row by row in place; a list of them is made only when neither tools nor producers stand there.
    const LocalMap* level = region.levelAt(placed->position.z);
    const TileBounds bounds = tileBounds(placed->footprint);
    // Both bounds are inclusive: left 4, right 6, bottom 2, top 3 visits six tiles. Without a
    // level no tile is visited, and both lists stay empty.
    for (int y = bounds.bottom; level != nullptr && y <= bounds.top; ++y)
        for (int x = bounds.left; x <= bounds.right; ++x) {
            const Kelvane::GridPosition tile{x, y, placed->position.z};
            if (!level->isInside(tile))
                continue;
            const LayerStack& stack = level->stackAt(tile);
            if (stack.empty())
                continue;
            const TileLayer& top = stack.back();
            const int onTop = top.entityId;
            if (onTop == 0)
                continue;
            // Beds and the like are most of what stands here: the surround test, eight tile reads, is
            // left for tools and producers.
            const auto usable = [&] {
                // A tile at most one step away counts even if surrounded, since no walk is needed
                // to get beside it. The cheap distance test comes first and spares the tile reads.
                return MovementRules::reach(own, tile) <= 1 || !region.isSurrounded(*manager, tile);
            };
            if (manager->has<Tool>(onTop)) {
                if (usable())
                    tools.emplace_back(onTop, tile);
            } else if (!top.blocksMovement && manager->has<Producer>(onTop) && usable()) {
                // Producers must not block movement because the worker is sent onto their tile; a
                // tool may block, as the worker is sent to a tile next to it.
                producers.push_back(tile);
            }
        }

    int target = 0;
    Kelvane::GridPosition targetTile = Kelvane::noPosition;
    if (!tools.empty()) {
        // Shuffled so that workers of one building do not all head for the first tool of the
        // row-by-row walk. The first tool in the new order that is not surrounded is taken.
        Kelvane::shuffleList(random(), tools);
        for (const auto& [tool, tile] : tools) {
            if (region.isSurrounded(*manager, tile))
                continue;
            target = tool;
            targetTile = tile;
            // The walk ends on a free tile beside the tool, while the action itself keeps the tool
            // as its target.
            preconditions.push_back(
                workPathGoal(AIGoal::PathAvailable, 0, region.findFreeNeighbour(*manager, tile)));
            aiInfo("AWorkingAtBuilding: Needs to go to the building near tool.");
            break;
        }
    } else {
        // Moving the producers out is fine because the list is not read again. The building's
        // whole tile list is the fallback when it is empty.
        std::vector<Kelvane::GridPosition> tiles =
            producers.empty() ? buildingTiles(placed->footprint, placed->position.z) : std::move(producers);
        Kelvane::shuffleList(random(), tiles);
        const bool doorsOpen = !hasTagTwo(*manager, entity);
        for (const Kelvane::GridPosition& tile : tiles) {
            if (region.isSurrounded(*manager, tile) || !region.isPassable(*manager, tile, true, doorsOpen))
                continue;
            targetTile = tile;
            preconditions.push_back(workPathGoal(AIGoal::PathAvailable, 0, tile));
            aiInfo("AWorkingAtBuilding: Needs to go to the building near producer.");
            break;
        }
    }
    // Already at the work: it goes on where it stands, evening or not.
    if (targetTile != Kelvane::noPosition && MovementRules::reach(own, targetTile) < 2) {
        // Clearing drops the walk and the night goal together, and the action goes out without a
        // target. For example, a tool at reach 1 in the evening leaves an action with no
        // preconditions, which can start at once.
        preconditions.clear();
        target = 0;
        targetTile = Kelvane::noPosition;
    }
    aiInfo("AWorkingAtBuilding: Available.");
    Action action(actionType, name, target, targetTile, cost);
    action.preconditions = std::move(preconditions);
    return action;
}

// Runs over at least two evaluations: the first takes an order from the registry into the Crafter
// component and returns no work, a later one finds orderId set and plans the crafting. Setting
// orderId back to 0 makes the next evaluation ask the registry again.
Action ACrafting::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Member>(entity)) {
        aiInfo("ACrafting: Not a member of organization");
        return makeAction();
    }
    if (!manager->has<Equipment>(entity)) {
        aiInfo("ACrafting: No equipment component.");
        return makeAction();
    }
    if (!manager->has<Crafter>(entity)) {
        aiInfo("ACrafting: No crafter component.");
        return makeAction();
    }
    const std::uint32_t workplace = workplaceOf(*manager, entity);
    Crafter& crafter = manager->getComponent<Crafter>(entity);
    if (crafter.orderId == 0) {
        BuildingRegistry& registry = BuildingRegistry::instance();
        {
            // This block ends the shared lock before the write lock below is requested. Asking for
            // the exclusive lock while still holding the shared one would leave the thread waiting
            // for itself.
            std::shared_lock guard(registry.lock);
            crafter.orderId = registry.findOrderId(workplace, static_cast<unsigned>(entity));
        }
        if (crafter.orderId != 0) {
            // The history tasks read the orders too: the taken flag is written under the lock.
            WorldWriteLock guard(registry.lock);
            // Looked up again by id because the lock was released in between, so the order may no
            // longer be there.
            if (CraftingOrder* order = registry.findOrder(workplace, crafter.orderId)) {
                // Kind 1 makes new items and fills the item and its quantity; another kind works
                // on an existing entity, kept in plannedUpgrade.
                if (order->kind == 1) {
                    crafter.plannedItem = order->item;
                    crafter.batchCount = order->quantity;
                } else {
                    crafter.plannedUpgrade = order->result;
                }
                crafter.ingredients = order->ingredients;
                order->started = true;
            }
        }
        // The work starts on the next evaluation, with the order in place.
        aiInfo("ACrafting: No order placed, current order {}", crafter.orderId);
        return makeAction();
    }
    std::string item = crafter.plannedItem;
    const int upgraded = static_cast<int>(crafter.plannedUpgrade);
    // An upgrade order names an entity, not a definition, so the definition id needed for the tool
    // check comes from that entity's Name.
    if (item.empty() && upgraded != 0 && manager->has<Name>(upgraded))
        item = manager->getComponent<Name>(upgraded).definitionId;
    if (item.empty() || !manager->has<Position2D>(entity)) {
        crafter.orderId = 0;
        aiInfo("ACrafting: Can't determine item being ordered.");
        return makeAction();
    }
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(item);
    const std::vector<int> missing =
        findMissingTools(*manager, entity, RegionMap::instance(), definition,
                         manager->getComponent<Equipment>(entity), manager->getComponent<Position2D>(entity));
    std::vector<PlanGoal> preconditions = toolPathPrecondition(*manager, entity, missing, "ACrafting");
    // Tools are missing and no walk leads to one, so the order is let go. With a walk found, the
    // order stays and the walk becomes the precondition.
    if (!missing.empty() && preconditions.empty()) {
        manager->getComponent<Crafter>(entity).orderId = 0;
        aiInfo("ACrafting: No tool in building, can't craft.");
        return makeAction();
    }
    aiInfo("ACrafting: Available.");
    const Crafter& current = manager->getComponent<Crafter>(entity);
    // One plan serves both kinds of order; a planned upgrade only switches the action type.
    Action action(current.plannedUpgrade != 0 ? ActionType::Upgrading : actionType, name, 0,
                  Kelvane::noPosition, cost);
    action.preconditions = std::move(preconditions);
    return action;
}

// Needs a Position2D on the entity, which evaluate checks beforehand. The first usable spot beside
// the fisher ends the search; otherwise one of the usable spots is drawn at random, not the
// nearest. Entity 0 in the result means there is none.
AFishing::Spot AFishing::findFishingSpot(int entity)
{
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    const EntityTemplates& templates = EntityTemplates::instance();
    ++planStorageScans().fishing;
    std::vector<int> candidates;
    // The spots of a level are mostly of one kind: whether a kind gives fish is asked again only
    // where the kind changes.
    const std::string* kind = nullptr;
    bool givesFish = false;
    for (int spot : manager->view<Name, Position2D, Producer, Water>()) {
        const std::string& spotKind = manager->getComponent<Name>(spot).definitionId;
        // Spots of kinds A, A, B in this order ask the templates twice, not three times. The
        // pointer refers to the text inside the Name component, so names must not be added or
        // removed during the loop.
        if (kind == nullptr || spotKind != *kind) {
            givesFish = templates.hasProduct(spotKind, kWorkFishProduct);
            kind = &spotKind;
        }
        if (!givesFish || isProductionDelayed(manager->getComponent<Producer>(spot), kWorkFishingAction))
            continue;
        const Kelvane::GridPosition tile = manager->getComponent<Position2D>(spot).grid();
        // A neighbouring spot is returned even when the line to it is blocked; withinReach is then
        // false and evaluate looks for another place to stand.
        if (MovementRules::reach(own, tile) < 2)
            return {spot, hasClearPath(*manager, own, tile)};
        candidates.push_back(spot);
    }
    if (candidates.empty())
        return {};
    // The early return above matters here: size() - 1 on an empty list would wrap around to a huge
    // index.
    return {candidates[static_cast<std::size_t>(Kelvane::randomUpTo(candidates.size() - 1))], false};
}

Action AFishing::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<ArtificialIntelligence>(entity) ||
        manager->getComponent<ArtificialIntelligence>(entity).behaviors.count(kWorkFishingBehaviour) == 0) {
        aiInfo("AFishing: Missing fishing behavior.");
        return makeAction();
    }
    if (!manager->has<Equipment>(entity) || !manager->has<Position2D>(entity)) {
        aiInfo("AFishing: No equipment.");
        return makeAction();
    }
    const float capacity = ItemHelper::carryCapacity(*manager, entity, getStrength(*manager, entity));
    // Landing exactly on the limit is allowed: with a capacity of 50, a carried weight of 46
    // passes and 47 does not.
    if (manager->getComponent<Equipment>(entity).carriedWeight + kWorkCatchWeight > capacity) {
        aiInfo("AFishing: Can't fish, too little carry weight.");
        return makeAction();
    }
    const int rodType = CharacterDatabase::instance().getProductionAction(kWorkFishingAction).requiredTool;
    // A required tool of -1 means none is needed. Unlike crafting, a missing tool adds no walk to
    // fetch one but ends the plan.
    if (rodType != -1 && !hasToolAvailable(*manager, RegionMap::instance(), entity,
                                           manager->getComponent<Equipment>(entity), rodType))
        return makeAction();
    const Spot spot = findFishingSpot(entity);
    if (spot.entity == 0) {
        aiInfo("AFishing: Missing fishing spots.");
        return makeAction();
    }
    const Kelvane::GridPosition water = manager->getComponent<Position2D>(spot.entity).grid();
    std::vector<PlanGoal> preconditions;
    if (!spot.withinReach) {
        const RegionMap& region = RegionMap::instance();
        std::vector<Kelvane::GridPosition> around = Kelvane::discPositions(water, kWorkStandingRadius);
        // The first suitable tile of the shuffled disc is taken, which spreads fishers around the
        // water instead of lining them up on one tile.
        Kelvane::shuffleList(AWorkingAtBuilding::random(), around);
        Kelvane::GridPosition standing = Kelvane::noPosition;
        for (const Kelvane::GridPosition& tile : around) {
            // Tiles without layers are passed over before the top layer is read.
            if (region.layerCount(tile) == 0)
                continue;
            const TileLayer& top = region.topLayerAt(tile);
            if (top.name.empty() || top.blocksMovement)
                continue;
            if (top.entityId != 0 && manager->has<Water>(top.entityId))
                continue;
            // Tested from the candidate tile, not from where the fisher is now, because the line
            // must be free once the walk is done.
            if (hasClearPath(*manager, tile, water)) {
                standing = tile;
                break;
            }
        }
        if (standing == Kelvane::noPosition) {
            aiInfo("AFishing: Can't find standing spot nearby.");
            return makeAction();
        }
        aiInfo("AFishing: Fishing spot in the distance, adding move precondition.");
        preconditions.push_back(workPathGoal(AIGoal::PathAvailable, 0, standing));
    }
    aiInfo("AFishing: Available action with {} preconditions, target {} at {},{},{}", preconditions.size(),
           spot.entity, water.x, water.y, water.z);
    Action action(actionType, name, spot.entity, water, cost);
    action.productionAction = kWorkFishingAction;
    action.preconditions = std::move(preconditions);
    return action;
}

Action ABuilding::evaluate(int entity, const PlanGoal&)
{
    if (!manager->has<Party>(entity) || !manager->has<Equipment>(entity)) {
        aiInfo("ABuilding: Not a member of party.");
        return makeAction();
    }
    // Leaves before the scan below is counted and run when nothing is under construction.
    if (manager->getStorage<InProgress>().size() == 0) {
        aiInfo("ABuilding: Nothing to build.");
        return makeAction();
    }
    if (!manager->has<Position2D>(entity)) {
        aiInfo("ABuilding: No viable in progress target.");
        return makeAction();
    }
    const Kelvane::GridPosition own = manager->getComponent<Position2D>(entity).grid();
    ++planStorageScans().building;
    int best = kWorkFarAway;
    int site = 0;
    for (int candidate : manager->view<InProgress, Position2D>()) {
        if (static_cast<int>(manager->getComponent<InProgress>(candidate).orderedBy) != playerEntityId)
            continue;
        const int distance = MovementRules::reach(own, manager->getComponent<Position2D>(candidate).grid());
        // Strictly smaller, so the first of equally near sites wins: distances 7, 3, 3 pick the
        // second.
        if (distance < best) {
            best = distance;
            site = candidate;
        }
    }
    if (site == 0) {
        aiInfo("ABuilding: No viable in progress target.");
        return makeAction();
    }
    const std::string siteId =
        manager->has<Name>(site) ? manager->getComponent<Name>(site).definitionId : std::string();
    const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(siteId);
    const std::vector<int> missing =
        findMissingTools(*manager, entity, RegionMap::instance(), definition,
                         manager->getComponent<Equipment>(entity), manager->getComponent<Position2D>(entity));
    // Helpers work on without a tool the workplace cannot lend.
    std::vector<PlanGoal> preconditions = toolPathPrecondition(*manager, entity, missing, "");
    if (best > 1) {
        aiInfo("ABuilding: Adding move precondition.");
        // Added after the tool walk, if there is one. The goal names the site and no tile, and a
        // helper at distance 0 or 1 gets none.
        preconditions.push_back(workPathGoal(AIGoal::PathAvailable, site, Kelvane::noPosition));
    }
    aiInfo("ABuilding: Available.");
    Action action(actionType, name, site, Kelvane::noPosition, cost);
    action.preconditions = std::move(preconditions);
    return action;
}
