#pragma once
// The current track and the one waiting to follow it (a one-slot queue).

#include <cstdint>

namespace Kelvane {

enum MusicKind : std::int32_t {
    MusicNone = 0,
    MusicGeneral = 1,
    MusicLocation = 2,
    MusicCombat = 3,
    MusicBiome = 4,
};

struct MusicState
{
    std::int32_t musicKind = MusicNone;
    std::int32_t musicTrack = -1;
    std::int32_t queuedKind = MusicNone;
    std::int32_t queuedTrack = -1;
    // -1 loops forever, 1 plays once.
    std::int32_t queuedLoops = -1;
};

} // namespace Kelvane
