#pragma once
// The loaded sounds by sound type and how the game plays them. The asset loader fills the
// tables; footstep and variant types hold several files, one of which is picked per play.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Kelvane/audio/SoundEffect.h"

namespace Kelvane {

class SoundBoard
{
  public:
    using Clock = std::function<float()>;

    // The clock gives the current tick in ms; by default SDL's.
    explicit SoundBoard(Clock clock = {});

    static bool isWalkType(std::int32_t type);
    static bool isVariantType(std::int32_t type);

    // Adds a variant for walk and variant types, sets the one sound for every other type.
    void addSound(std::int32_t type, const SoundEffect& effect);
    // Forgets the type's variants or its one sound.
    void clearType(std::int32_t type);
    void clear();
    // Variants held for the type (0 or 1 for the one-sound types).
    std::size_t soundCount(std::int32_t type) const;

    // The stored sound for the type (a fresh random variant per call), or nullptr when the
    // type has no sound; a missing type is logged once.
    SoundEffect* getSound(std::int32_t type);

    // Type 0 is silence; volume is clamped to 0..128.
    void playSoundAtVolume(std::int32_t type, std::int32_t volume, std::int32_t loops);
    bool isSoundPlaying(std::int32_t type) const;
    void stopSound(std::int32_t type);

  private:
    const SoundEffect* playingSingle(std::int32_t type) const;

    Clock clock;
    std::map<std::int32_t, std::vector<SoundEffect>> walkSounds;
    std::map<std::int32_t, std::vector<SoundEffect>> variantSounds;
    std::map<std::int32_t, SoundEffect> singleSounds;
    std::set<std::int32_t> reportedMissing;
};

} // namespace Kelvane
