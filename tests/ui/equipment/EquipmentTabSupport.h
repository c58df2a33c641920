#pragma once
// The equipment tab as the menu runs it, on the item screens' fixture: laid out on the menu's content
// panel each frame, after the item systems in the game's order, driven by SDL events.

#include <cmath>
#include <memory>

#include "systems/crafting/DestroyItem.h"
#include "systems/items/Drop.h"
#include "systems/items/Equip.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemScreenTestSupport.h"

// The menu's part in the tab's frame: the tab is laid out on the content panel before it draws.
class EquipmentTabHost : public System
{
  public:
    EquipmentTabHost(Manager& manager, EquipmentScreen& screen) : System(manager), screen(screen) {}
    int update(float elapsedMs) override { return screen.update(elapsedMs); }
    void input() override { screen.input(); }
    void drawUI(Kelvane::Renderer& renderer) override
    {
        const GlobalSettings& settings = GlobalSettings::instance();
        const float s = settings.getUiScale();
        const glm::vec2 window = settings.resolutionSize();
        screen.layout(Kelvane::Rect(std::floor(4.0f * s), std::floor(4.0f * s), window.x - std::floor(7.0f * s),
                                    window.y - std::floor(25.0f * s)),
                      renderer, s);
        screen.drawUI(renderer);
    }

  private:
    EquipmentScreen& screen;
};

class EquipmentTabTest : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        // The window as the fixture set it.
        driverHolder = std::make_unique<ItemScreenInput>(manager, renderer, settings.resolutionSize());
        // The item systems in the game's order, then the tab.
        driver().run(destroy);
        driver().run(drop);
        driver().run(equip);
        driver().run(host);
        driver().frame();
    }
    void TearDown() override
    {
        driverHolder.reset();
        ItemScreenTest::TearDown();
    }

    glm::vec2 slotPoint(int slot) const
    {
        return equipmentSlotRect(screen.equipmentPanelRect, slot, screen.cellSize).center();
    }
    glm::vec2 cellPoint(int entry) const
    {
        return inventoryCellRect(screen.cellSize, entry, screen.backpackPanelRect).center();
    }
    void carry(int entry, int item) { playerEquipment().backpack[static_cast<std::size_t>(entry)] = item; }
    void wear(int slot, int item) { playerEquipment().slots[static_cast<std::size_t>(slot)] = item; }
    std::uint32_t inCell(int entry) { return playerEquipment().backpack[static_cast<std::size_t>(entry)]; }
    std::uint32_t inSlot(int slot) { return playerEquipment().slots[static_cast<std::size_t>(slot)]; }

    EquipmentScreen screen{manager};
    DestroyItem destroy{manager};
    Drop drop{manager};
    Equip equip{manager};
    EquipmentTabHost host{manager, screen};
    std::unique_ptr<ItemScreenInput> driverHolder;
    ItemScreenInput& driver() { return *driverHolder; }
};
