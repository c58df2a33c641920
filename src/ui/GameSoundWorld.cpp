/*
 * Answers the sound systems' questions from the game's singletons, looking each one up at the time
 * of the call. It keeps no state of its own, so there is nothing to refresh after a load or a
 * change of region. Where a player, actor or queue may be absent, the answer is an empty optional.
 */
#include "ui/GameSoundWorld.h"

#include "components/Actor.h"
#include "components/Player.h"
#include "core/WorldClock.h"
#include "core/drawing/HudTileDrawing.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

GameSoundWorld& GameSoundWorld::instance()
{
    // Built on the first call and shared by all callers afterwards.
    static GameSoundWorld world;
    return world;
}

int GameSoundWorld::playerEntity() const
{
    return EntityDatabase::instance().services().playerEntity();
}

std::optional<PlayerSenses> GameSoundWorld::playerSenses()
{
    const int player = playerEntity();
    Manager& manager = Manager::instance();
    // Id 0 means no player. The component is tested as well, since getComponent below needs it to
    // be there.
    if (player == 0 || !manager.has<Player>(player))
        return std::nullopt;
    Player& state = manager.getComponent<Player>(player);
    return PlayerSenses{state.queuedSounds, state.sensedEntities, state.heardPositions, state.sensedTime,
                        state.combatMusicCheckTime};
}

SoundClockTime GameSoundWorld::worldTime() const
{
    const WorldClock& clock = WorldClock::instance();
    // Day switched off holds it at night; night switched off holds it at day.
    return SoundClockTime{clock.minute, clock.minutesPerDay, clock.dayDisabled, clock.nightDisabled};
}

int GameSoundWorld::biomeOfLevel(int) const
{
    // Every level of a region lies in the region's biome.
    const RegionMap& map = RegionMap::instance();
    // With five regions, indices 0 to 4 pass, while -1 and 5 give 0. The size is cast to int so
    // that a negative index is compared as a negative number.
    if (map.regionIndex < 0 || map.regionIndex >= static_cast<int>(map.worldRegions.regions.size()))
        return 0;
    return map.worldRegions.getRegion(map.regionIndex).biome;
}

std::optional<QueuedAction> GameSoundWorld::lastQueuedAction(int actor) const
{
    Manager& manager = Manager::instance();
    // An actor may have left the world since its id was noted, so the entity is looked up before
    // its component.
    if (!manager.entities.contains(actor) || !manager.has<Actor>(actor))
        return std::nullopt;
    const std::deque<Action>& queue = manager.getComponent<Actor>(actor).actionQueue;
    if (queue.empty())
        return std::nullopt;
    // The back of the queue is the action added last, not the one being carried out at the front.
    return QueuedAction{queue.back().type, queue.back().target};
}

void GameSoundWorld::drawGlyphLayers(Kelvane::Renderer& renderer, const Glyph& glyph, const Kelvane::Rect& tile,
                                     float depth, Kelvane::Color color)
{
    ::drawGlyphLayers(renderer, glyph, tile, depth, color);
}

Kelvane::Color GameSoundWorld::entityMarkerColour(int entity) const
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // does not take a manager.
    return ::entityMarkerColour(Manager::instance(), entity);
}
