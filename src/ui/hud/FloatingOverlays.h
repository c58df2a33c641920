#pragma once
// Short-lived marks over the map: the facing arrow under each creature in sight, the damage numbers
// that rise and shrink over the struck tile, and the text of a skill's new level drifting up from
// the player.

#include "data/manager/ProgressNotice.h"
#include "data/manager/System.h"

class DrawAnimatedDirectionMark : public System
{
  public:
    explicit DrawAnimatedDirectionMark(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // Shared by every mark, 0 to 1000 ms.
    float animationTime = 0.0f;
};

class DrawDamageNumbers : public System
{
  public:
    explicit DrawDamageNumbers(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
};

class DrawSkillLevelUpAnimation : public System
{
  public:
    explicit DrawSkillLevelUpAnimation(Manager& manager) : System(manager) {}
    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

    // The text shown; an empty skill name shows none.
    ProgressNotice shown;
};
