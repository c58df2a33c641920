#pragma once
// The box of the items lying on the tile the player goes to pick up from: it opens by itself when such
// a pick-up heads the player's queue in normal play, lists the items in a scrolling grid with their
// cards, takes one on a click or all at once, and closes when the tile is empty.

#include <vector>

#include "Kelvane/util/GridPosition.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/Scroll.h"
#include "ui/BaseScreen.h"

class DrawItemPickup : public BaseScreen
{
  public:
    explicit DrawItemPickup(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    // Drops every queued action of the player's, then hands the input back.
    void close() override;

    // The items on the tile, in layer order.
    std::vector<int> itemsOn(const Kelvane::GridPosition& tile) const;
    // Picks up those of `items` that still lie on `tile`: one taken meanwhile, by a click or by
    // someone else, is not taken again.
    void takeAll(const std::vector<int>& items, const Kelvane::GridPosition& tile);

    Kelvane::Scroll scroll;
    Kelvane::Button button;
    // Where the grid was drawn last, for tests and the play scripts.
    std::vector<Kelvane::Rect> slots;
    Kelvane::Rect panel;
};
