/*
 * Sorts sounds by type number into three tables: lists for walk types, lists for variant types,
 * and one effect for each remaining type. isWalkType() and isVariantType() decide the table for
 * adding, clearing, counting and fetching alike, so a change to their ranges moves a type
 * everywhere at once. Playing goes through getSound(), which hands out the stored effect itself,
 * so the channel and start time set by play() stay in the table for playingSingle() and the repeat
 * guard.
 */
#include "Kelvane/audio/SoundBoard.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/util/Random.h"

namespace Kelvane {

// An empty clock is replaced here, so clock() can be called without a test later.
SoundBoard::SoundBoard(Clock clock)
    : clock(clock ? std::move(clock) : Clock([] { return static_cast<float>(SDL_GetTicks()); }))
{
}

bool SoundBoard::isWalkType(std::int32_t type)
{
    return (type >= 1 && type <= 9) || type == 54;
}

bool SoundBoard::isVariantType(std::int32_t type)
{
    return (type >= 19 && type <= 31) || type == 33 || type == 51 || type == 55;
}

void SoundBoard::addSound(std::int32_t type, const SoundEffect& effect)
{
    if (isWalkType(type))
        walkSounds[type].push_back(effect);
    else if (isVariantType(type))
        variantSounds[type].push_back(effect);
    else
        singleSounds[type] = effect;
}

void SoundBoard::clearType(std::int32_t type)
{
    if (isWalkType(type))
        walkSounds.erase(type);
    else if (isVariantType(type))
        variantSounds.erase(type);
    else
        singleSounds.erase(type);
}

std::size_t SoundBoard::soundCount(std::int32_t type) const
{
    if (isWalkType(type) || isVariantType(type)) {
        const auto& table = isWalkType(type) ? walkSounds : variantSounds;
        auto list = table.find(type);
        return list == table.end() ? 0 : list->second.size();
    }
    return singleSounds.count(type);
}

void SoundBoard::clear()
{
    walkSounds.clear();
    variantSounds.clear();
    singleSounds.clear();
    // Types still without a sound after a reload are logged again.
    reportedMissing.clear();
}

SoundEffect* SoundBoard::getSound(std::int32_t type)
{
    SoundEffect* found = nullptr;
    if (isWalkType(type) || isVariantType(type)) {
        auto& table = isWalkType(type) ? walkSounds : variantSounds;
        auto list = table.find(type);
        if (list != table.end() && !list->second.empty()) {
            // Indices run from 0 to size - 1, so a list of four gives a last index of 3; the empty
            // test above keeps it from being -1.
            const auto last = static_cast<std::int32_t>(list->second.size()) - 1;
            found = &list->second[static_cast<std::size_t>(randomInt(0, last))];
        }
    } else if (auto single = singleSounds.find(type); single != singleSounds.end()) {
        found = &single->second;
    }
    if (found == nullptr && reportedMissing.insert(type).second)
        getLogger("errors.log")->warn("No sound loaded for sound type {}", type);
    return found;
}

void SoundBoard::playSoundAtVolume(std::int32_t type, std::int32_t volume, std::int32_t loops)
{
    if (type == 0)
        return;
    SoundEffect* sound = getSound(type);
    if (sound == nullptr || sound->chunk == nullptr)
        return;
    // The volume belongs to the chunk, so it also changes for other effects that share the chunk,
    // even while they sound.
    Mix_VolumeChunk(sound->chunk, std::clamp(volume, 0, MIX_MAX_VOLUME));
    sound->play(loops, clock());
}

const SoundEffect* SoundBoard::playingSingle(std::int32_t type) const
{
    // Looks in the one-sound table alone: walk and variant types are never stored there, so for
    // them isSoundPlaying() is false and stopSound() does nothing.
    auto single = singleSounds.find(type);
    // Channel -1 means the effect was never started or its last start failed.
    if (single == singleSounds.end() || single->second.channel == -1 || single->second.chunk == nullptr)
        return nullptr;
    if (Mix_Playing(single->second.channel) == 0)
        return nullptr;
    return &single->second;
}

bool SoundBoard::isSoundPlaying(std::int32_t type) const
{
    return playingSingle(type) != nullptr;
}

void SoundBoard::stopSound(std::int32_t type)
{
    if (const SoundEffect* sound = playingSingle(type))
        Mix_HaltChannel(sound->channel);
}

} // namespace Kelvane
