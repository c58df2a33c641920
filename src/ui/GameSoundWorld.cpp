#include "ui/GameSoundWorld.h"

#include "components/Player.h"
#include "core/WorldClock.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"

GameSoundWorld& GameSoundWorld::instance()
{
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
