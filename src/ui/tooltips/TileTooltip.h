#pragma once
// Tells the player what lies on a map tile. While the Look key is held over a tile it stacks a card
// per layer of the tile to its left: the layer's picture and name, and for the chosen layer its details.
// The wheel and Tab choose the layer of a deep tile; counters tell how many layers lie above and below
// the three cards shown. Until the key is first used a one-line hint names it. It also brightens the
// tile marker on the looked-at tile.

#include <glm/vec2.hpp>

#include "Kelvane/util/GridPosition.h"
#include "data/manager/System.h"

class TileTooltip : public System
{
  public:
    explicit TileTooltip(Manager& manager) : System(manager) {}

    void drawWorld(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // Interface pixels (y up) of the point beside the looked-at tile the cards hang from.
    glm::vec2 anchor{0.0f, 0.0f};
    // The chosen layer counted from the tile's top layer.
    int layerOffset = 0;
    // Set the first time the cards are drawn; the hint is not shown again in this game.
    bool hintDismissed = false;

  private:
    bool looking() const;
    void drawCards(Kelvane::Renderer& renderer, const Kelvane::GridPosition& tile);
    void drawHint(Kelvane::Renderer& renderer, const Kelvane::GridPosition& tile);
};
