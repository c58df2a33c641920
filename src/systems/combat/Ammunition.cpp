// What a shot or a throw uses up and where it comes down, which hand weapon reaches furthest, and the
// clear line of a shot.

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/GridShapes.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/Random.h"
#include "components/Action.h"
#include "components/Craftable.h"
#include "components/Equipment.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Position2D.h"
#include "components/Stackable.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/PlayerEntity.h"
#include "systems/combat/BaseAttack.h"
#include "systems/combat/CombatSupport.h"
#include "systems/items/ItemHelper.h"

namespace {

constexpr int kFiredAmmoSlot = 4;
constexpr int kBreakSound = 45;
constexpr int kBreakMessage = 186;
// A draw at or below this breaks the piece: 0.05 breaks it, 0.4 lets it land.
constexpr double kBreakChance = 0.1;
constexpr int kClearPathLimit = 100;

// Adds a position in the current region if the entity has none. An entity that already has one
// keeps its region and only gets the new coordinates.
void setTile(Manager& manager, int entity, const Kelvane::GridPosition& tile)
{
    Position2D& position =
        manager.getOrAdd<Position2D>(entity, Position2D(tile, RegionMap::instance().regionIndex));
    position.x = tile.x;
    position.y = tile.y;
    position.z = tile.z;
}

// Takes the item out of the slot and takes back the ability it lent the wearer. The item itself
// stays alive, so the caller must go on to destroy it or put it on the map.
void emptySlot(Manager& manager, int wearer, int item, Equipment& equipment, int slot)
{
    equipment.slots[static_cast<std::size_t>(slot)] = 0;
    ItemHelper::removeTemporaryAbility(manager, wearer, item);
}

// The tile a projectile that cannot reach its target comes down on: the last tile of the line that can
// be entered, else the shooter's own.
Kelvane::GridPosition lastEnterableTile(Manager& manager, const Kelvane::PositionList& line,
                                        const Kelvane::GridPosition& shooterTile)
{
    const RegionMap& map = RegionMap::instance();
    // Walks from the target's end back towards the shooter, so the first tile that fits is the one
    // nearest the target. An empty line falls through to the shooter's tile.
    for (auto tile = line.rbegin(); tile != line.rend(); ++tile) {
        if (map.isPassable(manager, *tile, false, true))
            return *tile;
    }
    return shooterTile;
}

Kelvane::PositionList shotLine(const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    return Kelvane::linePositions(from, to, Combat::tileDistance(from, to));
}

// Lays the projectile on a tile that holds an entity: into a stack lying there, else beneath the top.
int layAmong(Manager& manager, int projectile, const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    // After a merge the projectile no longer exists, so the id of the stack that took it in must
    // be returned from here on.
    const int merged = BaseAttack::mergeIntoLyingStack(manager, projectile, tile);
    if (merged != 0 && manager.has<Name>(merged)) {
        if (TileLayer* layer = map.findLayer(merged, tile))
            layer->animated = true;
        return merged;
    }
    setTile(manager, projectile, tile);
    map.insertLayer(makeTileEntry(manager, projectile), tile);
    return projectile;
}

// Brings the projectile down just before a target it cannot enter. Returns the entity that now
// holds it, which may be a stack it merged into, or 0 when it was destroyed.
int landShort(Manager& manager, int projectile, const Kelvane::GridPosition& shooterTile,
              const Kelvane::GridPosition& target)
{
    RegionMap& map = RegionMap::instance();
    const Kelvane::PositionList line =
        target == Kelvane::noPosition ? Kelvane::PositionList{} : shotLine(shooterTile, target);
    // Takes the second to last entry of the line: five entries give the one at index 3. With one
    // entry or none, as when there is no target position, it is the shooter's tile.
    Kelvane::GridPosition landing = line.size() > 1 ? line[line.size() - 2] : shooterTile;
    // A tile without layers has nothing to lie on, so the line is searched again for a tile that
    // can be entered.
    if (map.layerCount(landing) == 0)
        landing = lastEnterableTile(manager, line, shooterTile);
    if (map.layerCount(landing) == 0) {
        // Nowhere on the map to come down: gone rather than alive off the map.
        manager.destroyEntity(projectile);
        return 0;
    }
    // Beneath an entity on top, the projectile is merged or slipped in by layAmong; on bare ground
    // it simply becomes the top layer.
    if (map.topLayerAt(landing).entityId != 0)
        return layAmong(manager, projectile, landing);
    setTile(manager, projectile, landing);
    map.pushLayer(makeTileEntry(manager, projectile), landing);
    return projectile;
}

std::string ammoDefinition(Manager& manager, int entity)
{
    const auto* name = Combat::componentOrNull<Name>(manager, entity);
    return name ? name->definitionId : std::string();
}

} // namespace

// Chooses where the projectile ends and puts it there. Bare ground takes it directly, a tile with
// an entity that can still be entered takes it through layAmong, and everything else goes to
// landShort. Callers must go on with the returned id, since the projectile may have merged into a
// lying stack or been destroyed, which gives 0.
int BaseAttack::placeProjectile(Manager& manager, int projectile, const Kelvane::GridPosition& shooterTile,
                                const Action& action)
{
    RegionMap& map = RegionMap::instance();
    Kelvane::GridPosition target = action.position;
    // A named target with a position overrides the action's own tile, so the projectile goes to
    // where the target stands now.
    if (action.target != 0 && manager.has<Name>(action.target) && manager.has<Position2D>(action.target))
        target = manager.getComponent<Position2D>(action.target).grid();
    if (target == Kelvane::noPosition || map.layerCount(target) == 0)
        return landShort(manager, projectile, shooterTile, target);
    // This reference points into the tile, so it is read only before a layer is added.
    const TileLayer& top = map.topLayerAt(target);
    if (top.entityId == 0) {
        if (top.name.empty())
            return landShort(manager, projectile, shooterTile, target);
        setTile(manager, projectile, target);
        map.pushLayer(makeTileEntry(manager, projectile), target);
        return projectile;
    }
    if (map.isPassable(manager, target, false, true))
        return layAmong(manager, projectile, target);
    return landShort(manager, projectile, shooterTile, target);
}

// Adds the item to the first lying stack of the same definition and destroys it, returning the
// stack's id. Returns 0 with the item untouched when the item cannot stack or no such stack lies
// there.
int BaseAttack::mergeIntoLyingStack(Manager& manager, int item, const Kelvane::GridPosition& tile)
{
    if (!manager.has<Stackable>(item))
        return 0;
    RegionMap& map = RegionMap::instance();
    const std::string definition = ammoDefinition(manager, item);
    // The ids are copied first, because removing the item below changes the tile's layers.
    std::vector<int> lying;
    for (const TileLayer& layer : map.tileAt(tile))
        lying.push_back(layer.entityId);
    for (int entity : lying) {
        // An unnamed entity is left where it lies: taking it off the map would leave it alive nowhere.
        if (entity == 0 || entity == item || !manager.has<Name>(entity))
            continue;
        if (ammoDefinition(manager, entity) != definition || !manager.has<Stackable>(entity))
            continue;
        // The count grows by one whatever the item's own count is, so the item passed in has to
        // stand for a single unit.
        manager.getComponent<Stackable>(entity).count += 1;
        // The item is taken off the tile before it is destroyed, so that no layer there keeps a
        // dead id.
        map.removeEntityAt(item, tile);
        manager.destroyEntity(item);
        return entity;
    }
    return 0;
}

// Takes one unit from what was fired or thrown and decides what becomes of it. A stack loses one,
// and a new entity of the same definition lands unless the unit breaks; the last of a stack held
// in a hand flies itself. An item that does not stack leaves the hand and flies as it is. Returns
// the entity that came down, or 0 when nothing was used up or nothing is left of it; an improvised
// weapon is returned without being placed.
int BaseAttack::processAmmo(Manager& manager, int attacker, int item, Equipment& equipment,
                            const Weapon& weapon, const Kelvane::GridPosition& shooterTile,
                            const Action& action)
{
    // A weapon with a range of exactly 1 sends nothing flying, and a fragile one is not handled
    // here either.
    if (weapon.range == 1 || weapon.fragile)
        return 0;
    auto errors = Kelvane::getLogger("errors.log");
    auto log = Kelvane::getLogger("");
    errors->debug("BaseAttack {}: Processing ammo for item {}", attacker, item);
    // A bow or crossbow stays in the hand, so from here on the item is the ammunition in its own
    // slot rather than the weapon.
    if (weapon.weaponType == Combat::kBow || weapon.weaponType == Combat::kCrossbow) {
        item = static_cast<int>(equipment.slots[kFiredAmmoSlot]);
        errors->debug("BaseAttack {}: changed item to ammo {}", attacker, item);
        if (item == 0) {
            errors->info("BaseAttack {}: weapon is bow or crossbow, ammo is invalid entity", attacker);
            return 0;
        }
    } else if (item == 0) {
        errors->info("BaseAttack {}: Weapon didn't use ammo, maybe doesn't require it.", attacker);
        return 0;
    }
    // Definition, ingredients and name are read now because an emptied stack is destroyed further
    // down, while the landed piece and the break message still need them.
    const std::string definition = ammoDefinition(manager, item);
    IngredientMap ingredients;
    if (const auto* craftable = Combat::componentOrNull<Craftable>(manager, item))
        ingredients = craftable->ingredients;
    const std::string fullName = ItemHelper::itemDisplayName(manager, item);

    if (auto* stack = Combat::componentOrNull<Stackable>(manager, item)) {
        log->info("BaseAttack {}: Item stackable.", attacker);
        if (stack->count < 1)
            return 0;
        stack->count -= 1;
        log->info("BaseAttack {}: Item had more than 0 stacks.", attacker);
        // An emptied stack may not stay behind. With 3 left before the shot, 2 remain and this is
        // skipped; with 1 left the slot has to be cleared and the entity either thrown or
        // destroyed.
        if (stack->count == 0) {
            log->info("BaseAttack {}: Item now has 0 stacks.", attacker);
            const auto inSlot = [&equipment, item](int slot) {
                return equipment.slots[static_cast<std::size_t>(slot)] == static_cast<std::uint32_t>(item);
            };
            if (inSlot(kFiredAmmoSlot)) {
                emptySlot(manager, attacker, item, equipment, kFiredAmmoSlot);
                log->info("BaseAttack {}: Removed ammo entity {}", attacker, item);
            } else if (inSlot(ItemHelper::kRightHand) || inSlot(ItemHelper::kLeftHand)) {
                // The last of a stack of throwing weapons flies itself, and never breaks.
                const bool right = inSlot(ItemHelper::kRightHand);
                emptySlot(manager, attacker, item, equipment,
                          right ? ItemHelper::kRightHand : ItemHelper::kLeftHand);
                if (right)
                    log->info("BaseAttack {}: Removed right hand entity {}", attacker, item);
                else
                    log->info("BaseAttack {}: Removed left hand entity {}", attacker, item);
                // The count had just dropped to 0, but the same entity is what lands, so it has to
                // count as one again.
                stack->count = 1;
                if (!right)
                    ItemHelper::recomputeCarriedWeight(manager, equipment);
                return placeProjectile(manager, item, shooterTile, action);
            }
            // The map has to forget the entity before it is destroyed, or a layer on the level
            // could still name it.
            RegionMap::instance().forgetEntityOnLevel(item, shooterTile);
            manager.destroyEntity(item);
            log->info("BaseAttack {}: Deleted entity {}", attacker, item);
        }
        if (Kelvane::randomDouble() > kBreakChance) {
            // The landed piece is a new entity, because the remaining stack stays with the
            // attacker. The ingredients are passed along so that it is made of the same materials
            // as the piece that was used.
            const int landed = EntityDatabase::instance().createEntity(
                definition, action.position, manager, 0, RegionMap::instance().regionIndex, 0, ingredients);
            if (landed == 0)
                return 0;
            const int player = playerEntityId.load();
            // Ammunition shot by the player stays marked as the player's own where it lands.
            if (attacker == player && manager.has<Name>(landed))
                manager.getOrAdd<Ownership>(landed).owner = player;
            log->info("BaseAttack {}: Created new ammo entity at action location {}", attacker,
                      Kelvane::positionToString(action.position));
            return placeProjectile(manager, landed, shooterTile, action);
        }
        AssetRegistry::instance().playSoundAtVolume(
            kBreakSound, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
        // A villager's hunt out of sight is not the player's news: only a break the player makes or sees.
        if (attacker == playerEntityId.load() || RegionMap::instance().isOpenToBelow(shooterTile))
            ItemHelper::postMessage(kBreakMessage, fullName);
        return 0;
    }

    log->info("BaseAttack {}: Item not stackable", attacker);
    // An improvised weapon is handed back before any slot is cleared, so placing it is left to the
    // caller.
    if (weapon.weaponType == Combat::kImprovised)
        return item;
    // The slot is cleared before the item is put on the map, so it is not worn and lying there at
    // once.
    if (equipment.slots[ItemHelper::kRightHand] == static_cast<std::uint32_t>(item))
        emptySlot(manager, attacker, item, equipment, ItemHelper::kRightHand);
    else if (equipment.slots[ItemHelper::kLeftHand] == static_cast<std::uint32_t>(item))
        emptySlot(manager, attacker, item, equipment, ItemHelper::kLeftHand);
    return placeProjectile(manager, item, shooterTile, action);
}

// Picks the hand whose weapon reaches further, with the right hand winning a tie. Ranges of 6
// right and 8 left give the left weapon's type, 6 and 6 the right one's. When neither reaches
// beyond 1, the answer is kNoWeapon.
int rangedWeaponType(Manager& manager, const Equipment& equipment)
{
    const Weapon right = Combat::weaponInSlot(manager, equipment, ItemHelper::kRightHand);
    const Weapon left = Combat::weaponInSlot(manager, equipment, ItemHelper::kLeftHand);
    const Weapon* taken = &right;
    if (left.range > 1 && (right.range <= 1 || left.range > right.range))
        taken = &left;
    return taken->range < 2 ? Combat::kNoWeapon : taken->weaponType;
}

// Follows the line between the two tiles and fails at the first blocked one. A line without tiles
// counts as clear.
bool hasClearPath(Manager& manager, const Kelvane::GridPosition& from, const Kelvane::GridPosition& to)
{
    const RegionMap& map = RegionMap::instance();
    for (const Kelvane::GridPosition& tile : Kelvane::linePositions(from, to, kClearPathLimit)) {
        if (map.isBlocked(manager, tile, true, true))
            return false;
    }
    return true;
}
