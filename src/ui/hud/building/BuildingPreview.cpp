/*
 * Decides whether a chosen building may stand on the tile pointed at, and gathers the facts about
 * the player's region that this depends on. playerRegionFacts copies those facts out under the
 * world locks, and the caller hands them to checkPlacement together with its request.
 * checkPlacement runs a chain of tests and returns at the first that fails, with a message for the
 * player or silently. The order of the tests therefore decides which reason is given when several
 * apply.
 */
#include "ui/hud/building/BuildingPreview.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/log/Logger.h"
#include "components/Equipment.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/FactionRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/RegionListLock.h"
#include "systems/crafting/Recipes.h"
#include "systems/crimes/Crimes.h"

namespace {

constexpr int kPreviewUnknownMessage = 100;
constexpr int kPreviewToolMessage = 293;
constexpr int kPreviewBiomeMessage = 593;
constexpr int kPreviewGroundMessage = 594;
constexpr int kPreviewNoRoomMessage = 756;
constexpr int kPreviewInsideMessage = 759;
constexpr int kPreviewOutOfSightMessage = 802;

// A missing list, or one that is no array, counts as not naming the component, and entries that
// aren't strings are skipped instead of throwing.
bool previewListsComponent(const nlohmann::json& definition, const char* name)
{
    const nlohmann::json* components = findMember(definition, "components");
    if (components == nullptr || !components->is_array())
        return false;
    return std::any_of(components->begin(), components->end(),
                       [&](const nlohmann::json& entry) { return entry.is_string() && entry.get<std::string>() == name; });
}

// "biomes" that is no array counts as none; an unknown biome is named by the unknown text, logged once.
std::string previewBiomeList(const nlohmann::json& definition)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    std::string text;
    const nlohmann::json* craftable = findMember(definition, "craftable");
    const nlohmann::json* biomes = craftable != nullptr && craftable->is_object() ? findMember(*craftable, "biomes")
                                                                                   : nullptr;
    if (biomes == nullptr || !biomes->is_array())
        return text;
    for (const nlohmann::json& biome : *biomes) {
        if (!biome.is_number_integer())
            continue;
        const int id = biome.get<int>();
        std::string name;
        if (auto found = messages.biomes.find(id); found != messages.biomes.end()) {
            name = found->second;
        } else {
            // Static, so the ids already reported are remembered from one call to the next.
            static std::set<int> told;
            if (told.insert(id).second)
                Kelvane::getLogger("errors.log")->error("A building names biome {}, which has no name", id);
            name = messages.getMessage(kPreviewUnknownMessage).text;
        }
        // The separator is added only once there is text before it, so two biomes read "A, B" and
        // one stands alone.
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Falls back to the unknown text, so a ground without a name still takes its place in the list
// shown to the player.
std::string previewDisplayName(const std::string& id)
{
    if (std::optional<std::string> name = EntityTemplates::instance().getNameText(id))
        return *name;
    return MessageDatabase::instance().getMessage(kPreviewUnknownMessage).text;
}

bool previewInsideBuilding(int region, const Kelvane::GridPosition& at)
{
    BuildingRegistry& buildings = BuildingRegistry::instance();
    // Held for the whole loop, because the buildings are shared world data that could change
    // during the walk.
    WorldReadLock guard(buildings.lock);
    for (const auto& [id, building] : buildings.getBuildingsAt(region)) {
        const int left = building.footprint.x();
        const int top = building.footprint.y();
        // The far edges are exclusive: a footprint from x 10 with width 4 covers 10 to 13, and 14
        // is outside. Only x and y are compared, so a building counts on every level.
        if (at.x >= left && at.x < left + building.footprint.width && at.y >= top &&
            at.y < top + building.footprint.height)
            return true;
    }
    return false;
}

} // namespace

PlayerRegionFacts playerRegionFacts(Manager& manager, int player)
{
    PlayerRegionFacts facts;
    // Without a position the facts keep their default values, the gold included.
    if (!manager.has<Position2D>(player))
        return facts;
    facts.region = manager.getComponent<Position2D>(player).region;
    if (manager.has<Equipment>(player))
        facts.gold = manager.getComponent<Equipment>(player).gold;
    FactionRegistry& factions = FactionRegistry::instance();
    // The faction lock comes first, then the region list. Code that takes both in the opposite
    // order could deadlock with this. What callers need is copied into the facts, so they hold
    // neither lock afterwards.
    WorldReadLock factionGuard(factions.lock);
    WorldReadLock regionGuard(regionListLock());
    const std::vector<WorldRegion>& regions = RegionMap::instance().worldRegions.regions;
    // A region outside the list still returns its number and the player's gold; only the biome and
    // settlement facts keep their defaults.
    if (facts.region < 0 || static_cast<std::size_t>(facts.region) >= regions.size())
        return facts;
    const WorldRegion& region = regions[static_cast<std::size_t>(facts.region)];
    facts.biome = region.biome;
    facts.settlementId = region.settlementId;
    if (facts.settlementId > 0) {
        const Faction& settlement = std::as_const(factions).getSettlement(facts.settlementId);
        // Ownership here means that the settlement's race is the player's faction, which is a
        // different test from the playerFounded flag that makes goods free.
        facts.ownSettlement = settlement.race == factions.playerFactionName;
        facts.settlementLevel = settlement.level;
        facts.settlementName = settlement.name;
    }
    return facts;
}

PlacementCheck checkPlacement(Manager& manager, const PlacementAsk& ask, const PlayerRegionFacts& facts)
{
    PlacementCheck check;
    EntityDatabase& database = EntityDatabase::instance();
    // These cases end silently, with neither a preview nor a message. Gold equal to the cost is
    // enough.
    if (ask.building.empty() || !database.definitions().contains(ask.building) || facts.gold < ask.goldCost ||
        !manager.has<Position2D>(ask.player))
        return check;
    const nlohmann::json& definition = database.getDefinitionJson(ask.building);
    const CraftingRecipe& recipe = EntityTemplates::instance().getCraftable(ask.building);
    // An empty biome list allows every biome. While the pointer is over the menu the test is
    // skipped, so no message appears there.
    if (!recipe.biomes.empty() && !ask.overMenu &&
        std::find(recipe.biomes.begin(), recipe.biomes.end(), facts.biome) == recipe.biomes.end()) {
        check.refusal = kPreviewBiomeMessage;
        check.refusalDetail = previewBiomeList(definition);
        return check;
    }
    if (!ask.slotsFilled || ask.pointed == Kelvane::noPosition)
        return check;
    const Position2D& where = manager.getComponent<Position2D>(ask.player);
    // The target is on the level being viewed, not always the one the player stands on: at z 0
    // with an offset of -1 it is z -1.
    const int viewed = manager.has<Player>(ask.player) ? manager.getComponent<Player>(ask.player).viewedLevelOffset : 0;
    const Kelvane::GridPosition at{ask.pointed.x, ask.pointed.y, where.z + viewed};
    RegionMap& map = RegionMap::instance();
    const LocalMap* level = map.levelAt(at.z);
    // Only a building that blocks movement needs a tile that can be entered. The level and the
    // bounds are tested before canEnter, which is called through the level pointer.
    if (previewListsComponent(definition, "collidable") &&
        (level == nullptr || !map.isInBounds(at) || !level->canEnter(manager, at, true, true))) {
        // A click on the map is told why nothing was placed; the pointer over the menu is no click there.
        if (level != nullptr && map.isInBounds(at) && !ask.overMenu)
            check.refusal = kPreviewNoRoomMessage;
        return check;
    }
    if (previewListsComponent(definition, "artificial_intelligence")) {
        const std::size_t members = manager.getStorage<Party>().size();
        // A building with a mind of its own takes a place in the party. With a limit of 2 and 2
        // members it is turned down, which is reported through partyFull and not as a message.
        if (members >= passiveCompanionBonus(manager, ask.player)) {
            check.partyFull = true;
            return check;
        }
    }
    // Guards every later read of the tile's layers, which needs a level, a position inside the map
    // and at least one layer.
    const bool hasLayers = level != nullptr && map.isInBounds(at) && map.layerCount(at) > 0;
    // Ground the player can't see is closed to building, except in their own settlement. The
    // message needs a tile with layers, so a missing level is refused silently.
    if ((level == nullptr || (hasLayers && !map.bottomLayerAt(at).visible)) && !facts.ownSettlement) {
        if (hasLayers && !ask.overMenu)
            check.refusal = kPreviewOutOfSightMessage;
        return check;
    }
    // Over the menu the check ends here: no preview, and none of the messages that follow.
    if (ask.overMenu)
        return check;
    if (hasLayers) {
        // One unfinished layer is enough to occupy the tile.
        for (const TileLayer& layer : map.tileAt(at))
            if (layer.inProgress) {
                check.refusal = kPreviewNoRoomMessage;
                return check;
            }
        // The recipe's grounds are compared with the name of the lowest layer; an empty list
        // accepts any ground.
        if (!recipe.backgrounds.empty() && std::find(recipe.backgrounds.begin(), recipe.backgrounds.end(),
                                                     map.bottomLayerAt(at).name) == recipe.backgrounds.end()) {
            check.refusal = kPreviewGroundMessage;
            for (const std::string& ground : recipe.backgrounds)
                check.refusalDetail += (check.refusalDetail.empty() ? "" : ", ") + previewDisplayName(ground);
            return check;
        }
        if (const std::vector<int> missing = findMissingToolsWithWorkplace(manager, ask.player, definition);
            !missing.empty()) {
            check.refusal = kPreviewToolMessage;
            // Only the first missing tool is named, so the player may learn of a second one after
            // getting the first.
            check.refusalDetail = MessageDatabase::instance().getToolType(missing.front());
            return check;
        }
    } else if (!recipe.backgrounds.empty()) {
        // Without layers there is no ground to compare, so a building that requires a certain one
        // is dropped silently.
        return check;
    }
    // From here on the preview is drawn even if placing is refused below, so shown and allowed are
    // separate answers.
    check.shown = true;
    check.at = at;
    check.terrain = database.isLayerDefinition(ask.building);
    if (previewListsComponent(definition, "height")) {
        const nlohmann::json* height = findMember(definition, "height");
        check.height = height != nullptr && height->is_number_integer() ? height->get<int>() : 0;
    }
    // Inside their own settlement players may build within existing footprints, and the building
    // lookup with its lock is skipped.
    const bool othersBuilding = !facts.ownSettlement && previewInsideBuilding(facts.region, at);
    // In the player's own settlement the chain can get this far without a level or outside the
    // map; the building is then shown but not allowed, and no message is set.
    check.allowed = !othersBuilding && level != nullptr && map.isInBounds(at);
    if (othersBuilding)
        check.refusal = kPreviewInsideMessage;
    return check;
}
