// What a finished step does to the world beyond the step itself.

#include <algorithm>

#include "Kelvane/log/Logger.h"
#include "Kelvane/map/TileDirections.h"
#include "Kelvane/util/Random.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Achievements.h"
#include "components/Actor.h"
#include "components/DamageApplier.h"
#include "components/Effects.h"
#include "components/Equipment.h"
#include "components/Health.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Ownership.h"
#include "components/Persona.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Weight.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/character/AgeRules.h"
#include "data/character/GameDifficulty.h"
#include "data/entities/LiquidPlacement.h"
#include "data/history/BuildingRegistry.h"
#include "data/history/WorldLocks.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "data/texts/MessageLog.h"
#include "data/world/RegionListLock.h"
#include "systems/abilities/AbilityModifiers.h"
#include "systems/abilities/AbilityProcessor.h"
#include "systems/abilities/ActiveEffects.h"
#include "systems/items/ItemHelper.h"
#include "systems/movement/MovementRules.h"
#include "systems/movement/TileMovement.h"

namespace {

constexpr int kArrowType = 15;
constexpr int kBoltType = 21;
constexpr int kDragEndedMessage = 232;
constexpr int kOldAgeMessage = 567;
constexpr int kDestinationMessage = 310;
constexpr float kHeavyDrag = 40.0f;

// The effect kind a trap's damage type inflicts; 0 for none.
EffectKind trapEffectOf(int damageType)
{
    switch (damageType) {
    case 0: return EffectKind::Bleed;
    case 1: return EffectKind::Burn;
    case 2: return EffectKind::Frostbite;
    case 5: return EffectKind::PoisonEffect;
    default: return EffectKind::None;
    }
}

// Nothing is summoned where the creature could not stand, nor beside one of its own kind left there.
bool isSummonBlocked(Manager& manager, const std::string& definition, const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    if (!map.isInBounds(tile) || map.isBlocked(manager, tile, true, true))
        return true;
    for (const TileLayer& layer : map.tileAt(tile)) {
        if (layer.entityId != 0 && manager.has<Name>(layer.entityId) &&
            manager.getComponent<Name>(layer.entityId).definitionId == definition)
            return true;
    }
    return false;
}

} // namespace

void TileMovement::collectOwnAmmunition(int actor, const Kelvane::GridPosition& tile)
{
    if (!manager->has<Equipment>(actor))
        return;
    RegionMap& map = RegionMap::instance();
    for (const glm::ivec3& offset : TileDirections::nine3D) {
        for (const TileLayer& layer : map.tileAt(tile + offset)) {
            const int item = layer.entityId;
            if (item == 0 || !manager->has<Ownership>(item) || !manager->has<Item>(item))
                continue;
            const int type = manager->getComponent<Item>(item).itemType;
            if ((type != kArrowType && type != kBoltType) || manager->getComponent<Ownership>(item).owner != actor)
                continue;
            // Walking past the same arrow again must not list it twice.
            auto& queue = manager->getComponent<Equipment>(actor).pickUpQueue;
            if (std::find(queue.begin(), queue.end(), static_cast<std::uint32_t>(item)) == queue.end())
                queue.push_back(static_cast<std::uint32_t>(item));
        }
    }
}

void TileMovement::pullDraggedEntity(int actor, const Kelvane::GridPosition& oldTile)
{
    if (!manager->has<Humanoid>(actor))
        return;
    const int dragged = manager->getComponent<Humanoid>(actor).dragged;
    if (dragged == 0)
        return;
    if (!manager->has<Name>(dragged) || !manager->has<Position2D>(dragged)) {
        manager->getComponent<Humanoid>(actor).dragged = 0;
        return;
    }
    const Kelvane::GridPosition at = manager->getComponent<Position2D>(dragged).grid();
    if (MovementRules::reach(at, oldTile) != 1) {
        manager->getComponent<Humanoid>(actor).dragged = 0;
        if (actor == MovementRules::player())
            ItemHelper::postMessage(kDragEndedMessage, manager->getComponent<Name>(dragged).getFullName());
        return;
    }
    RegionMap::instance().moveEntity(at, oldTile, dragged);
    Position2D& position = manager->getComponent<Position2D>(dragged);
    position.x = oldTile.x, position.y = oldTile.y, position.z = oldTile.z;
    if (manager->has<Weight>(dragged) && manager->getComponent<Weight>(dragged).weight >= kHeavyDrag)
        SkillDatabase::instance().awardExperience(*manager, actor, ExpSourceKind::Drag, 9, "", "", 1);
    spillDraggedLiquid(dragged, at);
}

void TileMovement::spillDraggedLiquid(int vessel, const Kelvane::GridPosition& left)
{
    if (!manager->has<LiquidSource>(vessel) || manager->getComponent<LiquidSource>(vessel).amount == -1)
        return;
    RegionMap& map = RegionMap::instance();
    if (!map.isInBounds(left) || map.layerCount(left) == 0)
        return;
    const int type = manager->getComponent<LiquidSource>(vessel).liquidType;
    const int spilled = addLiquidAt(*manager, map.topLayerAt(left), type, left);
    // Pouring may have added a component elsewhere, so the vessel's source is looked up again.
    LiquidSource& source = manager->getComponent<LiquidSource>(vessel);
    source.amount -= spilled;
    source.changed = true;
    if (source.amount <= 0)
        manager->removeComponent(vessel, Kelvane::componentTypeId<LiquidSource>);
}

void TileMovement::applyDamageAppliers(int actor, const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    std::vector<int> traps;
    for (const TileLayer& layer : map.tileAt(tile)) {
        if (layer.entityId != 0 && manager->has<DamageApplier>(layer.entityId))
            traps.push_back(layer.entityId);
    }
    const std::string name = manager->has<Name>(actor) ? manager->getComponent<Name>(actor).getFullName() : "";
    const float now = WorldClock::instance().minute;
    for (int trap : traps) {
        const DamageApplier applier = manager->getComponent<DamageApplier>(trap);
        const EffectKind kind = trapEffectOf(applier.damageType);
        if (isImmuneToEffect(*manager, actor, 9, static_cast<int>(kind))) {
            Kelvane::TextLabel line = MessageDatabase::instance().getAbilityEffectOutcome(static_cast<int>(kind), false);
            line.text = Kelvane::safeFormat(line.text, name);
            MessageLog::instance().add(line);
            continue;
        }
        Effects& effects = manager->getOrAdd<Effects>(actor);
        if (effects.damageOverTime.count(applier.damageType) == 0)
            effects.damageOverTime[applier.damageType] = hazardDamageOverTime(applier, trap, now);
        if (applier.breakOnEntry) {
            map.removeEntityAt(trap, tile);
            manager->destroyEntity(trap);
        }
        return;
    }
}

void TileMovement::discoverSpecialLocation(int actor, const Kelvane::GridPosition& tile)
{
    if (actor != MovementRules::player() || !manager->has<Position2D>(actor))
        return;
    const int index = manager->getComponent<Position2D>(actor).region;
    WorldRegions& world = RegionMap::instance().worldRegions;
    std::string location;
    {
        WorldWriteLock guard(regionListLock());
        if (index < 0 || static_cast<std::size_t>(index) >= world.regions.size())
            return;
        WorldRegion& region = world.getRegion(index);
        const LocationRect& area = region.specialLocationRect;
        if (region.specialLocation.empty() || region.settlementId != 0 || region.specialLocationState == 2 ||
            region.specialLocationState == 3 || tile.x < area.x0 || tile.x > area.x1 || tile.y < area.y0 ||
            tile.y > area.y1)
            return;
        region.specialLocationState = 2;
        region.siteTile = LocationDatabase::instance().getSpecialLocation(region.specialLocation).image;
        location = region.specialLocation;
    }
    if (manager->has<Achievements>(actor))
        ++manager->getComponent<Achievements>(actor).discoveredSpecial;
    SkillDatabase::instance().awardExperience(*manager, actor, ExpSourceKind::LocationDetailsDiscovery, 9, "", "", 1);
    // The id, as the found location's is: the banner looks the location up by it.
    LocationDatabase::instance().setLastDiscoveredLocation(location);
}

void TileMovement::announceDestinationBuilding(int actor, const Kelvane::GridPosition& tile)
{
    if (actor != MovementRules::player() || !manager->has<Player>(actor))
        return;
    int& destination = manager->getComponent<Player>(actor).destinationBuilding;
    if (destination < 0)
        return;
    BuildingRegistry& registry = BuildingRegistry::instance();
    std::string name;
    {
        WorldReadLock guard(registry.lock);
        const auto placed = registry.instances.find(static_cast<unsigned>(destination));
        const auto record = registry.buildings.find(static_cast<unsigned>(destination));
        // A building gone from the world ends the errand instead of the step.
        if (placed == registry.instances.end() || record == registry.buildings.end()) {
            Kelvane::getLogger("errors.log")->error("TileMovement: Destination building {} does not exist.", destination);
            destination = -1;
            return;
        }
        if (!placed->second.footprint.contains(tile.x, tile.y))
            return;
        name = record->second.name;
    }
    ItemHelper::postMessage(kDestinationMessage, name);
    destination = -1;
}

void TileMovement::triggerSummonOnMove(int actor, const Kelvane::GridPosition& oldTile)
{
    if (!manager->has<Effects>(actor))
        return;
    const float now = WorldClock::instance().minute;
    // Copied: a summon joins the world and may move the storages the effects live in.
    const std::vector<ActiveEffect> effects = manager->getComponent<Effects>(actor).activeEffects;
    for (const ActiveEffect& effect : effects) {
        if (effect.endTime != -1.0f && now > effect.endTime)
            continue;
        for (const NamedAbilityEffect& named : collectAbilityNamedEffects(effect.ability)) {
            if (named.kind != EffectKind::SummonOnMove || named.name.empty() ||
                isSummonBlocked(*manager, named.name, oldTile))
                continue;
            const float chance = getAmplifierValue(EffectKind::SummonOnMove, effect.ability).asFloat();
            if (chance > 0.0f && chance < 1.0f && Kelvane::randomDouble() > chance)
                continue;
            try {
                manager->spawnSummon(named.name, actor, 0.0f, getAbilityDuration(effect.ability), oldTile);
            } catch (const std::exception& error) {
                Kelvane::getLogger("errors.log")->error("TileMovement: Cannot summon {}: {}", named.name, error.what());
            }
        }
    }
}

void TileMovement::checkOldAgeDeath(int actor)
{
    if (gameDifficulty == 0 || manager->lifeStageOf(actor) != 3 || getEndurance(*manager, actor) > 1 ||
        !manager->has<Persona>(actor) || !manager->has<Health>(actor))
        return;
    // A race without an elder age takes the default one, so the roll never fails mid-step.
    const std::string race = manager->has<Humanoid>(actor) ? manager->getComponent<Humanoid>(actor).race : "";
    const int years = ageInYears(manager->getComponent<Persona>(actor), currentWorldDate()) - raceStageAge(3, race);
    if (static_cast<double>(years) * 0.001 < Kelvane::randomDouble())
        return;
    Health& health = manager->getComponent<Health>(actor);
    health.current = 0.0f;
    health.savedValue = 2;
    ItemHelper::postMessage(kOldAgeMessage, manager->getComponent<Name>(actor).getFullName());
    manager->deathCandidates.insert(actor);
}
