#pragma once
// Two helps for whoever debugs the game, silent unless debugging is on in the settings: F1 sends the
// camera from actor to actor (and shows the whole map), F2 brings it back to the player; a corner text
// tells the hovered tile, the world tile and the clock.

#include "data/manager/System.h"

class DebugCameraFollow : public System
{
  public:
    explicit DebugCameraFollow(Manager& manager) : System(manager) {}

    void input() override;
};

class DebugTilePosition : public System
{
  public:
    explicit DebugTilePosition(Manager& manager) : System(manager) {}

    void drawUI(Kelvane::Renderer& renderer) override;
};
