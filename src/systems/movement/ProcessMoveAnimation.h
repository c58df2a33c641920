#pragma once
// Plays the glides that steps and bumps start: advances each running MoveAnimation, ends it when it is
// complete (the entity's layer shown again), and draws each gliding entity between its two tiles with
// a small hop, a bump turning back half way, and the camera following the player.

#include "components/MoveAnimation.h"
#include "data/manager/System.h"

class ProcessMoveAnimation : public System
{
  public:
    explicit ProcessMoveAnimation(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // True when the animation is complete and its end applied.
    bool finishStep(int entity, const MoveAnimation& animation);

    // Drives the facing marker's frame; wraps every second.
    float markerClock = 0.0f;
    // The entity the camera follows; 0 the player.
    int followedEntity = 0;
};
