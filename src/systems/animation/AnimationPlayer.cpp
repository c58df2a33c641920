/*
 * Starts, advances and draws ability animations. An animation's particles are copied by start into
 * pool slots, or into chains that play one particle after another, and its blocking time and shake
 * are taken over. Running particles age in update, which also moves the chains on and starts the
 * animations that impacts produced, while startFromQueue feeds start from a queue once blocking
 * allows. Free slots are searched from a hint, so a slot handed out must be filled before the next
 * search.
 */
#include "systems/animation/AnimationPlayer.h"

#include <algorithm>

#include <SDL2/SDL_mixer.h>

#include "Kelvane/render/Camera2D.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "systems/animation/ParticleDrawing.h"
#include "systems/animation/ParticleMotion.h"

namespace {

void playCombatSound(const std::string& soundId, int volume)
{
    std::map<std::string, Kelvane::SoundEffect>& sounds = AssetRegistry::instance().combatSounds;
    const auto found = sounds.find(soundId);
    // Without an audio device the sounds load without a chunk and stay silent.
    if (found == sounds.end() || found->second.chunk == nullptr)
        return;
    // Mix_VolumeChunk stores the volume in the shared chunk, so it is set anew before each
    // playing.
    Mix_VolumeChunk(found->second.chunk, volume);
    found->second.play(0);
}

bool isFreeSlot(const AnimationParticle& particle)
{
    // A particle that still carries an entity keeps its slot after its life has run out.
    return particle.life <= 0.0f && particle.entity == 0;
}

bool cameraShakeEnabled()
{
    static const nlohmann::json::json_pointer key("/gameplay/camera_shake");
    const nlohmann::json& document = GlobalSettings::instance().document;
    // Only an explicit boolean false turns the shake off; a missing or mistyped setting counts as
    // on.
    return !document.contains(key) || !document.at(key).is_boolean() || document.at(key).get<bool>();
}

} // namespace

AnimationPlayer::AnimationPlayer(RegionMap& map, SoundPlayer playSound)
    : map(&map), playSound(playSound ? std::move(playSound) : SoundPlayer(playCombatSound))
{
}

// Searches round from the hint: with 4 slots and a hint of 3 it tries 3, 0, 1, 2. A full pool
// grows by one, which can move the particles, so no reference into it may be held across a call.
int AnimationPlayer::freePoolSlot()
{
    const int size = static_cast<int>(pool.size());
    for (int i = 0; i < size; ++i) {
        const int slot = (poolHint + i) % size;
        if (isFreeSlot(pool[static_cast<std::size_t>(slot)])) {
            poolHint = slot;
            return slot;
        }
    }
    pool.emplace_back();
    return size;
}

int AnimationPlayer::freeChainSlot()
{
    const int size = static_cast<int>(chains.size());
    for (int i = 0; i < size; ++i) {
        const int slot = (chainHint + i) % size;
        if (chains[static_cast<std::size_t>(slot)].empty()) {
            chainHint = slot;
            return slot;
        }
    }
    chains.emplace_back();
    return size;
}

void AnimationPlayer::start(AbilityAnimation& animation)
{
    if (!animation.soundId.empty())
        playSound(animation.soundId, std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128));
    if (!animation.chainParticles) {
        for (const AnimationParticle& step : animation.steps)
            pool[static_cast<std::size_t>(freePoolSlot())] = step;
    } else if (!animation.steps.empty()) {
        // The first step decides for the whole animation: with the flag, 3 targets and 4 steps
        // give 3 chains of 4 particles, otherwise one chain of 4.
        const bool perTarget =
            !animation.targets.empty() && animation.steps.front().has(ParticleFlag::repeatEverySquare);
        const std::size_t chainCount = perTarget ? animation.targets.size() : 1;
        for (std::size_t c = 0; c < chainCount; ++c) {
            std::deque<AnimationParticle>& chain = chains[static_cast<std::size_t>(freeChainSlot())];
            for (AnimationParticle step : animation.steps) {
                if (perTarget)
                    step.position = animation.targets[c];
                // In a chain the end of one particle starts the next, so the steps' own delays are
                // dropped.
                step.delay = 0.0f;
                chain.push_back(std::move(step));
            }
        }
    }
    if (animation.blocking)
        blockingTime = animation.totalDuration;
    animation.started = true;
    shakeType = animation.shakeType;
    shakeDuration = animation.shakeDuration;
    shakePower = animation.shakePower;
    shakeBounces = animation.shakeBounces;
}

void AnimationPlayer::update(Manager& manager, float elapsedMs)
{
    const float t = elapsedMs * GlobalSettings::instance().animationSpeed;
    // Impact animations are collected and started after the loops, since start can enlarge pool
    // and chains and invalidate the references used there.
    std::vector<AbilityAnimation> impacts;
    for (AnimationParticle& particle : pool)
        updateParticle(particle, t, *map, impacts);
    for (std::deque<AnimationParticle>& chain : chains)
        if (!chain.empty())
            updateParticle(chain.front(), t, *map, impacts);
    for (std::deque<AnimationParticle>& chain : chains) {
        if (chain.empty() || chain.front().life > 0.0f)
            continue;
        finishParticleEntityMove(manager, *map, chain.front());
        // The overshoot of the one that ended comes off the next one's life, which starts at once.
        const float overshoot = chain.front().life;
        chain.pop_front();
        if (chain.empty())
            continue;
        AnimationParticle& next = chain.front();
        // An overshoot of -5 turns a life of 200 into 195; a life of 3 would become -2 and is set
        // just above zero, so the particle is not skipped. A chain moves on by one particle per
        // update at most.
        next.life += overshoot;
        if (next.life < 0.0f)
            next.life = 0.0001f;
        next.delay = 0.0f;
    }
    for (AbilityAnimation& impact : impacts)
        start(impact);
    // Runs on below zero while nothing blocks; start overwrites the value, so no debt carries over
    // to the next blocking animation.
    blockingTime -= t;
}

void AnimationPlayer::startFromQueue(float elapsedMs, std::deque<AbilityAnimation>& queue,
                                     bool ignoreBlocking)
{
    if (queue.empty() || (!ignoreBlocking && blockingTime > 0.0f))
        return;
    if (queue.front().started) {
        queue.pop_front();
        if (queue.empty())
            return;
    }
    AbilityAnimation& front = queue.front();
    // A delay of 40 with calls 16 ms apart leaves 24, then 8, and the animation starts on the
    // third call.
    if (front.startDelay > 0.0f) {
        // Real time: the animation speed does not shorten the wait.
        front.startDelay -= elapsedMs;
        if (front.startDelay > 0.0f)
            return;
    }
    start(front);
}

void AnimationPlayer::draw(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera, Manager& manager)
{
    const ParticleCanvas canvas = ParticleCanvas::fromAssets(camera.view);
    for (AnimationParticle& particle : pool)
        drawParticle(renderer, canvas, manager, *map, particle);
    for (std::deque<AnimationParticle>& chain : chains)
        if (!chain.empty())
            drawParticle(renderer, canvas, manager, *map, chain.front());
}

void AnimationPlayer::applyCameraShake(Kelvane::Camera2D& camera)
{
    if (shakeDuration <= 0.0f || !cameraShakeEnabled())
        return;
    Kelvane::CameraShakeSettings settings;
    settings.strength = shakePower;
    settings.unused = 20.0f;
    settings.deviation = 0.4f;
    settings.bounces = shakeBounces;
    settings.positionRange = {1.0f, 1.0f};
    // The duration is multiplied by 1000 for the camera, 0.5 becoming 500. Clearing it afterwards
    // keeps the same shake from starting again at the next drawing.
    camera.shake(shakeDuration * 1000.0f, settings);
    shakeType = 1;
    shakeDuration = 0.0f;
    shakePower = 0.0f;
    shakeBounces = 0;
}
