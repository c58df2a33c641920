#pragma once
// Zooms the map with the mouse wheel: the tile size moves 16 pixels a step over a quarter of a second
// while the camera stays on the player.

#include "data/manager/System.h"

class ZoomView : public System
{
  public:
    explicit ZoomView(Manager& manager) : System(manager) {}

    int update(float elapsedMs) override;
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void input() override;

    // 0 to 1000 through a step.
    float progress = 0.0f;
    // Tile sizes in pixels; equal while no step runs.
    int fromSize = 0;
    int toSize = 0;
};
