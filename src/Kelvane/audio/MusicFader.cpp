#include "Kelvane/audio/MusicFader.h"

#include "Kelvane/audio/MusicPlayer.h"
#include "Kelvane/settings/GlobalSettings.h"

namespace Kelvane {

namespace {
// World minutes are fractional: a check is due only once more than five have passed.
constexpr double checkIntervalMinutes = 5.0;
}

MusicFader::MusicFader(MusicPlayer& player, FaderWorld& world) : player(player), world(world)
{
}

int MusicFader::update()
{
    player.advanceMusicQueue();
    const double minutes = world.runningMinutes();
    if (minutes - world.lastCombatMusicCheck() <= checkIntervalMinutes)
        return 1;
    if (player.state().musicKind != MusicCombat || !world.playerHasPosition())
        return 1;
    if (!world.playerIsFought())
        player.playAreaMusic(world.playerBiome(), GlobalSettings::instance().getMusicVolume());
    world.setLastCombatMusicCheck(minutes);
    return 1;
}

} // namespace Kelvane
