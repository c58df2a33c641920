// What the destruction of an entity with world consequences changes: kinds of entities wiped or
// transformed everywhere, weather, the clock's day and night, the region's rules, everyone's
// equipment wearing down, and what its destroyer learns.

#include <algorithm>

#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Controlled.h"
#include "components/Crafter.h"
#include "components/Durability.h"
#include "components/Moveable.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/RegionTravel.h"
#include "core/WorldClock.h"
#include "core/animations/MakeAbilityAnimation.h"
#include "core/maps/RegionMap.h"
#include "data/abilities/GrantAbility.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/world/WeatherDatabase.h"
#include "systems/items/ItemHelper.h"
#include "systems/living/OnDeath.h"

namespace {

constexpr int kAbilityLearnedMessage = 144;
constexpr int kRecipeLearnedMessage = 145;
constexpr int kLearnedSound = 43;

void playLearnedSound()
{
    AssetRegistry::instance().playSoundAtVolume(kLearnedSound, GlobalSettings::instance().getEffectsVolume(), 0);
}

// The destroyer is whoever controls the killer, when that one has a name.
int destroyerOf(Manager& manager, int killer)
{
    if (killer != 0 && manager.has<Controlled>(killer)) {
        const int controller = manager.getComponent<Controlled>(killer).controller;
        if (controller != 0 && manager.has<Name>(controller))
            return controller;
    }
    return killer;
}

template <class Visit> void forEachLoadedLevel(Visit visit)
{
    RegionMap& map = RegionMap::instance();
    for (int slot = 0; slot < RegionMap::kSlotCount; ++slot) {
        if (LocalMap* level = map.levelInSlot(slot))
            visit(*level, map.levelKey(slot).z);
    }
}

void destroyEntitiesGlobally(Manager& manager, const std::set<std::string>& names)
{
    if (names.empty())
        return;
    std::vector<int> doomed;
    const std::vector<int> named = manager.getStorage<Name>().direct;
    for (std::size_t n = named.size(); n > 0; --n) {
        if (names.contains(manager.getComponent<Name>(named[n - 1]).definitionId))
            doomed.push_back(named[n - 1]);
    }
    for (int entity : doomed)
        manager.destroyEntity(entity);
    forEachLoadedLevel([&](LocalMap& level, int z) {
        for (int x = 0; x < static_cast<int>(level.tiles.size()); ++x) {
            for (int y = 0; y < static_cast<int>(level.tiles[static_cast<std::size_t>(x)].size()); ++y) {
                const Kelvane::GridPosition tile{x, y, z};
                const LayerStack layers = level.stackAt(tile);
                bool groundGone = false;
                for (const TileLayer& layer : layers) {
                    if (!names.contains(layer.name))
                        continue;
                    if (layer.entityId != 0)
                        level.removeEntityAt(layer.entityId, tile);
                    else if (!groundGone && !level.stackAt(tile).empty()) {
                        level.removeLayer(x, y, 0);
                        groundGone = true;
                    }
                }
            }
        }
    });
}

// The tile entry a replacement name makes at `tile`; empty for a unique entity that exists already.
TileLayer replacementEntry(Manager& manager, const std::string& name, const Kelvane::GridPosition& tile)
{
    RegionMap& map = RegionMap::instance();
    if (map.worldChanges.hasUniqueEntity(name))
        return {};
    EntityDatabase& entities = EntityDatabase::instance();
    if (entities.needsEntity(name)) {
        const int made = entities.createEntity(name, tile, manager, 0, map.regionIndex);
        return made != 0 ? makeTileEntry(manager, made) : TileLayer{};
    }
    return entities.makeTileEntry(name);
}

void changeEntitiesGlobally(Manager& manager, const std::map<std::string, std::vector<std::string>>& changes)
{
    if (changes.empty())
        return;
    RegionMap& map = RegionMap::instance();
    bool groundChanged = false;
    std::map<int, std::vector<std::string>> changing;
    for (int entity : manager.getStorage<Name>().direct) {
        const auto found = changes.find(manager.getComponent<Name>(entity).definitionId);
        if (found != changes.end())
            changing.emplace(entity, found->second);
    }
    for (const auto& [entity, replacements] : changing) {
        const Kelvane::GridPosition tile =
            manager.has<Position2D>(entity) ? manager.getComponent<Position2D>(entity).grid() : Kelvane::noPosition;
        const bool placed = tile != Kelvane::noPosition && map.levelAt(tile.z) != nullptr && map.isInBounds(tile);
        for (const std::string& name : replacements) {
            TileLayer entry = replacementEntry(manager, name, tile);
            if (!placed)
                continue;
            const LayerStack& layers = map.tileAt(tile);
            if (layers.size() == 1)
                groundChanged = true;
            if (entry.name.empty()) {
                map.removeEntityAt(entity, tile);
            } else if (layers.empty()) {
                map.pushLayer(entry, tile);
            } else {
                entry.remembered = layers.back().remembered;
                map.replaceEntityLayer(tile, entity, entry);
            }
        }
        manager.destroyEntity(entity);
    }
    forEachLoadedLevel([&](LocalMap& level, int z) {
        for (int x = 0; x < static_cast<int>(level.tiles.size()); ++x) {
            for (int y = 0; y < static_cast<int>(level.tiles[static_cast<std::size_t>(x)].size()); ++y) {
                const Kelvane::GridPosition tile{x, y, z};
                const LayerStack layers = level.stackAt(tile);
                for (const TileLayer& layer : layers) {
                    const auto found = changes.find(layer.name);
                    if (found == changes.end() || layer.entityId != 0)
                        continue;
                    for (const std::string& name : found->second) {
                        EntityDatabase& entities = EntityDatabase::instance();
                        if (!entities.needsEntity(name)) {
                            TileLayer ground = entities.makeTileEntry(name);
                            ground.remembered = layer.remembered;
                            level.replaceGroundLayer(ground, tile);
                            groundChanged = true;
                        } else if (!map.worldChanges.hasUniqueEntity(name)) {
                            const int made = entities.createEntity(name, tile, manager, 0, map.regionIndex);
                            if (made == 0)
                                continue;
                            const TileLayer entry = makeTileEntry(manager, made);
                            level.pushLayer(entry, tile);
                            level.entities.insert(made);
                            if (entry.blocksMovement)
                                level.changed = true;
                        }
                    }
                }
            }
        }
    });
    if (!groundChanged)
        return;
    forEachLoadedLevel([&](LocalMap& level, int) {
        if (GlobalSettings::instance().transitionTiles) {
            level.clearTransitions();
            level.computeTransitions(manager);
        }
    });
}

} // namespace

void OnDeath::applyOnDestruction(const DestructionRecord& record)
{
    const OnDestruction& changes = record.onDestruction;
    applyGlobalChanges(changes);
    WorldChanges& world = RegionMap::instance().worldChanges;
    world.fatigueDisabled = world.fatigueDisabled || changes.disableFatigue;
    world.hearingDisabled = world.hearingDisabled || changes.disableHearing;
    world.bloodDrinkable = world.bloodDrinkable || changes.drinkableBlood;
    world.craftingDurabilityInfinite = world.craftingDurabilityInfinite || changes.infiniteCraftingDurability;
    world.teleportEnabled = world.teleportEnabled || changes.enableTeleport;
    WorldClock& clock = WorldClock::instance();
    clock.dayDisabled = clock.dayDisabled || changes.disableDay;
    clock.nightDisabled = clock.nightDisabled || changes.disableNight;
    WeatherDatabase& weather = WeatherDatabase::instance();
    // A weather a death brings is shown once: a lasting copy would pile up in the list with every death.
    for (const WeatherTrigger& trigger : changes.triggerWeather)
        weather.startWeather(trigger.weatherId, clock.minute, changes.triggerWeatherNow, true, 0.0f);
    for (const auto& [from, to] : changes.changeWeather)
        weather.replaceWeather(from, to);
    teachDestroyer(record);
    if (changes.triggerAnimation.empty()) {
        pendingAnimation = AbilityAnimation{};
        return;
    }
    pendingAnimation = makeAbilityAnimation(changes.triggerAnimation, record.position, {record.position});
    if (!pendingAnimation.id.empty())
        manager->animationQueue.push_back(pendingAnimation);
}

void OnDeath::teachDestroyer(const DestructionRecord& record)
{
    const int destroyer = destroyerOf(*manager, record.killer);
    if (destroyer == 0 || !manager->has<Name>(destroyer))
        return;
    const OnDestruction& changes = record.onDestruction;
    const bool isPlayer = destroyer == playerEntityId;
    for (const std::string& id : changes.abilities) {
        if (!manager->has<AbilityUser>(destroyer))
            manager->addComponent(destroyer, AbilityUser{});
        const std::vector<Ability>& known = manager->getComponent<AbilityUser>(destroyer).abilities;
        if (std::any_of(known.begin(), known.end(), [&id](const Ability& a) { return a.id == id; }))
            continue;
        grantAbility(*manager, destroyer, id);
        if (isPlayer && !manager->getComponent<AbilityUser>(destroyer).abilities.empty()) {
            ItemHelper::postMessage(kAbilityLearnedMessage, manager->getComponent<AbilityUser>(destroyer).abilities.back().name);
            playLearnedSound();
        }
    }
    if (!manager->has<Crafter>(destroyer))
        return;
    for (const std::string& id : changes.recipes) {
        std::set<std::string>& recipes = manager->getComponent<Crafter>(destroyer).knownRecipes;
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(id);
        if (recipes.contains(id) || !definition.is_object() || !definition.contains("name"))
            continue;
        recipes.insert(id);
        if (isPlayer && definition["name"].is_string()) {
            ItemHelper::postMessage(kRecipeLearnedMessage, definition["name"].get<std::string>());
            playLearnedSound();
        }
    }
}

void OnDeath::applyGlobalChanges(const OnDestruction& changes)
{
    WorldChanges& world = RegionMap::instance().worldChanges;
    const bool wearsDown = changes.reduceDurabilityGlobally > 0 && world.durabilityReduction <= 0;
    if (changes.destroyGlobally.empty() && changes.changeGlobally.empty() && !wearsDown)
        return;
    world.destroyedEverywhere.insert(changes.destroyGlobally.begin(), changes.destroyGlobally.end());
    for (const auto& entry : changes.changeGlobally)
        world.replacedEverywhere.insert(entry);
    int loss = 0;
    if (wearsDown) {
        world.durabilityReduction = changes.reduceDurabilityGlobally;
        loss = changes.reduceDurabilityGlobally;
    }
    applyWorldChanges(changes.destroyGlobally, changes.changeGlobally, loss);
}

void OnDeath::applyWorldChanges(const std::set<std::string>& destroyNames,
                                const std::map<std::string, std::vector<std::string>>& changeMap, int durabilityLoss)
{
    const int hero = playerEntityId;
    if (hero != 0 && manager->has<Player>(hero))
        manager->getComponent<Player>(hero).lastSaveMinute = 0.0f;
    destroyEntitiesGlobally(*manager, destroyNames);
    changeEntitiesGlobally(*manager, changeMap);
    if (durabilityLoss > 0) {
        auto& worn = manager->getStorage<Durability>().components;
        for (std::size_t n = worn.size(); n > 0; --n) {
            Durability& durability = worn[n - 1];
            if (durability.unchangeableMaximum)
                continue;
            durability.maximum = (100 - durabilityLoss) * durability.maximum / 100;
            durability.current = std::min(durability.current, durability.maximum);
        }
    }
    worldChanged = true;
}

void OnDeath::teleportPlayer(const Kelvane::GridPosition& position)
{
    const int hero = playerEntityId;
    if (position == Kelvane::noPosition || hero == 0)
        return;
    if (manager->has<Moveable>(hero))
        manager->getComponent<Moveable>(hero).setGrid(Kelvane::noPosition);
    ChangeMap(*manager, position);
}

// A pending teleport is carried out whether or not the world changed; the trigger animation is queued
// once, not again whenever the queue runs empty.
void OnDeath::finishPendingChanges()
{
    if (pendingTeleport != Kelvane::noPosition) {
        const Kelvane::GridPosition to = pendingTeleport;
        pendingTeleport = Kelvane::noPosition;
        teleportPlayer(to);
    }
    pendingAnimation = AbilityAnimation{};
}
