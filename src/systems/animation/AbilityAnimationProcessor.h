#pragma once
// Plays the ability animations the game queues on the Manager: one at a time from the waiting queue,
// which holds while a blocking animation runs, and alongside it from the immediate queue. It holds the
// player's keyboard for as long as a blocking animation runs.

#include "data/manager/System.h"
#include "systems/animation/AnimationPlayer.h"

class SystemFactoryTable;

class AbilityAnimationProcessor : public System
{
  public:
    AbilityAnimationProcessor(Manager& manager, RegionMap& map, AnimationPlayer::SoundPlayer playSound = {});

    // 0 while the world map is shown (nothing advances), else 1.
    int update(float elapsedMs) override;
    // Draws the particles, then applies the shake of the last started animation.
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    AnimationPlayer player;
};

// The factory of the processor, playing on the game's region map.
void installAnimationSystems(SystemFactoryTable& table);
