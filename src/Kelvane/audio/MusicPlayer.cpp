/*
 * A play call starts its track at once through startNow() or leaves it in the queue slot through
 * enqueue(), depending on what musicState holds as current. advanceMusicQueue() has to be called
 * repeatedly: it fades the current track out and moves the queued one into its place once the
 * output is quiet. musicKind stays set when a track ends by itself; only reset() brings it back to
 * MusicNone. A volume counts just for a track started at once, since the queue doesn't keep it.
 */
#include "Kelvane/audio/MusicPlayer.h"

#include <random>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"

namespace Kelvane {

namespace {

// Whether a combat track is chosen hangs on the mixer's fades, which run by the real clock: the choice
// draws from an engine of its own, so that the game's draws never hang on them too.
std::mt19937_64 combatTrackEngine{1};

template <typename Table> const Music* lookUp(const Table& table, std::int32_t key)
{
    auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}
} // namespace

MusicPlayer::MusicPlayer(MusicOutput& output) : output(&output)
{
}

void MusicPlayer::reset()
{
    musicState = MusicState{};
    // A track still missing after the reset is logged once more.
    reportedMissing.clear();
}

// A key the mods gave no track for is logged once and played as silence, so a queued request
// can never name a missing track.
const Music* MusicPlayer::findTrack(std::int32_t kind, std::int32_t key)
{
    const Music* track = nullptr;
    switch (kind) {
    case MusicGeneral:
        track = lookUp(generalMusic, key);
        break;
    case MusicLocation:
        track = lookUp(locationMusic, key);
        break;
    case MusicBiome:
        track = lookUp(biomeMusic, key);
        break;
    case MusicCombat:
        // Combat tracks are keyed by their place in the vector: with three loaded, keys 0 to 2
        // pass and 3 is missing.
        if (key >= 0 && static_cast<std::size_t>(key) < combatMusic.size())
            track = &combatMusic[static_cast<std::size_t>(key)];
        break;
    default:
        break;
    }
    if (track == nullptr && reportedMissing.emplace(kind, key).second)
        getLogger("errors.log")->warn("No music loaded for kind {} and key {}", kind, key);
    return track;
}

void MusicPlayer::startNow(std::int32_t kind, std::int32_t key, const Music& track, std::int32_t volume,
                           int loops)
{
    if (!output->startNow(track, loops, volume)) {
        getLogger("errors.log")->error("Mix_PlayMusic error: {}", SDL_GetError());
        return;
    }
    // Reached only once the output took the track, so a refusal leaves the earlier state standing.
    musicState.musicTrack = key;
    musicState.musicKind = kind;
}

void MusicPlayer::enqueue(std::int32_t kind, std::int32_t key, int loops)
{
    if (findTrack(kind, key) == nullptr)
        return;
    // There is one slot, so a later request replaces the one waiting; a missing track returned
    // above and leaves it alone.
    musicState.queuedTrack = key;
    musicState.queuedKind = kind;
    musicState.queuedLoops = loops;
}

void MusicPlayer::playMusic(std::int32_t id, std::int32_t volume, bool loop)
{
    const int loops = loop ? -1 : 1;
    // musicKind still names a track that has ended, so the output is asked too: after a finished
    // track this one starts at once instead of queueing.
    if (musicState.musicKind != MusicNone && output->isPlaying()) {
        enqueue(MusicGeneral, id, loops);
        return;
    }
    if (const Music* track = findTrack(MusicGeneral, id))
        startNow(MusicGeneral, id, *track, volume, loops);
}

void MusicPlayer::playLocationMusic(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t volume)
{
    auto entry = positionMusic.find(fmt::format("{},{},{}", x, y, z));
    if (entry == positionMusic.end())
        return;
    const std::int32_t track = entry->second;
    if (musicState.musicKind == MusicLocation) {
        // A location whose track is already current changes nothing, so the music plays on without
        // a restart.
        if (track != musicState.musicTrack)
            enqueue(MusicLocation, track, -1);
    } else if (musicState.musicKind != MusicNone) {
        enqueue(MusicLocation, track, -1);
    } else if (const Music* music = findTrack(MusicLocation, track)) {
        startNow(MusicLocation, track, *music, volume, -1);
    }
}

void MusicPlayer::playAreaMusic(std::int32_t biome, std::int32_t volume)
{
    if (musicState.musicKind == MusicBiome &&
        (biome == musicState.musicTrack || biome == musicState.queuedTrack))
        return;
    if (musicState.musicKind != MusicNone) {
        enqueue(MusicBiome, biome, -1);
        return;
    }
    if (const Music* music = findTrack(MusicBiome, biome))
        startNow(MusicBiome, biome, *music, volume, -1);
}

void MusicPlayer::playCombatMusic(std::int32_t volume)
{
    // The empty test also keeps the upper bound of the draw below from becoming -1.
    if (combatMusic.empty() || musicState.musicKind == MusicCombat)
        return;
    const std::int32_t index =
        randomInt(combatTrackEngine, 0, static_cast<std::int32_t>(combatMusic.size()) - 1);
    if (musicState.musicKind == MusicNone)
        startNow(MusicCombat, index, combatMusic[static_cast<std::size_t>(index)], volume, -1);
    else
        enqueue(MusicCombat, index, -1);
}

void MusicPlayer::setMusicVolume(std::int32_t volume)
{
    if (musicState.musicKind != MusicNone)
        output->setVolume(volume);
}

bool MusicPlayer::advanceMusicQueue()
{
    if (musicState.queuedKind == MusicNone)
        return false;
    if (musicState.musicKind < MusicGeneral || musicState.musicKind > MusicBiome)
        return false;
    output->fadeOut(1000);
    // Fading music still counts as playing, so the switch falls to a later call, once the
    // one-second fade is over.
    if (output->isPlaying())
        return false;
    // The queue holds a key, not a pointer, so the track is looked up again. If it has left the
    // table nothing fades in, yet the state moves on and the slot is freed.
    if (const Music* track = findTrack(musicState.queuedKind, musicState.queuedTrack))
        output->fadeIn(*track, musicState.queuedLoops);
    musicState.musicTrack = musicState.queuedTrack;
    musicState.musicKind = musicState.queuedKind;
    musicState.queuedTrack = -1;
    musicState.queuedKind = MusicNone;
    return true;
}

} // namespace Kelvane
