/*
 * Checks a building order, takes payment for it and puts the result on the map. placeBuilding runs
 * the steps in a fixed order: position and definition are checked first, then payForBuilding takes
 * the goods, and only then does the map change. From there the order splits: a layer definition
 * becomes ground at once through layTerrain, while any other definition goes through
 * createConstruction, which makes an unfinished entity carrying InProgress. Construction work
 * later raises that component's progress until it reaches the required amount.
 */
#include "systems/building/BuildingPlacement.h"

#include <algorithm>

#include "components/ArtificialIntelligence.h"
#include "components/Equipment.h"
#include "components/InProgress.h"
#include "components/Party.h"
#include "components/Position2D.h"
#include "components/Tags.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "systems/building/ConstructionWork.h"
#include "systems/crafting/Recipes.h"

namespace {

// Adds up the integer "amount" values of both lists under "craftable", as the measure for the
// experience award. Amounts of 4 and 2 in "resources" and 3 in "resource_types" give 9. A missing
// list, an entry that is no object or an amount that is no integer adds nothing.
int resourceAmountTotal(const nlohmann::json& definition)
{
    int total = 0;
    const nlohmann::json* craftable = findMember(definition, "craftable");
    if (craftable == nullptr || !craftable->is_object())
        return 0;
    for (const char* key : {"resources", "resource_types"}) {
        const nlohmann::json* entries = findMember(*craftable, key);
        if (entries == nullptr || !entries->is_array())
            continue;
        for (const nlohmann::json& entry : *entries) {
            const nlohmann::json* amount = entry.is_object() ? findMember(entry, "amount") : nullptr;
            if (amount != nullptr && amount->is_number_integer())
                total += amount->get<int>();
        }
    }
    return total;
}

// Rewrites the creature's mind so that it counts the player as a friend, and puts it into party 0.
// The creature must already have ArtificialIntelligence, which createConstruction checks before
// calling.
void joinPlayersSide(Manager& manager, int player, int creature)
{
    ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(creature);
    const std::vector<std::string> tags =
        manager.has<Tags>(player) ? manager.getComponent<Tags>(player).tags : std::vector<std::string>{};
    mind.allies = tags;
    // A tag the player carries may not stay among the enemies once it is among the allies. For a
    // player without tags the allies end up empty and the enemies stay as they were.
    std::erase_if(mind.enemies,
                  [&](const std::string& enemy) { return std::find(tags.begin(), tags.end(), enemy) != tags.end(); });
    const auto id = static_cast<std::uint32_t>(player);
    // These sets hold entity ids, not tags, so the player has to be taken out of them separately.
    mind.hostile.erase(id);
    mind.visibleEnemies.erase(id);
    mind.visible.insert(id);
    mind.visibleFriends = {id};
    if (!manager.has<Party>(creature))
        manager.addComponent(creature, Party());
    manager.getComponent<Party>(creature).partyId = 0;
    SkillDatabase::instance().applyPartyMilestones(manager);
}

// The level of the position must exist, since it is dereferenced without a test; placeBuilding
// refuses a missing level beforehand.
void layTerrain(Manager& manager, const std::string& definitionId, const Kelvane::GridPosition& position)
{
    RegionMap& map = RegionMap::instance();
    LocalMap& level = *map.levelAt(position.z);
    TileLayer entry = EntityDatabase::instance().makeTileEntry(definitionId);
    entry.visible = true;
    entry.remembered = true;
    // Only a bottom layer without an entity is ground that can be replaced. On an empty tile, or
    // one with an entity at the bottom, a ground layer is inserted instead.
    if (map.layerCount(position) > 0 && map.bottomLayerAt(position).entityId == 0)
        level.replaceGroundLayer(entry, position);
    else
        map.insertGroundLayer(entry, position);
    level.changed = true;
    level.computeAreas(manager);
}

} // namespace

int createConstruction(Manager& manager, int player, const std::string& definitionId,
                       const Kelvane::GridPosition& position)
{
    EntityDatabase& database = EntityDatabase::instance();
    const Position2D& where = manager.getComponent<Position2D>(player);
    const int entity = database.createEntity(definitionId, position, manager, 0, where.region);
    if (entity == 0)
        return 0;
    const nlohmann::json& definition = database.getDefinitionJson(definitionId);
    InProgress work;
    // The work needed is fixed here, from the player's equipment and position at the time of
    // ordering.
    work.required = craftingTime(manager, RegionMap::instance(), player, definition,
                                 manager.getComponent<Equipment>(player), manager.getComponent<Position2D>(player));
    work.orderedBy = static_cast<std::uint32_t>(player);
    manager.addComponent(entity, work);
    if (manager.has<ArtificialIntelligence>(entity))
        joinPlayersSide(manager, player, entity);

    SkillDatabase& skills = SkillDatabase::instance();
    // The experience is given when the site is set up, not when the building is finished.
    skills.awardExperience(manager, player, ExpSourceKind::Craft, 9, skills.findMilestoneSkill(definitionId), "",
                           resourceAmountTotal(definition));

    TileLayer layer = makeTileEntry(manager, entity);
    layer.visible = true;
    layer.remembered = true;
    RegionMap::instance().pushLayer(layer, position);
    return entity;
}

PlacementResult placeBuilding(Manager& manager, const PlacementOrder& order, BuildingChoices& choices,
                              FactionRegistry& factions, const std::map<std::string, int>& valueTable,
                              int& constructed)
{
    constructed = 0;
    RegionMap& map = RegionMap::instance();
    // A missing level is refused here, before paying: nothing could stand there.
    if (order.position == Kelvane::noPosition || map.levelAt(order.position.z) == nullptr ||
        !map.isInBounds(order.position) || !manager.has<Position2D>(order.player))
        return PlacementResult::NoLevel;
    const bool terrain = EntityDatabase::instance().isLayerDefinition(order.definitionId);
    if (!EntityDatabase::instance().definitions().contains(order.definitionId))
        return PlacementResult::UnknownBuilding;
    // Payment is the last step that can refuse: every return after it reports terrain laid or a
    // construction.
    if (payForBuilding(manager, order.player, choices, factions, order.settlementId, valueTable) !=
        PaymentRefusal::None)
        return PlacementResult::PaymentRefused;
    refreshPlayerSight(manager);
    if (terrain) {
        layTerrain(manager, order.definitionId, order.position);
        return PlacementResult::LaidTerrain;
    }
    constructed = createConstruction(manager, order.player, order.definitionId, order.position);
    // The result is not needed: a player standing more than one step away gets the site without
    // the work action.
    queueBuildingWork(manager, order.player, order.position);
    return PlacementResult::Constructed;
}
