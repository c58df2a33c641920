#pragma once
// Draws the world: every loaded level of the region from the lowest one in view up to the level the
// player looks at, with a veil over each level below it, and keeps the camera on the player. Also
// advances what that drawing needs each frame (sway timers, map animations, areas, the hidden look).

#include "data/manager/System.h"

class DrawGlyph : public System
{
  public:
    explicit DrawGlyph(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    // "+" and "-" raise and lower the viewed level by one, within 0 to 4.
    void input() override;

    // The entity the camera follows; 0 follows the player.
    static int& cameraTarget();
};
