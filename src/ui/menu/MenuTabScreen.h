#pragma once
// A tab of the in-game menu: a system the menu owns and calls itself, never registered with the
// Manager. Besides the system's slots a tab is laid out on the menu's content panel before each drawing,
// reset whenever the menu closes, and offered Escape before the menu closes on it.

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"

namespace Kelvane {
class Renderer;
}

class MenuTabScreen : public System
{
  public:
    explicit MenuTabScreen(Manager& manager) : System(manager) {}

    // Every frame before drawUI, with the menu's content panel.
    virtual void layout(const Kelvane::Rect& content, Kelvane::Renderer& renderer, float scale) {}
    // The menu closed: the tab forgets what it showed (selections, scrolls, popups).
    virtual void reset() {}
    // Escape was pressed: true when the tab used it itself (a popup or a chooser closed, a selection
    // dropped), so the menu stays open.
    virtual bool takeEscape() { return false; }
    // Before each input pass: whether the tab is the one shown; a tab that caches what it shows
    // makes it afresh when shown again.
    virtual void setShown(bool shown) {}
};
