/*
 * Turns a map tile into what an actor may do there: one default action for a click, or the full
 * list of choices. Both paths first take a snapshot of the tile and its layers, then test the
 * entity on top, and sometimes those beneath it, against ordered rules built on its components.
 * For the default the first matching rule wins, while the list collects matches from independent
 * helpers. Acting on an actor by default takes two steps, because the player's aimEntity must
 * already hold that actor; this selection is the state kept between calls. Actions are only built
 * here, and nothing is queued.
 */
#include "systems/actions/ActionSelector.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "Kelvane/log/Logger.h"
#include "components/ActionNames.h"
#include "components/Actor.h"
#include "components/ArtificialIntelligence.h"
#include "components/Consumer.h"
#include "components/Container.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/InProgress.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/MapConnector.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Openable.h"
#include "components/Ownership.h"
#include "components/Party.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/RestingPlace.h"
#include "components/Tags.h"
#include "components/Water.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/history/FactionRegistry.h"
#include "data/manager/EntityLog.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/social/ConversationDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "systems/crafting/Producing.h"
#include "systems/crafting/Recipes.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"

namespace {
// Compared with Container::kind. kTradeOption has the same value but is compared with a
// conversation's type, so the two must not be merged.
constexpr int kStashKind = 3;
// Also a Container::kind, whereas kWaterLiquid below is a LiquidSource::liquidType; the equal
// values are unrelated.
constexpr int kLiquidKind = 1;
constexpr int kWaterLiquid = 1;
// The result of rangedWeaponType that means the actor cannot shoot; any other value selects the
// Shooting action.
constexpr int kNoRangedWeapon = 9;
constexpr int kTradeOption = 3;
constexpr int kBeginConversation = 1;
// Tags are stored as strings, so this is compared as text and not as a number.
constexpr const char* kAnimalTag = "2";

// Snapshot of one query, filled by sceneFor and passed by const reference to the rules. The
// reference member lets it be copied but not reassigned, so a variation is made by copying and
// then changing a field.
struct SelectorScene
{
    Manager& manager;
    int entity;
    // The acting entity's own tile, or noPosition when it has no Position2D.
    Kelvane::GridPosition at;
    Kelvane::GridPosition tile;
    // Entity id of the uppermost layer. It is 0 when the tile is empty or when that layer carries
    // no entity, so rules must test for 0 before using it.
    int top = 0;
    // Every non-zero layer entity from bottom to top. Layers with ids 0, 14, 20 give {14, 20}; if
    // the uppermost layer had id 0, top would be 0 although this list is not empty.
    std::vector<int> entities;
};

// True only for a finished thing: anything still carrying InProgress is refused, so it falls past
// the rules for its kind and reaches the Building rule instead.
template <class C> bool usable(Manager& manager, int entity)
{
    return entity != 0 && manager.has<C>(entity) && !manager.has<InProgress>(entity);
}

bool hasTag(Manager& manager, int entity, const std::string& tag)
{
    if (!manager.has<Tags>(entity))
        return false;
    const std::vector<std::string>& tags = manager.getComponent<Tags>(entity).tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The ActionType value doubles as the milestone kind, so an ability is looked up under the same
// number as the action it unlocks.
bool unlocked(Manager& manager, int entity, int kind)
{
    return SkillDatabase::instance().hasMilestoneEntryOfKind(manager, entity, kind);
}

// Reduces a difference to -1, 0 or 1: for -4 the comparisons give 0 - 1 = -1.
int selectorSign(int value)
{
    return (value > 0) - (value < 0);
}

// The crime flag is decided by the caller and only stored here, so a new call site that omits it
// creates an action marked as lawful.
Action selectorAction(int type, const char* name, int target = 0, bool crime = false)
{
    Action action(type, name, target);
    action.crime = crime;
    return action;
}

// Steps one tile from the actor toward the tile under the mouse, not toward the tile being
// queried. From (5,5,0) with the mouse at (9,2,0) the target is (6,4,0); a mouse on the actor's
// own tile gives that same tile back.
Action rotateTowardPointer(const Kelvane::GridPosition& from)
{
    const Kelvane::GridPosition q = RegionMap::instance().mouseTile;
    Action rotate(ActionType::Rotating, "Rotate");
    rotate.position = {from.x + selectorSign(q.x - from.x), from.y + selectorSign(q.y - from.y), from.z + selectorSign(q.z - from.z)};
    return rotate;
}

// Takes x and y from the queried tile but z from the actor, so the action names the cell beside
// the actor on its own level and not the lower one.
Action jumpDown(const SelectorScene& scene)
{
    Action jump(ActionType::JumpingDown, "JumpDown");
    jump.position = {scene.tile.x, scene.tile.y, scene.at.z};
    return jump;
}

// Exactly one step in x or y, diagonals included. The actor's own tile is at distance 0 and does
// not count, and a difference in z is ignored.
bool adjacent(const SelectorScene& scene)
{
    return std::max(std::abs(scene.at.x - scene.tile.x), std::abs(scene.at.y - scene.tile.y)) == 1;
}

bool canEnterTile(const SelectorScene& scene)
{
    // Creatures and doors do not count as blocking here.
    return !RegionMap::instance().isBlocked(scene.manager, scene.tile, false, true);
}

// Needs the climbing milestone, no actor on top of the tile, and a cell one level up that exists,
// has a layer and is not blocked by its top layer. The level and layer tests come first so that
// topLayerAt is asked only about a filled cell.
bool canClimb(const SelectorScene& scene)
{
    RegionMap& map = RegionMap::instance();
    const Kelvane::GridPosition above{scene.tile.x, scene.tile.y, scene.tile.z + 1};
    return unlocked(scene.manager, scene.entity, ActionType::Climbing) && !scene.manager.has<Actor>(scene.top) &&
           map.levelAt(above.z) != nullptr && map.layerCount(above) > 0 && !map.topLayerAt(above).blocksMovement;
}

bool canPassWall(const SelectorScene& scene)
{
    const Kelvane::GridPosition& p = scene.tile;
    const Kelvane::GridPosition& e = scene.at;
    // Extends the line from the actor through the wall by twice their offset. With the actor at x
    // 5 and the wall at x 6 this tests 3*6 - 2*5 = 8. The level is checked for null because z is
    // extended in the same way.
    const Kelvane::GridPosition beyond{3 * p.x - 2 * e.x, 3 * p.y - 2 * e.y, 3 * p.z - 2 * e.z};
    const LocalMap* level = RegionMap::instance().levelAt(beyond.z);
    return unlocked(scene.manager, scene.entity, ActionType::PassWall) && !scene.manager.has<Actor>(scene.top) &&
           level != nullptr && level->canEnter(scene.manager, beyond, false, true);
}

// Shoots when the actor's equipment yields a ranged weapon, otherwise strikes in melee, which also
// covers actors without Equipment. Either way the crime flag comes from the target.
Action attackAction(Manager& manager, int entity, int target)
{
    const bool ranged = manager.has<Equipment>(entity) &&
                        rangedWeaponType(manager, manager.getComponent<Equipment>(entity)) != kNoRangedWeapon;
    return ranged ? selectorAction(ActionType::Shooting, "Ranged", target, isAttackCrime(manager, target))
                  : selectorAction(ActionType::MeleeAttacking, "Melee", target, isAttackCrime(manager, target));
}

// The player carries one of the tags the actor counts as enemies.
bool playerTaggedAsEnemy(Manager& manager, int player, int actor)
{
    // Reads ArtificialIntelligence unconditionally; both callers return earlier for an actor that
    // lacks it.
    for (const std::string& tag : manager.getComponent<ArtificialIntelligence>(actor).enemies) {
        if (hasTag(manager, player, tag))
            return true;
    }
    return false;
}

// Looks for the player's id among the actor's individual enemies, unlike playerTaggedAsEnemy,
// which compares tags. The two can disagree, and actorDefault gives them different priority. The
// actor must have ArtificialIntelligence.
bool hatesPlayer(Manager& manager, int player, int actor)
{
    const std::set<std::uint32_t> enemies = manager.getComponent<ArtificialIntelligence>(actor).getEnemies();
    return enemies.count(static_cast<std::uint32_t>(player)) > 0;
}

std::string selectorDefinition(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? manager.getComponent<Name>(entity).definitionId : std::string();
}

// Decides whether a region-bound production must be withheld. Unrestricted actions pass at once;
// for the others a missing position, an invalid region or a region without a settlement all count
// as outside. It is the player's region that matters, not the producer's or the acting entity's.
bool isOutsideOwnRegion(Manager& manager, const ProductionAction& action)
{
    if (!action.restrictToOwnRegion)
        return false;
    const int player = MovementRules::player();
    RegionMap& map = RegionMap::instance();
    if (!manager.has<Position2D>(player))
        return true;
    const int region = manager.getComponent<Position2D>(player).region;
    if (region < 0 || static_cast<std::size_t>(region) >= map.worldRegions.regions.size())
        return true;
    const int settlementId = map.worldRegions.getRegion(region).settlementId;
    if (settlementId < 1)
        return true;
    FactionRegistry& factions = FactionRegistry::instance();
    // Must stay held until the return, because settlement is a reference into the registry and its
    // fields are read in the last line.
    WorldReadLock lock(factions.lock);
    const Faction& settlement = std::as_const(factions).getSettlement(settlementId);
    // Either condition is enough to be at home: the player leads the settlement, or its race
    // equals the player faction's name.
    return settlement.leader != static_cast<unsigned>(player) && settlement.race != factions.playerFactionName;
}

// Same lookup as isOutsideOwnRegion, but for the given entity and with the opposite fallback: a
// missing position, region or settlement answers false, so no stash is offered by default.
bool inPlayerSettlement(Manager& manager, int entity)
{
    RegionMap& map = RegionMap::instance();
    if (!manager.has<Position2D>(entity))
        return false;
    const int region = manager.getComponent<Position2D>(entity).region;
    if (region < 0 || static_cast<std::size_t>(region) >= map.worldRegions.regions.size())
        return false;
    const int settlementId = map.worldRegions.getRegion(region).settlementId;
    if (settlementId < 1)
        return false;
    FactionRegistry& factions = FactionRegistry::instance();
    WorldReadLock lock(factions.lock);
    return std::as_const(factions).getSettlement(settlementId).playerFounded;
}

bool productionReady(Manager& manager, int producer, const std::string& name)
{
    return !isProductionDelayed(manager.getComponent<Producer>(producer), name);
}

// Picks a single production for a click. One already begun is resumed first; otherwise the first
// product that passes every filter is taken. A None result means nothing suited, and thingDefault
// then goes on to its later rules.
Action productionDefault(const SelectorScene& scene)
{
    Manager& manager = scene.manager;
    const Producer& producer = manager.getComponent<Producer>(scene.top);
    std::string chosen;
    for (const auto& [name, progress] : producer.progress) {
        // Strictly between 0 and 1 means started but unfinished: 0.4 is resumed, while 0 and 1 are
        // not. A resumed production skips the tool, crime, region and delay tests below.
        if (progress > 0.0f && progress < 1.0f) {
            chosen = name;
            break;
        }
    }
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const int player = MovementRules::player();
    if (chosen.empty()) {
        for (const auto& [name, entries] : EntityTemplates::instance().getProducts(selectorDefinition(manager, scene.top))) {
            const ProductionAction& action = characters.getProductionAction(name);
            // A requiredTool of 0 or less means none is needed. Otherwise the acting entity must
            // have Equipment, which is tested before getComponent reads it.
            const bool toolAtHand =
                action.requiredTool <= 0 ||
                (manager.has<Equipment>(scene.entity) &&
                 hasToolAvailable(manager, RegionMap::instance(), scene.entity,
                                  manager.getComponent<Equipment>(scene.entity), action.requiredTool));
            // Stricter than productionActions: anything criminal, needing an unlock or marked
            // restrictDefault is left out here, though the full list may still offer it. The crime
            // is judged for the player, the tool for the acting entity.
            if (productionReady(manager, scene.top, name) && !action.restrictDefault && !action.requireUnlock &&
                !isOutsideOwnRegion(manager, action) && !isCrimeAt(manager, name, player, scene.tile) && toolAtHand) {
                chosen = name;
                break;
            }
        }
    }
    if (chosen.empty())
        return Action(ActionType::None, "");
    Action produce = selectorAction(ActionType::Production, "Producing", scene.top);
    produce.productionAction = chosen;
    produce.position = scene.tile;
    return produce;
}

// A consumer drinks water only when it is of use, that is below maxWater or with a thirst stage
// still set. Water on a tile that cannot be entered is cleaned instead. Everything else becomes a
// move, and a consumer facing another liquid gets that move without any test of whether the tile
// is blocked.
Action liquidDefault(const SelectorScene& scene)
{
    Manager& manager = scene.manager;
    const LiquidSource& liquid = manager.getComponent<LiquidSource>(scene.top);
    const bool consumer = manager.has<Consumer>(scene.entity);
    if (consumer && liquid.liquidType != kWaterLiquid)
        return ActionSelector::moveAction(scene.tile);
    if (consumer) {
        const Consumer& needs = manager.getComponent<Consumer>(scene.entity);
        if (needs.water < needs.maxWater || needs.thirstStage != 0)
            return selectorAction(ActionType::DrinkingFromMap, "DrinkFromMap", scene.top);
    }
    if (liquid.liquidType == kWaterLiquid && !canEnterTile(scene))
        return selectorAction(ActionType::Cleaning, "Clean", scene.top);
    return ActionSelector::moveAction(scene.tile);
}

// Counts the tile's items up to two; an item someone else owns counts twice. Empty when the last item
// counted belongs to another, so that the later rules decide.
std::optional<Action> pickUpDefault(const SelectorScene& scene)
{
    Manager& manager = scene.manager;
    const int player = MovementRules::player();
    // One free item gives 1, two free items give 2, and a single foreign item gives 2 with
    // lastOwned set. The loop stops above 1, so items higher up the stack are not examined.
    int count = 0;
    bool lastOwned = false;
    for (int entity : scene.entities) {
        if (!manager.has<Item>(entity))
            continue;
        lastOwned = ItemHelper::isOwnedByOther(manager, player, entity);
        count += lastOwned ? 2 : 1;
        if (count > 1)
            break;
    }
    if (lastOwned)
        return std::nullopt;
    // The caller has checked that top is an Item, so a count of 1 means top is that item and can
    // be the target. With more, the target is 0 and the position names the whole tile.
    Action pickUp = selectorAction(ActionType::PickingUp, "PickUp", count == 1 ? scene.top : 0);
    if (count > 1)
        pickUp.position = scene.tile;
    return pickUp;
}

// By default only something already damaged is attacked: 7 of 10 health gives an attack, 10 of 10
// gives None. The full list offers the attack regardless.
Action healthDefault(const SelectorScene& scene)
{
    const Health& health = scene.manager.getComponent<Health>(scene.top);
    if (health.current < health.maximum)
        return attackAction(scene.manager, scene.entity, scene.top);
    return Action(ActionType::None, "");
}

void dropStaleSelection(Manager& manager)
{
    const int player = MovementRules::player();
    if (!manager.has<Player>(player))
        return;
    // A reference into the Player component, so the assignment at the end clears the stored
    // selection itself.
    int& selected = manager.getComponent<Player>(player).aimEntity;
    if (selected == 0)
        return;
    if (manager.has<Position2D>(selected) &&
        RegionMap::instance().isOpenToBelow(manager.getComponent<Position2D>(selected).grid()))
        return;
    // The highlight has to be cleared while the id is still known; once selected is 0 the glyph
    // can no longer be found from here.
    if (manager.has<Position2D>(selected) && manager.has<Glyph>(selected))
        manager.getComponent<Glyph>(selected).highlight = 0;
    selected = 0;
}

// Reads the tile once, so the rules share the same top and entity list. The braces fill the fields
// in declaration order, and reordering SelectorScene would break this line.
SelectorScene sceneFor(int entity, Manager& manager, const Kelvane::GridPosition& position)
{
    SelectorScene scene{manager, entity, Kelvane::noPosition, position, 0, {}};
    if (manager.has<Position2D>(entity))
        scene.at = manager.getComponent<Position2D>(entity).grid();
    const LayerStack& stack = RegionMap::instance().tileAt(position);
    if (!stack.empty())
        scene.top = stack.back().entityId;
    for (const TileLayer& layer : stack) {
        if (layer.entityId != 0)
            scene.entities.push_back(layer.entityId);
    }
    return scene;
}

// Someone who walked onto the player's tile goes in under the player's layer, so the tile's top is the
// player: the topmost other actor there is the one a click on that tile means.
int actorSharingTile(const SelectorScene& scene)
{
    // Applies only when the asking entity is itself on top of the tile; 0 means there is no one to
    // redirect to.
    if (scene.top != scene.entity || scene.top == 0)
        return 0;
    for (auto other = scene.entities.rbegin(); other != scene.entities.rend(); ++other)
        if (*other != scene.entity && scene.manager.has<Actor>(*other))
            return *other;
    return 0;
}

// True in two cases: the tile lies below the actor and the cell above it on the actor's level is
// empty, as when looking down a hole, or the tile itself has no layers. The second case is what
// lets defaultAction call topLayerAt afterwards.
bool nothingToStandOn(const SelectorScene& scene)
{
    RegionMap& map = RegionMap::instance();
    return (scene.tile.z < scene.at.z && map.layerCount({scene.tile.x, scene.tile.y, scene.at.z}) == 0) ||
           map.layerCount(scene.tile) == 0;
}

// Rules 4 to 7 of the default: travel, stash and actors.
std::optional<Action> placeDefault(const SelectorScene& scene, bool select)
{
    Manager& manager = scene.manager;
    // An unfinished connector is refused by usable and falls through to the later rules.
    if (usable<MapConnector>(manager, scene.top))
        return selectorAction(ActionType::MapConnectorTravel, "EnterPlace", scene.top);
    // When the actor stands on the connector it hides it by being the top layer, so the layers
    // beneath are searched too.
    if (scene.top == scene.entity && scene.top != 0) {
        for (int entity : scene.entities) {
            if (manager.has<MapConnector>(entity))
                return selectorAction(ActionType::MapConnectorTravel, "EnterPlace", entity);
        }
    }
    // Must precede the plain actor rule: there top would be the asking entity, and the click would
    // mean itself and not the one sharing its tile.
    if (const int sharer = actorSharingTile(scene); sharer != 0)
        return ActionSelector::actorDefault(scene.entity, manager, sharer, select);
    if (usable<Container>(manager, scene.top) && manager.getComponent<Container>(scene.top).kind == kStashKind &&
        inPlayerSettlement(manager, scene.entity))
        return selectorAction(ActionType::Stashing, "Stash", scene.top);
    if (scene.top != 0 && manager.has<Actor>(scene.top))
        return ActionSelector::actorDefault(scene.entity, manager, scene.top, select);
    return std::nullopt;
}

// Rules 9 to 17: what the thing on top offers.
std::optional<Action> thingDefault(const SelectorScene& scene)
{
    // An empty optional and a None action differ here. Empty lets defaultAction continue with
    // moving, climbing and passing walls; a returned None ends the search, so a click on Water or
    // on a light with litImage -1 does nothing.
    Manager& manager = scene.manager;
    const int top = scene.top;
    if (usable<Producer>(manager, top)) {
        Action produce = productionDefault(scene);
        if (produce.type == ActionType::Production)
            return produce;
    }
    // Clicking a door means walking to its tile; opening it is a separate entry in actionsAt. An
    // actor with the animal tag skips this rule and is judged by the later ones.
    if (usable<Openable>(manager, top) && !hasTag(manager, scene.entity, kAnimalTag))
        return ActionSelector::moveAction(scene.tile);
    if (top != 0 && manager.has<Item>(top)) {
        // An empty result, for goods owned by someone else, deliberately falls through, so the
        // thing may still be lit, slept on or walked over.
        if (std::optional<Action> pickUp = pickUpDefault(scene))
            return pickUp;
    }
    // Uses has instead of usable, since usable rejects exactly the unfinished things this rule is
    // for.
    if (top != 0 && manager.has<InProgress>(top))
        return selectorAction(ActionType::Building, "Building", top);
    if (usable<LightSource>(manager, top)) {
        const LightSource& light = manager.getComponent<LightSource>(top);
        if (light.litImage == -1)
            return Action(ActionType::None, "");
        return light.lit ? selectorAction(ActionType::Extinguishing, "Light", top)
                         : selectorAction(ActionType::Lighting, "Light", top);
    }
    if (usable<LiquidSource>(manager, top))
        return liquidDefault(scene);
    if (usable<Water>(manager, top))
        return Action(ActionType::None, "");
    if (usable<RestingPlace>(manager, top))
        return selectorAction(ActionType::Sleeping, "Sleep", top);
    if (usable<Health>(manager, top)) {
        Action attack = healthDefault(scene);
        if (attack.type != ActionType::None)
            return attack;
    }
    return std::nullopt;
}

// Melee is offered to every actor, with shooting placed before it when a ranged weapon is
// equipped. Both carry the same crime flag.
void healthActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    const int target = scene.top;
    const bool crime = isAttackCrime(manager, target);
    if (manager.has<Equipment>(scene.entity) &&
        rangedWeaponType(manager, manager.getComponent<Equipment>(scene.entity)) != kNoRangedWeapon)
        list.push_back(selectorAction(ActionType::Shooting, "Ranged", target, crime));
    list.push_back(selectorAction(ActionType::MeleeAttacking, "Melee", target, crime));
}

// Lists what can be done to scene.top, which must be an Actor. For the entity itself only the
// resting group is added and the function returns; for others ArtificialIntelligence is required,
// since the hostility checks read it.
void actorActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    const int entity = scene.entity;
    const int actor = scene.top;
    const int player = MovementRules::player();
    if (actor == entity) {
        list.push_back(selectorAction(ActionType::Resting, "Rest"));
        list.push_back(selectorAction(ActionType::RestingUntilHealed, "RestUntilHealed"));
        list.push_back(selectorAction(ActionType::Sleeping, "Sleep", entity));
        list.push_back(selectorAction(ActionType::SleepingUntilDusk, "SleepUntilDawn", entity));
        list.push_back(selectorAction(ActionType::SleepingUntilDawn, "SleepUntilDusk", entity));
        if (manager.has<Humanoid>(entity) && manager.getComponent<Humanoid>(entity).dragged != 0)
            list.push_back(selectorAction(ActionType::StopDragging, "StopDragging"));
        return;
    }
    if (!manager.has<ArtificialIntelligence>(actor))
        return;
    ConversationDatabase& conversations = ConversationDatabase::instance();
    const std::string definition = selectorDefinition(manager, actor);
    // Talking, trading and pickpocketing are for the player only, and for actors that neither list
    // the player as an enemy nor name one of the player's tags. hasBeginConversation is a first
    // filter; pickConversation must still find one that fits.
    if (entity == player && conversations.hasBeginConversation(definition) && !hatesPlayer(manager, player, actor) &&
        !playerTaggedAsEnemy(manager, player, actor)) {
        const int npcSex = manager.has<Humanoid>(actor) ? manager.getComponent<Humanoid>(actor).gender : 0;
        const int playerSex = manager.has<Humanoid>(player) ? manager.getComponent<Humanoid>(player).gender : 0;
        const std::string race = manager.has<Humanoid>(player) ? manager.getComponent<Humanoid>(player).race : "";
        const std::shared_ptr<Conversation> picked = conversations.pickConversation(
            kBeginConversation, definition, npcSex, playerSex, race, WorldClock::instance().phase);
        if (picked) {
            list.push_back(selectorAction(ActionType::Conversing, "Converse", actor));
            if (manager.has<Member>(actor)) {
                // Trade is offered once, when an option of the picked conversation resolves to an
                // entry of the trade type. Ids missing from the database are skipped.
                for (const std::string& option : picked->options) {
                    const auto found = conversations.byId.find(option);
                    if (found != conversations.byId.end() && found->second->type == kTradeOption) {
                        list.push_back(selectorAction(ActionType::Trade, "Trade", actor));
                        break;
                    }
                }
            }
        }
        if (unlocked(manager, entity, ActionType::Pickpocket))
            list.push_back(selectorAction(ActionType::Pickpocket, "Pickpocket", actor, true));
    }
    if (hasTag(manager, actor, kAnimalTag) && !BaseAttack::isHostile(manager, entity, actor))
        list.push_back(selectorAction(ActionType::Pet, "Pet", actor));
    healthActions(scene, list);
    // The milestone is looked up on the player, not on the acting entity, and an actor that
    // already has a Party is left out.
    if (unlocked(manager, player, ActionType::Tame) && !manager.has<Party>(actor))
        list.push_back(selectorAction(ActionType::Tame, "Taming", actor, isAttackCrime(manager, actor)));
}

// Goes through every producer on the tile, not just the top one. Unlike the default, it keeps
// criminal productions and flags them, and it does not test for tools.
void productionActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    const CharacterDatabase& characters = CharacterDatabase::instance();
    const int player = MovementRules::player();
    for (int producer : scene.entities) {
        if (!manager.has<Producer>(producer))
            continue;
        for (const auto& [name, entries] : EntityTemplates::instance().getProducts(selectorDefinition(manager, producer))) {
            const ProductionAction& action = characters.getProductionAction(name);
            // Keeps one entry per production name: if two producers on the tile make the same
            // thing, the lower one is listed. The init capture is there because a structured
            // binding cannot be captured directly before C++20.
            const bool offered = std::any_of(list.begin(), list.end(), [&name = name](const Action& a) {
                return a.productionAction == name;
            });
            if ((!action.allowInProgress && manager.has<InProgress>(producer)) ||
                (action.requireUnlock && !SkillDatabase::instance().hasMilestoneEntry(manager, scene.entity, name)) ||
                isOutsideOwnRegion(manager, action) || !productionReady(manager, producer, name) || offered)
                continue;
            Action produce =
                selectorAction(ActionType::Production, "Producing", producer, isCrimeAt(manager, name, player, scene.tile));
            produce.productionAction = name;
            list.push_back(std::move(produce));
        }
    }
}

// Goes by the container's owner, whereas placeDefault goes by the settlement. The player's own
// stash can be opened; someone else's needs the Rob milestone and is marked as a crime. A stash
// without Ownership offers nothing.
void containerActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    const int container = scene.top;
    if (manager.getComponent<Container>(container).kind != kStashKind || !manager.has<Ownership>(container))
        return;
    if (manager.getComponent<Ownership>(container).owner == MovementRules::player())
        list.push_back(selectorAction(ActionType::Stashing, "Stash", container));
    else if (unlocked(manager, scene.entity, ActionType::Rob))
        list.push_back(selectorAction(ActionType::Rob, "Rob", container, true));
}

void itemActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    for (int item : scene.entities) {
        if (!manager.has<Item>(item))
            continue;
        // Target 0 means the pick-up is identified by its tile, which actionsAt fills in at the
        // end. The crime flag reflects only this first item.
        Action pickUp = selectorAction(ActionType::PickingUp, "PickUp", 0,
                                       ItemHelper::isOwnedByOther(manager, MovementRules::player(), item));
        list.push_back(std::move(pickUp));
        if (unlocked(manager, scene.entity, ActionType::Dragging))
            list.push_back(selectorAction(ActionType::Dragging, "Drag", item));
        if (unlocked(manager, scene.entity, ActionType::Throwing))
            list.push_back(selectorAction(ActionType::Throwing, "Throw", item));
        // Stops after the lowest item, so a pile adds one set of entries and not one per item.
        return;
    }
}

void liquidActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    const LiquidSource& liquid = manager.getComponent<LiquidSource>(scene.top);
    if (liquid.open)
        return;
    const int type = liquid.liquidType;
    if (type == kWaterLiquid)
        list.push_back(selectorAction(ActionType::Cleaning, "Clean", scene.top));
    if (manager.has<Consumer>(scene.entity) && (type == 1 || type == 2 || type == 3 || type == 7 || type == 8))
        list.push_back(selectorAction(ActionType::DrinkingFromMap, "DrinkFromMap", scene.top));
    if (!manager.has<Equipment>(scene.entity))
        return;
    for (const std::uint32_t carried : manager.getComponent<Equipment>(scene.entity).backpack) {
        // Backpack ids are unsigned while the manager takes int; 0 is skipped as no item.
        const int item = static_cast<int>(carried);
        if (item == 0 || !manager.has<Container>(item) || !manager.has<LiquidSource>(item))
            continue;
        const Container& container = manager.getComponent<Container>(item);
        const LiquidSource& content = manager.getComponent<LiquidSource>(item);
        if (container.kind != kLiquidKind || content.open)
            continue;
        // The first vessel that is empty, or holds the same liquid with room left, is offered.
        // With capacity 10, an amount of 4 qualifies and 10 does not. The target is the vessel and
        // the position is the source, so both ends of the transfer are known.
        if (content.amount == 0 || (content.liquidType == type && content.amount < container.capacity)) {
            Action fill = selectorAction(ActionType::Filling, "FillingLiquid", item);
            fill.position = scene.tile;
            list.push_back(std::move(fill));
            return;
        }
    }
}

// An enterable tile gives a move or, if it is lower or has no layers, a jump when adjacent. It
// returns there in every case, so climbing and passing walls are offered only for blocked tiles.
void movingActions(const SelectorScene& scene, std::vector<Action>& list)
{
    Manager& manager = scene.manager;
    if (canEnterTile(scene)) {
        if (scene.tile.z >= scene.at.z && RegionMap::instance().layerCount(scene.tile) > 0) {
            list.push_back(ActionSelector::moveAction(scene.tile));
            if (unlocked(manager, MovementRules::player(), ActionType::Tracking)) {
                Action track(ActionType::Tracking, "Tracking", 0, scene.tile, 0.0f);
                track.path = {scene.tile};
                list.push_back(std::move(track));
            }
        } else if (adjacent(scene)) {
            list.push_back(jumpDown(scene));
        }
        return;
    }
    // An unfinished thing that blocks the tile is to be built, not climbed or passed through.
    if (scene.top != 0 && manager.has<InProgress>(scene.top))
        return;
    if (canClimb(scene))
        list.push_back(selectorAction(ActionType::Climbing, "Climb", scene.top));
    if (canPassWall(scene))
        list.push_back(selectorAction(ActionType::PassWall, "PassWall", scene.top));
}
} // namespace

namespace ActionSelector {

// The path holds only the destination; no route is worked out and nothing checks that the tile can
// be reached.
Action moveAction(const Kelvane::GridPosition& position)
{
    Action move(ActionType::Moving, "Move", 0, position, 0.0f);
    move.path = {position};
    return move;
}

// Tries the rules in order and returns the first match, so moving a rule changes what a click
// means. With select set it may also change the player's aimEntity; without it the call leaves the
// selection alone.
Action defaultAction(int entity, Manager& manager, const Kelvane::GridPosition& position, bool select)
{
    // Comes before sceneFor, which would otherwise look up the tile of a position that stands for
    // none.
    if (position == Kelvane::noPosition)
        return Action(ActionType::None, "");
    const SelectorScene scene = sceneFor(entity, manager, position);
    if (nothingToStandOn(scene))
        return adjacent(scene) ? jumpDown(scene) : rotateTowardPointer(scene.at);
    const TileLayer& top = RegionMap::instance().topLayerAt(position);
    // For a tile neither seen nor remembered the answer is a move whatever lies there, so the
    // result gives nothing away about its contents.
    if (!top.visible && !top.remembered)
        return moveAction(position);
    if (std::optional<Action> action = placeDefault(scene, select))
        return *action;
    // Reached only when placeDefault found nothing, so an actor selected by this same click is not
    // dropped again.
    if (select)
        dropStaleSelection(manager);
    if (std::optional<Action> action = thingDefault(scene))
        return *action;
    // Last resorts, from cheapest to most special: walk in, climb over, pass through. The latter
    // two also need their milestones.
    if (canEnterTile(scene))
        return moveAction(position);
    if (canClimb(scene))
        return selectorAction(ActionType::Climbing, "Climb", scene.top);
    if (canPassWall(scene))
        return selectorAction(ActionType::PassWall, "PassWall", scene.top);
    return Action(ActionType::None, "");
}

// The first call with select set only stores the actor and returns None; a later call on the same
// actor yields the real action. With aimEntity 0 and actor 12, the first click sets 12 and the
// second attacks, talks or rests. Without select an unselected actor gives None and nothing
// changes.
Action actorDefault(int entity, Manager& manager, int actor, bool select)
{
    const int player = MovementRules::player();
    if (!manager.has<Player>(player))
        return Action(ActionType::None, "");
    int& selected = manager.getComponent<Player>(player).aimEntity;
    if (actor != selected) {
        if (select) {
            // Only the old selection's highlight is cleared, and this must happen before its id is
            // overwritten.
            if (selected != 0 && manager.has<Glyph>(selected))
                manager.getComponent<Glyph>(selected).highlight = 0;
            selected = actor;
        }
        return Action(ActionType::None, "");
    }
    if (actor == player) {
        if (manager.has<Humanoid>(player) && manager.getComponent<Humanoid>(player).dragged != 0)
            return selectorAction(ActionType::StopDragging, "StopDragging");
        return selectorAction(ActionType::Resting, "Rest");
    }
    if (!manager.has<ArtificialIntelligence>(actor))
        return Action(ActionType::None, "");
    // The order sets the priority: a personal enemy is attacked even if it could talk, but one
    // that is hostile only through tags is talked to first when it has an opening conversation.
    if (hatesPlayer(manager, player, actor))
        return attackAction(manager, entity, actor);
    if (ConversationDatabase::instance().hasBeginConversation(selectorDefinition(manager, actor)))
        return selectorAction(ActionType::Conversing, "Converse", actor);
    if (playerTaggedAsEnemy(manager, player, actor))
        return attackAction(manager, entity, actor);
    return Action(ActionType::None, "");
}

// Gathers every choice for the tile. Helpers append without knowing of each other, so the call
// order is the order of the list, and the conditions here keep one thing from being listed twice.
std::vector<Action> actionsAt(int entity, Manager& manager, const Kelvane::GridPosition& position)
{
    std::vector<Action> list;
    const SelectorScene scene = sceneFor(entity, manager, position);
    RegionMap& map = RegionMap::instance();
    const int top = scene.top;
    // The layer count is tested first because topLayerAt is only meaningful for a tile that has
    // layers. Turning is added to the other choices and does not replace them.
    if (map.layerCount(position) == 0 || !map.topLayerAt(position).visible || position.z < scene.at.z)
        list.push_back(rotateTowardPointer(scene.at));
    if (top != 0 && manager.has<Actor>(top)) {
        actorActions(scene, list);
        if (const int sharer = actorSharingTile(scene); sharer != 0) {
            // A copy with another top lets the same helper list the other actor's actions after
            // the entity's own, so both appear for a shared tile.
            SelectorScene toward = scene;
            toward.top = sharer;
            actorActions(toward, list);
        }
    } else if (usable<Health>(manager, top) && !manager.has<Water>(top)) {
        healthActions(scene, list);
    }
    productionActions(scene, list);
    if (usable<Openable>(manager, top) && !hasTag(manager, entity, kAnimalTag))
        list.push_back(selectorAction(ActionType::Opening, "OpenClose", top));
    for (int connector : scene.entities) {
        if (manager.has<MapConnector>(connector))
            list.push_back(selectorAction(ActionType::MapConnectorTravel, "EnterPlace", connector));
    }
    if (usable<Container>(manager, top))
        containerActions(scene, list);
    itemActions(scene, list);
    if (top != 0 && manager.has<InProgress>(top))
        list.push_back(selectorAction(ActionType::Building, "Building", top));
    // A litImage of -1 marks a light that cannot be switched, the same test that makes
    // thingDefault return None.
    if (usable<LightSource>(manager, top) && manager.getComponent<LightSource>(top).litImage != -1)
        list.push_back(manager.getComponent<LightSource>(top).lit
                           ? selectorAction(ActionType::Extinguishing, "Light", top)
                           : selectorAction(ActionType::Lighting, "Light", top));
    if (usable<LiquidSource>(manager, top))
        liquidActions(scene, list);
    if (usable<RestingPlace>(manager, top)) {
        list.push_back(selectorAction(ActionType::Sleeping, "Sleep", top));
        list.push_back(selectorAction(ActionType::SleepingUntilDusk, "SleepUntilDawn", top));
        list.push_back(selectorAction(ActionType::SleepingUntilDawn, "SleepUntilDusk", top));
    }
    movingActions(scene, list);
    // Gives every entry the queried tile, replacing any position a helper set. Pick-ups depend on
    // this because their target is 0; the paths of move and tracking entries stay as they were.
    for (Action& action : list)
        action.position = position;
    return list;
}

// Writes the actor's queued actions to its own log without changing them. The position printed is
// the one passed in, not one read from the entity.
void logQueue(int entity, const Kelvane::GridPosition& position, Manager& manager)
{
    if (!debugLogging() || !manager.has<Actor>(entity))
        return;
    const auto logger = Kelvane::getLogger(entityLogName(manager, entity));
    const std::deque<Action>& queue = manager.getComponent<Actor>(entity).actionQueue;
    logger->info("ActionSelector: Selected {} actions (current pos: {},{},{}):", queue.size(), position.x, position.y,
                 position.z);
    for (const Action& action : queue) {
        // Resting, attacking and many other actions have no path, and front or back on an empty
        // container is undefined, so noPosition is printed instead.
        const Kelvane::GridPosition first = action.path.empty() ? Kelvane::noPosition : action.path.front();
        const Kelvane::GridPosition last = action.path.empty() ? Kelvane::noPosition : action.path.back();
        logger->info("- {}: target {}, path {},{},{} -> {},{},{}", action.name, action.target, first.x, first.y,
                     first.z, last.x, last.y, last.z);
    }
}

} // namespace ActionSelector
