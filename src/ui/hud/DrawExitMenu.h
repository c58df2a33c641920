#pragma once
// What Escape does on the game screen: it first backs out of whatever the player is doing (orders to a
// party member, a chosen ability, an open overlay); in normal play it opens a small centred menu with
// settings, back to the main menu, quit and resume. The buttons only set the player's input state; the
// settings overlay and the game screen act on it.

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"

class DrawExitMenu : public System
{
  public:
    explicit DrawExitMenu(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // Laid out once, for the window and interface scale of the moment the system is built.
    Kelvane::Rect panel;
    Kelvane::Rect settingsButton;
    Kelvane::Rect mainMenuButton;
    Kelvane::Rect quitButton;
    Kelvane::Rect resumeButton;
    // Never drawn: with debugging on, a click in the gap above the resume button also resumes.
    Kelvane::Rect debugStrip;

    // As the latest input step in the open menu found the pointer.
    bool settingsHovered = false;
    bool mainMenuHovered = false;
    bool quitHovered = false;
    bool resumeHovered = false;
    bool debugStripHovered = false;
};
