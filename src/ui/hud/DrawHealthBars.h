#pragma once
// The health bars of wounded creatures standing still and the progress bars of unfinished
// constructions on the viewed level; hovering a tile adds the numbers.

#include "data/manager/System.h"

class DrawHealthBars : public System
{
  public:
    explicit DrawHealthBars(Manager& manager) : System(manager) {}

    int update(float) override { return 1; }
    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;

  private:
    void drawCreatures(Kelvane::Renderer& renderer);
    void drawConstructions(Kelvane::Renderer& renderer);
    // Constructions of the player's own settlement show even where the player cannot see them.
    bool inOwnSettlement() const;
};
