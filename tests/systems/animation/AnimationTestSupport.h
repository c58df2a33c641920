#pragma once
// A small world for the animation player: a registry with the game's components, one 192 x 192 level
// at z 0, the sounds the player asked for, and the settings and services the tests change put back.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/maps/RegionMap.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "systems/animation/AnimationPlayer.h"

class AnimationWorld
{
  public:
    AnimationWorld()
    {
        manager.registerComponents();
        map.setLevelMap(LocalMap(), {0, 0, 0});
    }
    ~AnimationWorld()
    {
        settings.animationSpeed = savedSpeed;
        settings.graphics3d = saved3d;
        settings.document = savedDocument;
        EntityDatabase::instance().setServices(savedServices);
        EntityDatabase::instance().setAnimations({});
    }
    AnimationWorld(const AnimationWorld&) = delete;
    AnimationWorld& operator=(const AnimationWorld&) = delete;

    void setPlayer(int entity)
    {
        EntityServices services = savedServices;
        services.playerEntity = [entity] { return entity; };
        EntityDatabase::instance().setServices(services);
    }

    AnimationPlayer::SoundPlayer soundRecorder()
    {
        return [this](const std::string& id, int volume) { sounds.emplace_back(id, volume); };
    }

    GlobalSettings& settings = GlobalSettings::instance();
    const float savedSpeed = settings.animationSpeed;
    const bool saved3d = settings.graphics3d;
    const nlohmann::json savedDocument = settings.document;
    const EntityServices savedServices = EntityDatabase::instance().services();
    Manager manager;
    RegionMap map;
    Kelvane::InputManager input;
    std::vector<std::pair<std::string, int>> sounds;
};

// A particle standing on `at` for `life` ms.
inline AnimationParticle standingParticle(Kelvane::GridPosition at, float life, float delay = 0.0f)
{
    AnimationParticle particle;
    particle.position = at;
    particle.life = life;
    particle.delay = delay;
    return particle;
}

// An animation of the given particles; blocking for `total` ms when that is above 0.
inline AbilityAnimation animationOfSteps(std::vector<AnimationParticle> steps, float total = 0.0f,
                                         bool chained = false)
{
    AbilityAnimation animation;
    animation.steps = std::move(steps);
    animation.totalDuration = total;
    animation.blocking = total > 0.0f;
    animation.chainParticles = chained;
    return animation;
}
