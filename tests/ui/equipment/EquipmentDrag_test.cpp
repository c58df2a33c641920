/*
 * Drives the equipment tab with simulated pointer and key input and checks where items end up
 * after drags and clicks. Tests place items with wear for slots and carry for backpack cells, act
 * through driver(), then read back inSlot, inCell and screen.selection. A selection of -1 means
 * none, a low number is a worn slot, and 20 plus n is backpack cell n. Entity 0 stands for an
 * empty slot or cell. Putting an item on goes through a queue and needs a driver().frame() before
 * it shows, while other moves can be read right after the drag.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Armor.h"
#include "components/LightSource.h"
#include "ui/equipment/EquipmentTabSupport.h"

namespace {

class EquipmentDrag : public EquipmentTabTest
{
  protected:
    // Returns an item of type 14 with an Armor component, not yet placed: the caller has to put it
    // into a hand.
    int shield()
    {
        const int item = addItem("shield", 14, 5);
        manager.addComponent(item, Armor{});
        return item;
    }
};

TEST_F(EquipmentDrag, AHelmetDraggedOntoTheHeadIsWornAfterTheNextUpdate)
{
    const int helmet = addItem("helmet", 1, 0);
    carry(3, helmet);
    driver().drag(cellPoint(3), slotPoint(0));
    driver().frame();
    EXPECT_EQ(inSlot(0), static_cast<std::uint32_t>(helmet));
    EXPECT_EQ(inCell(3), 0u);
    EXPECT_EQ(screen.selection, -1);

    // Onto the boots it does not go, and nothing is asked of the equip system.
    const int cap = addItem("cap", 1, 1);
    carry(4, cap);
    driver().drag(cellPoint(4), slotPoint(15));
    // Checked before the next frame, which could use up a queued request and so hide it.
    EXPECT_TRUE(playerEquipment().equipQueue.empty());
    driver().frame();
    EXPECT_EQ(inCell(4), static_cast<std::uint32_t>(cap));
    EXPECT_EQ(inSlot(15), 0u);
    EXPECT_EQ(screen.selection, -1);
}

TEST_F(EquipmentDrag, AWornItemDraggedOntoAnEmptyCellLeavesItsSlotAtOnce)
{
    const int sword = addItem("sword", 13, 1);
    wear(8, sword);
    const int torch = addItem("torch", 13, 2);
    manager.addComponent(torch, LightSource{});
    wear(7, torch);
    driver().drag(slotPoint(8), cellPoint(5));
    EXPECT_EQ(inSlot(8), 0u);
    EXPECT_EQ(inCell(5), static_cast<std::uint32_t>(sword));

    // A light put away goes out.
    driver().drag(slotPoint(7), cellPoint(6));
    EXPECT_EQ(inCell(6), static_cast<std::uint32_t>(torch));
    EXPECT_FALSE(manager.getComponent<LightSource>(torch).lit);
}

TEST_F(EquipmentDrag, TheHandsSwapUnlessTheLeftHoldsAShield)
{
    struct HandCase
    {
        const char* name;
        bool shieldInLeft;
        // The expected outcome: true when both items trade slots, false when both stay where they
        // were.
        bool swapped;
    };
    for (const HandCase& c : {HandCase{"two weapons", false, true}, HandCase{"a shield", true, false}}) {
        SCOPED_TRACE(c.name);
        const int right = addItem("sword", 13, 1);
        const int left = c.shieldInLeft ? shield() : addItem("dagger", 13, 3);
        wear(7, left);
        wear(8, right);
        driver().drag(slotPoint(8), slotPoint(7));
        EXPECT_EQ(inSlot(7), static_cast<std::uint32_t>(c.swapped ? right : left));
        EXPECT_EQ(inSlot(8), static_cast<std::uint32_t>(c.swapped ? left : right));
        // Without a swap the selection only moves to the slot dropped on.
        EXPECT_EQ(screen.selection, c.swapped ? -1 : 7);
        if (!c.swapped) {
            // A second press on the selected slot takes its item off.
            driver().click(slotPoint(7));
            driver().frame();
            EXPECT_EQ(inSlot(7), 0u);
            // The shield taken off lands in the first cell, which is empty at this point.
            EXPECT_EQ(inCell(0), static_cast<std::uint32_t>(left));
        }
        // Clears both hands and the cell the shield went to, so that the next case does not start
        // with leftovers.
        wear(7, 0);
        wear(8, 0);
        carry(0, 0);
    }
}

TEST_F(EquipmentDrag, EqualStacksMergeAndTheirUnitsAreWholeOnceTheDestroyingSystemRan)
{
    const int bread = addItem("bread", 16, 2, 4);
    const int more = addItem("bread", 16, 2, 3);
    const int apple = addItem("apple", 16, 3, 2);
    carry(0, bread);
    carry(1, more);
    carry(2, apple);
    // Taken before the merge, so that units lost or doubled while one stack is emptied into the
    // other would show up as a change.
    const ItemLedger before = takeItemLedger(manager);

    driver().drag(cellPoint(0), cellPoint(1));
    driver().frame();
    // The stack dropped on is the one that survives, with 3 + 4 = 7 units.
    EXPECT_EQ(manager.getComponent<Stackable>(more).count, 7);
    EXPECT_EQ(inCell(0), 0u);
    EXPECT_EQ(ledgerChanges(before, takeItemLedger(manager)), std::vector<std::string>{});

    // Different things swap places instead.
    driver().drag(cellPoint(1), cellPoint(2));
    EXPECT_EQ(inCell(1), static_cast<std::uint32_t>(apple));
    EXPECT_EQ(inCell(2), static_cast<std::uint32_t>(more));
    EXPECT_EQ(manager.getComponent<Stackable>(apple).count, 2);
}

TEST_F(EquipmentDrag, EitherShiftOverACarriedItemShowsTheWornOneItWouldReplace)
{
    const int helmet = addItem("worn_helmet", 1, 0);
    wear(0, helmet);
    const int cap = addItem("carried_cap", 1, 1);
    carry(3, cap);
    for (const SDL_Keycode shift : {SDLK_LSHIFT, SDLK_RSHIFT}) {
        SCOPED_TRACE(shift == SDLK_LSHIFT ? "left shift" : "right shift");
        driver().moveTo(cellPoint(3));
        driver().keyDown(shift);
        // This frame lets the pointer position and the held key take effect; the texts are
        // recorded only from the following one.
        driver().frame();
        std::vector<std::string> texts;
        Kelvane::Renderer::observeTexts([&](const std::string& text, const Kelvane::Rect&) { texts.push_back(text); });
        driver().frame();
        // The observer holds a reference to texts, which dies at the end of this pass, so it has
        // to be removed before then.
        Kelvane::Renderer::observeTexts(nullptr);
        // Released within the pass, so that the second round proves the right shift works without
        // the left one.
        driver().keyUp(shift);
        driver().frame();
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("worn_helmet")), texts.end())
            << "the worn helmet's card stands beside the carried cap's";
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("carried_cap")), texts.end());
    }
}

TEST_F(EquipmentDrag, AShiftPressAndAPressUnderAPopupSelectNothingButAReleaseStillLands)
{
    const int helmet = addItem("helmet", 1, 0);
    carry(0, helmet);

    driver().keyDown(SDLK_LSHIFT);
    driver().click(cellPoint(0));
    driver().keyUp(SDLK_LSHIFT);
    driver().frame();
    EXPECT_EQ(screen.selection, -1);

    // A nonzero entity here means the salvage popup is open for that item; 0 closes it again.
    screen.salvageConfirmEntity = static_cast<std::uint32_t>(helmet);
    driver().click(cellPoint(0));
    EXPECT_EQ(screen.selection, -1);
    screen.salvageConfirmEntity = 0;

    // A drag begun before the popup opened still ends where it is released.
    driver().moveTo(cellPoint(0));
    driver().press();
    driver().frame();
    // The press alone already selects cell 0, as 20 + 0. If it had not registered, the release
    // below would have no drag to finish.
    ASSERT_EQ(screen.selection, 20);
    screen.salvageConfirmEntity = static_cast<std::uint32_t>(helmet);
    driver().moveTo(cellPoint(7));
    driver().frame();
    driver().release();
    driver().frame();
    EXPECT_EQ(inCell(7), static_cast<std::uint32_t>(helmet));
    EXPECT_EQ(inCell(0), 0u);
}

TEST_F(EquipmentDrag, ARightClickDropsTheSelection)
{
    carry(0, addItem("helmet", 1, 0));
    driver().click(cellPoint(0));
    ASSERT_EQ(screen.selection, 20);
    driver().moveTo(cellPoint(9));
    // Button 3 is the right one. It goes down over cell 9, away from the selected cell 0, so the
    // selection is dropped wherever the item lies.
    driver().press(3);
    driver().frame();
    driver().release(3);
    driver().frame();
    EXPECT_EQ(screen.selection, -1);
}

} // namespace
