/*
 * Holds two systems driven by the world clock. ProgressTemporary runs when the minute has changed
 * and ends light sources, old sightings and temporary entities, and starts the location's music
 * when no creature is aware of the player. LiquidCovered tints entities by the liquid on them,
 * dries them or turns them into another entity. Both gather the affected entities first and remove
 * them after the walk, because removals and new entities can move the component storages.
 */
#include "systems/timed/TimedSystems.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "Kelvane/log/Logger.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/ArtificialIntelligence.h"
#include "components/Glyph.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Sight.h"
#include "components/Temporary.h"
#include "components/TransformLiquid.h"
#include "core/WorldClock.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/DefinitionReaders.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "data/texts/MessageDatabase.h"
#include "data/history/DeathLocks.h"

namespace {

// A creature that noticed the player this recently still keeps the location's music away.
constexpr float kMusicAwarenessMinutes = 30.0f;
// Longer than the music's 30 minutes, so forgetting a sighting never changes whether the music may
// play.
constexpr float kSightingMemoryMinutes = 60.0f;
constexpr float kLiquidInterval = 0.1f;
// At this amount an entity takes on the liquid's colour completely.
constexpr int kFullLiquid = 100;

// Changes made during these states keep their changed flag and are applied by the first run
// afterwards.
bool liquidPaused(int state)
{
    return state == PlayerState::Settings || state == PlayerState::DeathMessage || state == PlayerState::WorldMapView;
}

// With a share between 0 and 1 the result stays between the two channels, so it cannot wrap. From
// 200 to 100 at 0.25 gives 200 - 25 = 175.
std::uint8_t blendChannel(std::uint8_t from, std::uint8_t to, float share)
{
    return static_cast<std::uint8_t>(from + static_cast<int>(static_cast<float>(to - from) * share));
}

// The definition's own frames; none when it has none or cannot be read.
std::vector<GlyphFrame> definitionFrames(const std::string& definition)
{
    try {
        return readGlyphFrames(EntityDatabase::instance().getDefinitionJson(definition));
    } catch (const std::exception& error) {
        // A definition that cannot be read costs the entity its tint but does not stop the update.
        Kelvane::getLogger("errors.log")->error("Unable to read the glyph of {}: {}", definition, error.what());
        return {};
    }
}

// The entity turns into its liquid form; false when that form cannot be made, and then it stays. Copies:
// the new entity's components may move the storages.
bool transformByLiquid(Manager& manager, int entity, const LiquidSource liquid, const TransformLiquid transform)
{
    if (!manager.has<Position2D>(entity))
        return false;
    const Kelvane::GridPosition position = manager.getComponent<Position2D>(entity).grid();
    RegionMap& map = RegionMap::instance();
    int made = 0;
    try {
        // Failure shows in two ways, an exception or the id 0, and both leave the old entity in
        // place.
        made = EntityDatabase::instance().createEntity(transform.swapTo, position, manager, 0, map.regionIndex);
    } catch (const std::exception& error) {
        Kelvane::getLogger("errors.log")->error("Unable to turn entity {} into {}: {}", entity, transform.swapTo,
                                            error.what());
        return false;
    }
    if (made == 0) {
        Kelvane::getLogger("errors.log")->error("Unable to turn entity {} into {}: no such definition", entity,
                                            transform.swapTo);
        return false;
    }
    // The new form keeps how much liquid there was and whether it was open, provided it can hold
    // liquid.
    if (manager.has<LiquidSource>(made)) {
        LiquidSource& taken = manager.getComponent<LiquidSource>(made);
        taken.open = liquid.open;
        taken.amount = liquid.amount;
    }
    // The level is tested before the bounds. The map entry must point to the new entity before the
    // caller destroys the old one.
    if (map.levelAt(position.z) != nullptr && map.isInBounds(position))
        map.replaceEntityLayer(position, entity, makeTileEntry(manager, made));
    return true;
}

} // namespace

int ProgressTemporary::update(float)
{
    const int player = playerEntityId;
    if (player == 0 || !manager->has<Player>(player))
        return 0;
    Player& state = manager->getComponent<Player>(player);
    const WorldClock& clock = WorldClock::instance();
    const float now = clock.minute;
    // An unchanged clock means nothing can have expired since the last run.
    if (now == state.lastTemporaryRun)
        return 0;
    expireLightSources(now);
    updateLocationMusic(now);
    forgetOldSightings(now);
    std::vector<int> ended;
    const auto& temporaries = manager->getStorage<Temporary>();
    // Only ids are collected here, since ending an entity changes the storage being walked. An end
    // time equal to now has not passed yet.
    for (std::size_t n = temporaries.direct.size(); n > 0; --n) {
        if (temporaries.components[n - 1].endTime < now)
            ended.push_back(temporaries.direct[n - 1]);
    }
    if (!ended.empty()) {
        // Created only when something ended, and held until the last death is recorded.
        DeathLocks locks(*manager);
        for (const int entity : ended)
            manager->recordWorldDeath(entity, clock.year, clock.day, 0);
    }
    // The player's component may have moved while entities left.
    manager->getComponent<Player>(player).lastTemporaryRun = now;
    return static_cast<int>(ended.size());
}

void ProgressTemporary::expireLightSources(float now)
{
    std::vector<int> spent;
    const auto& lights = manager->getStorage<LightSource>();
    for (std::size_t n = lights.direct.size(); n > 0; --n) {
        const float finish = lights.components[n - 1].finish;
        // A finish of -1 marks a light that never burns out.
        if (finish != -1.0f && finish < now)
            spent.push_back(lights.direct[n - 1]);
    }
    for (const int entity : spent)
        manager->removeComponent(entity, Kelvane::componentTypeId<LightSource>);
}

// One creature that sees the player, or noticed it recently, is enough to stop here. At minute 100
// a sighting from 71 blocks the music, one from 70 does not.
void ProgressTemporary::updateLocationMusic(float now)
{
    const auto player = static_cast<std::uint32_t>(playerEntityId.load());
    const auto& minds = manager->getStorage<ArtificialIntelligence>();
    for (std::size_t n = minds.components.size(); n > 0; --n) {
        const ArtificialIntelligence& mind = minds.components[n - 1];
        if (mind.visible.contains(player))
            return;
        const auto noticed = mind.awareness.find(player);
        if (noticed != mind.awareness.end() && noticed->second > now - kMusicAwarenessMinutes)
            return;
    }
    const Kelvane::GridPosition& level = RegionMap::instance().currentLevel;
    AssetRegistry::instance().playLocationMusic(level.x, level.y, level.z, GlobalSettings::instance().getMusicVolume());
}

void ProgressTemporary::forgetOldSightings(float now)
{
    auto& minds = manager->getStorage<ArtificialIntelligence>();
    for (std::size_t n = minds.components.size(); n > 0; --n) {
        // At minute 100 a sighting from 39 is erased and one from 40 stays. Only entries inside
        // the components go, so the storage itself can be walked directly.
        std::erase_if(minds.components[n - 1].awareness,
                      [now](const auto& entry) { return entry.second + kSightingMemoryMinutes < now; });
    }
}

int LiquidCovered::update(float)
{
    const int player = playerEntityId;
    if (player != 0 && manager->has<Player>(player) && liquidPaused(manager->getComponent<Player>(player).state))
        return 0;
    const float now = WorldClock::instance().minute;
    // The last run is stored only at the end of a full pass, so skipped calls do not push the next
    // one back.
    if (lastRun + kLiquidInterval > now)
        return 0;
    std::vector<int> replaced;
    std::vector<int> dried;
    // Taken first: a transformation adds entities to the storages walked.
    std::vector<int> covered;
    for (const int entity : manager->view<LiquidSource, Name, Glyph>())
        covered.push_back(entity);
    for (const int entity : covered) {
        LiquidSource& liquid = manager->getComponent<LiquidSource>(entity);
        // Closed sources and those without a change since the last pass cost no definition lookup.
        if (!liquid.open || !liquid.changed)
            continue;
        // Keeps the share below between 0 and 1, which the colour blend relies on.
        liquid.amount = std::clamp(liquid.amount, 0, kFullLiquid);
        // Blending starts from the definition's colours, not the current ones, so repeated passes
        // do not add tint upon tint.
        const std::vector<GlyphFrame> original = definitionFrames(manager->getComponent<Name>(entity).definitionId);
        std::vector<GlyphFrame>& frames = manager->getComponent<Glyph>(entity).frames;
        if (!original.empty()) {
            // The entity and its definition may differ in their number of frames; only those both
            // have are coloured.
            const std::size_t count = std::min(frames.size(), original.size());
            // Dry entities get their own colours back and lose the component after the loop. They
            // skip the transformation below.
            if (liquid.amount == 0) {
                for (std::size_t i = 0; i < count; ++i)
                    frames[i].color = original[i].color;
                dried.push_back(entity);
                continue;
            }
            // An amount of 50 gives 0.5, halfway between the frame's colour and the liquid's.
            const float share = static_cast<float>(liquid.amount) / static_cast<float>(kFullLiquid);
            const Kelvane::Color tint = MessageDatabase::instance().getLiquidType(liquid.liquidType).color;
            for (std::size_t i = 0; i < count; ++i) {
                const Kelvane::Color base = original[i].color;
                frames[i].color = Kelvane::Color(blendChannel(base.r, tint.r, share), blendChannel(base.g, tint.g, share),
                                                 blendChannel(base.b, tint.b, share), 255);
            }
        }
        // Cleared before the transformation, so one that fails is not tried again until the liquid
        // changes.
        liquid.changed = false;
        if (manager->has<TransformLiquid>(entity)) {
            const TransformLiquid& transform = manager->getComponent<TransformLiquid>(entity);
            // The source and the transform are passed by value: creating the new entity may move
            // the components these references point to.
            if (liquid.amount >= transform.liquidLimit &&
                transformByLiquid(*manager, entity, manager->getComponent<LiquidSource>(entity), transform))
                replaced.push_back(entity);
        }
        // Looked up afresh, after any transformation, and marks the player's field of view for
        // recalculation.
        if (entity == player && manager->has<Sight>(player))
            manager->getComponent<Sight>(player).fovDirty = true;
    }
    for (const int entity : dried)
        manager->removeComponentIfPresent(entity, Kelvane::componentTypeId<LiquidSource>);
    // Destroyed only now, when the loop no longer asks for their components.
    for (const int entity : replaced)
        manager->destroyEntity(entity);
    lastRun = now;
    return 1;
}

void installTimedSystems(SystemFactoryTable& table)
{
    // No factory function is given for these two, as they take nothing from outside here.
    table.install<ProgressTemporary>("ProgressTemporary");
    table.install<LiquidCovered>("LiquidCovered");
}
