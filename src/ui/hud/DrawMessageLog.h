#pragma once
// The message log panel in the bottom-left corner: two tabs (the game's messages and the second log),
// the newest lines at the bottom, a scroll bar and the wheel to read back.

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Scroll.h"
#include "data/manager/System.h"

class MessageLog;

class DrawMessageLog : public System
{
  public:
    // Lays the panel out for the window and interface scale of the moment; it stays so.
    explicit DrawMessageLog(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // The tab's picture this frame: chosen, hovered or plain.
    int tabImage(int tab) const;

    Kelvane::Rect panel;
    Kelvane::Rect firstTab;
    Kelvane::Rect secondTab;
    Kelvane::Scroll scroll{Kelvane::Rect(), false};
    int activeTab = 0;
    // Only a tab that is not the active one counts as hovered; -1 none.
    int hoveredTab = -1;

  private:
    const MessageLog& shownLog() const;
    void chooseTab(int tab);
};
