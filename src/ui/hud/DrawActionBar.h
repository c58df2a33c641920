#pragma once
// The ability bar at the bottom of the game screen: its slots, the twelve ability hotkeys of the page
// shown and the key that turns the page. Centred on wide windows, in the bottom-right corner otherwise.

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"

class DrawActionBar : public System
{
  public:
    explicit DrawActionBar(Manager& manager);

    // Advances the drag clock of the player's AbilityUser.
    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    // Called by input only.
    void handleHotkeys();

    // Laid out once, for the window and interface scale of the moment the system is built.
    Kelvane::Rect bar;

  private:
    // The building menu is open in a settlement of the player's faction: the bar gives way to it.
    bool inOwnSettlement() const;
};

// The building menu is open in a settlement of the player's faction, read under the world's locks.
bool buildingInOwnSettlement(Manager& manager);
