#pragma once
// The small windows the crafting tab opens over itself, and the one that asks before an order placed
// with a crafter is called off: confirming gives the player back what was handed over and stops the
// crafter's work on it.

#include <string>

#include "data/history/BuildingInstance.h"

namespace Kelvane {
class Renderer;
}
class Manager;

class BasePopup
{
  public:
    virtual ~BasePopup() = default;
    // Hides the popup and forgets what it was about.
    virtual void close() = 0;
    // Keys; true when the popup's action was carried out.
    virtual bool input(Manager& manager) = 0;
    // Draws the window and takes its buttons; returns the confirmed flag.
    virtual bool draw(Kelvane::Renderer& renderer, Manager& manager) = 0;

    bool shown = false;
    bool confirmed = false;
    std::string message;
    std::string title;
};

class CancelOrderConfirm : public BasePopup
{
  public:
    void open(const CraftingOrder& offered, Manager& manager);
    void close() override;
    bool input(Manager& manager) override;
    bool draw(Kelvane::Renderer& renderer, Manager& manager) override;
    // Calls the order off as the registry holds it now: a finished or vanished order, or one placed by
    // someone else, is left alone (false). The refund is what was handed over, built into the returned
    // piece of work or given loose, into the pack or else onto the player's tile.
    bool cancelOrder(Manager& manager);

    CraftingOrder order;
};
