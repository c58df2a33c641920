#pragma once
// The in-game menu: one system drawn over the local map, full window, owning the seven tab screens and
// switching between them by their keys and by the tab strip. While it is open the player's state is
// 31, which keeps the other input systems quiet. The world map tab doubles as the travel screen: while
// the player stands in no region the menu cannot be closed.
//
// A tab that fails is caught here: its failure is logged once, it shows nothing that frame, and the
// keys that close the menu keep working.

#include <array>
#include <memory>
#include <set>
#include <string>

#include "Kelvane/render/Rect.h"
#include "data/manager/System.h"
#include "ui/menu/GameMenuTab.h"
#include "ui/menu/MenuTabScreen.h"

class WorldMapScreen;

class GameMenuSystem : public System
{
  public:
    explicit GameMenuSystem(Manager& manager);
    ~GameMenuSystem() override;

    int update(float elapsedMs) override;
    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;

    // Every way of closing goes through here: the tabs forget their transient state.
    void closeMenu();

    WorldMapScreen& worldMap();
    MenuTabScreen& tab(int index) { return *tabs[static_cast<std::size_t>(index)]; }
    // Puts a screen in place of a tab (tab 0 stays the world map).
    void replaceTab(int index, std::unique_ptr<MenuTabScreen> screen);

    // The slot of a tab in the strip as last laid out; slot 6 is laid out even while hidden.
    const Kelvane::Rect& tabSlot(int index) const { return slots[static_cast<std::size_t>(index)]; }

    bool menuOpen = false;
    Kelvane::Rect contentRect;
    int currentTab = 0;

  private:
    void drawTabBar(Kelvane::Renderer& renderer);
    void drawCloseButton(Kelvane::Renderer& renderer, glm::vec2 corner, float depth);
    void handleTabKeys();
    void handleExitKey();
    bool insideRegion() const;
    // Runs one slot of the current tab; a failure is logged once per tab and text and ends the slot.
    template <typename Slot> void runTab(const char* slotName, Slot slot);

    std::array<std::unique_ptr<MenuTabScreen>, kGameMenuTabCount> tabs;
    std::array<Kelvane::Rect, kGameMenuTabCount> slots{};
    std::set<std::string> reportedFailures;
};
