#include <functional>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Food.h"
#include "components/LightSource.h"
#include "data/entities/EntityDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

class EquipmentItemKeys : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        messages.messages[116] =
            Kelvane::TextLabel("{} is broken.", Kelvane::Color(230, 190, 90, 255), 0);
        EntityDatabase::instance().putDefinition({{"id", "keys_crown"}, {"name", "Crown"}, {"craftable", {{"time", 5}}}});
    }
    void TearDown() override
    {
        KeyBindings::instance().clearMarks();
        ItemScreenTest::TearDown();
    }

    // One input pass of the tab with the gameplay key marked as pressed.
    void pressKey(GameplayKey key)
    {
        input.beginFrame();
        KeyBindings::instance().markAction(key);
        screen.input();
    }
    Actor& actor() { return manager.getComponent<Actor>(player); }

    EquipmentScreen screen{manager};
};

TEST_F(EquipmentItemKeys, EachKeyActsOnTheSelectedItemForTheShownEntity)
{
    struct KeyCase
    {
        const char* name;
        // Makes the item and puts it in its place; returns the selection.
        std::function<int(int& item)> place;
        GameplayKey key;
        std::function<void(int item)> expect;
        int selectionAfter;
    };
    const KeyCase cases[] = {
        {"the equip key wears a carried helmet",
         [this](int& item) {
             item = addItem("helmet", 1, 0);
             playerEquipment().backpack[2] = static_cast<std::uint32_t>(item);
             return 22;
         },
         31,
         [this](int item) {
             EXPECT_EQ(playerEquipment().equipQueue, (ItemQueue{static_cast<std::uint32_t>(item)}));
             EXPECT_EQ(playerEquipment().equipTargetSlot, 0);
         },
         -1},
        {"the equip key takes a worn helmet off",
         [this](int& item) {
             item = addItem("helmet", 1, 0);
             playerEquipment().slots[0] = static_cast<std::uint32_t>(item);
             return 0;
         },
         31, [this](int) { EXPECT_EQ(playerEquipment().unequipSlotIndex, 0); }, -1},
        {"a broken helmet is named in the log and stays",
         [this](int& item) {
             item = addItem("helmet", 1, 0);
             manager.getComponent<Name>(item).name = "Helm [of] {} doom";
             Durability worn;
             worn.current = 0;
             manager.addComponent(item, worn);
             playerEquipment().backpack[0] = static_cast<std::uint32_t>(item);
             return 20;
         },
         31,
         [this](int) {
             EXPECT_TRUE(playerEquipment().equipQueue.empty());
             ASSERT_FALSE(MessageLog::instance().lines.empty());
             const std::string line = MessageLog::instance().lines.back().text;
             EXPECT_NE(line.find("is broken."), std::string::npos) << line;
             EXPECT_NE(line.find("Helm [[of] {} doom"), std::string::npos) << "the name is shown as written: " << line;
         },
         -1},
        {"the drop key drops",
         [this](int& item) {
             item = addItem("bread", 16, 2, 3);
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         32,
         [this](int item) {
             EXPECT_EQ(playerEquipment().dropQueue, (ItemQueue{static_cast<std::uint32_t>(item)}));
         },
         -1},
        {"a carried torch is not lit from here",
         [this](int& item) {
             item = addItem("torch", 13, 2);
             LightSource dark;
             dark.lit = false;
             manager.addComponent(item, dark);
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         37, [this](int item) { EXPECT_FALSE(manager.getComponent<LightSource>(item).lit); },
         21},
        {"a held torch is lit",
         [this](int& item) {
             item = addItem("torch", 13, 2);
             LightSource dark;
             dark.lit = false;
             manager.addComponent(item, dark);
             playerEquipment().slots[8] = static_cast<std::uint32_t>(item);
             return 8;
         },
         37, [this](int item) { EXPECT_TRUE(manager.getComponent<LightSource>(item).lit); }, -1},
        {"bread is eaten",
         [this](int& item) {
             item = addItem("bread", 16, 2, 3);
             manager.addComponent(item, Food{});
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         30,
         [this](int item) {
             ASSERT_FALSE(actor().actionQueue.empty());
             EXPECT_EQ(actor().actionQueue.front().name, "Eat");
             EXPECT_EQ(actor().actionQueue.front().target, item);
         },
         -1},
        {"a crown below mythic is salvaged at once",
         [this](int& item) {
             item = addItem("keys_crown", 3, 4);
             manager.getComponent<Item>(item).rarity = 3;
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         26,
         [this](int item) {
             ASSERT_FALSE(actor().actionQueue.empty());
             EXPECT_EQ(actor().actionQueue.front().name, "Salvage");
             EXPECT_EQ(actor().actionQueue.front().target, item);
             EXPECT_EQ(screen.salvageConfirmEntity, 0u);
         },
         -1},
        {"a mythic crown asks first",
         [this](int& item) {
             item = addItem("keys_crown", 3, 4);
             manager.getComponent<Item>(item).rarity = 4;
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         26,
         [this](int item) {
             EXPECT_EQ(screen.salvageConfirmEntity, static_cast<std::uint32_t>(item));
             EXPECT_TRUE(actor().actionQueue.empty());
         },
         21},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        playerEquipment() = Equipment{};
        actor().actionQueue.clear();
        screen.salvageConfirmEntity = 0;
        int item = 0;
        screen.selection = c.place(item);
        pressKey(c.key);
        c.expect(item);
        EXPECT_EQ(screen.selection, c.selectionAfter);
    }
}

TEST_F(EquipmentItemKeys, TheHoldKeyRepeatsASalvageAndTheRestKeyQueuesLast)
{
    const int crown = addItem("keys_crown", 3, 4);
    playerEquipment().backpack[0] = static_cast<std::uint32_t>(crown);
    actor().actionQueue.assign(1, Action(7, "Move"));
    screen.selection = 20;
    input.beginFrame();
    input.pressKey(SDLK_LALT);
    KeyBindings::instance().markAction(26);
    screen.input();
    input.releaseKey(SDLK_LALT);
    ASSERT_EQ(actor().actionQueue.size(), 2u);
    EXPECT_EQ(actor().actionQueue.front().name, "Salvage");
    EXPECT_TRUE(actor().actionQueue.front().repeat);

    pressKey(18);
    EXPECT_EQ(actor().actionQueue.back().name, "Rest");
}

} // namespace
