#pragma once
// The playing state of ability animations: particles of unchained animations in a pool whose slots are
// reused, chained ones in queues of which only the front runs, the blocking time of the last blocking
// animation and the camera shake still to apply. The game's processor owns one; the animator screen of
// the editors another. Main thread only.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "components/AbilityAnimation.h"

namespace Kelvane {
class Camera2D;
class Renderer;
} // namespace Kelvane

class Manager;
class RegionMap;

class AnimationPlayer
{
  public:
    // Plays a started animation's sound at the given volume (0..128).
    using SoundPlayer = std::function<void(const std::string& soundId, int volume)>;

    // The sound goes to the combat sounds of the asset registry unless another player is given.
    explicit AnimationPlayer(RegionMap& map, SoundPlayer playSound = {});

    // Slots are never removed, so the pool only grows to the most particles alive at once.
    std::vector<AnimationParticle> pool;
    std::vector<std::deque<AnimationParticle>> chains;
    // Milliseconds of animation time left of the last blocking animation.
    float blockingTime = 0.0f;
    int poolHint = 0;
    int chainHint = 0;
    // The shake the next drawing applies; a duration of 0 means none.
    int shakeType = 1;
    float shakeDuration = 0.0f;
    float shakePower = 0.0f;
    int shakeBounces = 0;

    // Now, whatever the queues and the blocking time: sound, particles, blocking time and shake.
    void start(AbilityAnimation& animation);
    // Advances every running particle by `elapsedMs` of real time, scaled by the animation speed, and
    // starts the on-impact animations of the particles that ended.
    void update(Manager& manager, float elapsedMs);
    // Starts at most one animation from the queue's front; while a blocking animation runs only an
    // `ignoreBlocking` queue starts anything. A started animation stays at the front until the next call.
    void startFromQueue(float elapsedMs, std::deque<AbilityAnimation>& queue, bool ignoreBlocking);
    void draw(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, Manager& manager);
    void applyCameraShake(Kelvane::Camera2D& camera);
    // An empty chain slot, searched from chainHint and wrapping; appended when there is none.
    int freeChainSlot();

  private:
    int freePoolSlot();

    RegionMap* map;
    SoundPlayer playSound;
};
