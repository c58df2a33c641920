/*
 * Feeds single key presses to an equipment screen and checks what each does with the selected
 * item. A test puts an item into the player's Equipment, sets screen.selection, marks a binding or
 * presses a raw key, and runs screen.input(). No update follows, so many results are read as
 * requests: equipQueue, dropQueue, unequipSlotIndex or the actor's actionQueue. Lighting a torch
 * and readying an ability show at once. The selection is a slot index, or 20 plus the backpack
 * index, and -1 once it is cleared.
 */
#include <functional>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Durability.h"
#include "components/Food.h"
#include "components/AbilityUser.h"
#include "components/LightSource.h"
#include "components/LiquidSource.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "components/Producer.h"
#include "components/Usable.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/entities/EntityDatabase.h"
#include "systems/input/KeyBindings.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/items/ItemScreenTestSupport.h"

namespace {

class EquipmentItemKeys : public ItemScreenTest
{
  protected:
    void SetUp() override
    {
        ItemScreenTest::SetUp();
        // The text the broken helmet case looks for. Its {} is where the item's name goes in.
        messages.messages[116] =
            Kelvane::TextLabel("{} is broken.", Kelvane::Color(230, 190, 90, 255), 0);
        // The salvage cases add their items under this same id, keys_crown, so they have a
        // definition with a craftable entry behind them.
        EntityDatabase::instance().putDefinition({{"id", "keys_crown"}, {"name", "Crown"}, {"craftable", {{"time", 5}}}});
    }
    void TearDown() override
    {
        // The bindings are a singleton that outlives the fixture, so a mark left here would reach
        // the next test.
        KeyBindings::instance().clearMarks();
        ItemScreenTest::TearDown();
    }

    // One input pass of the tab with the gameplay key marked as pressed.
    void pressKey(GameplayKey key)
    {
        // The frame has to begin before the key is marked, and the mark has to be there before the
        // screen reads its input.
        input.beginFrame();
        KeyBindings::instance().markAction(key);
        screen.input();
    }
    Actor& actor() { return manager.getComponent<Actor>(player); }

    // One screen serves a whole test, so its selection and popups carry over from case to case
    // unless they are reset by hand.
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
        // -1 when the key used up the selection, or the value place returned when the key was
        // refused and the item stays selected.
        int selectionAfter;
    };
    const KeyCase cases[] = {
        {"the equip key wears a carried helmet",
         [this](int& item) {
             item = addItem("helmet", 1, 0);
             playerEquipment().backpack[2] = static_cast<std::uint32_t>(item);
             // Backpack index 2 is selection 20 + 2 = 22.
             return 22;
         },
         31,
         [this](int item) {
             EXPECT_EQ(playerEquipment().equipQueue, (ItemQueue{static_cast<std::uint32_t>(item)}));
             // The queue names the item and the target slot says where it goes: slot 0 for this
             // helmet.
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
             // The name holds both a bracket and a {} on purpose: each could be taken for markup
             // or a placeholder when the message is put together.
             manager.getComponent<Name>(item).name = "Helm [of] {} doom";
             Durability worn;
             // Nothing left of its durability is what makes the helmet broken, so the equip key
             // must refuse it.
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
             // The opening bracket is doubled in the stored line, while the {} from the name stays
             // as it is and is not filled in.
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
        {"a stack in the split popup stays in the pack",
         [this](int& item) {
             item = addItem("bread", 16, 2, 3);
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             // With the popup open on this very stack the drop key has to leave it alone;
             // otherwise the stack could go while its split is still being decided.
             screen.splitStackPopup.open(static_cast<std::uint32_t>(item), player);
             return 21;
         },
         32,
         [this](int item) {
             EXPECT_TRUE(playerEquipment().dropQueue.empty());
             EXPECT_EQ(screen.splitStackPopup.splitStackEntity, static_cast<std::uint32_t>(item));
         },
         21},
        {"the equip key takes a carried torch into the left hand",
         [this](int& item) {
             item = addItem("torch", ItemHelper::kToolType, 2);
             manager.addComponent(item, LightSource{});
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         31,
         [this](int item) {
             EXPECT_EQ(playerEquipment().equipQueue, (ItemQueue{static_cast<std::uint32_t>(item)}));
             // A light goes to the left hand, even though it is of the tool type.
             EXPECT_EQ(playerEquipment().equipTargetSlot, ItemHelper::kLeftHand);
         },
         -1},
        {"clean water is used to clean up",
         [this](int& item) {
             item = addItem("flask", 17, 2);
             manager.addComponent(item, LiquidSource(1, 3));
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         40,
         [this](int item) {
             // An ASSERT here leaves only this lambda, not the whole test. It keeps front() from
             // being called on an empty queue.
             ASSERT_FALSE(actor().actionQueue.empty());
             EXPECT_EQ(actor().actionQueue.front().name, "Clean");
             EXPECT_EQ(actor().actionQueue.front().target, item);
         },
         -1},
        {"water spilled over the map is not",
         [this](int& item) {
             item = addItem("flask", 17, 2);
             LiquidSource spilled(1, 3);
             // The only difference from the case before: the same flask, but open, so nothing is
             // queued and the selection stays.
             spilled.open = true;
             manager.addComponent(item, spilled);
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             return 21;
         },
         40, [this](int) { EXPECT_TRUE(actor().actionQueue.empty()); }, 21},
        {"a carried torch is not lit from here",
         [this](int& item) {
             item = addItem("torch", ItemHelper::kToolType, 2);
             LightSource dark;
             dark.lit = false;
             manager.addComponent(item, dark);
             playerEquipment().backpack[1] = static_cast<std::uint32_t>(item);
             // Same dark torch as in the next case, only in the pack: 21 is backpack index 1.
             // There it stays dark, and the selection is kept.
             return 21;
         },
         37, [this](int item) { EXPECT_FALSE(manager.getComponent<LightSource>(item).lit); },
         21},
        {"a held torch is lit",
         [this](int& item) {
             item = addItem("torch", ItemHelper::kToolType, 2);
             LightSource dark;
             dark.lit = false;
             manager.addComponent(item, dark);
             playerEquipment().slots[ItemHelper::kLeftHand] = static_cast<std::uint32_t>(item);
             // The slot index is itself the selection, with no 20 added, because the torch is held
             // and not carried.
             return ItemHelper::kLeftHand;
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
             // One below the rarity of 4 that asks for confirmation in the next case, so the two
             // cases pin the border from both sides.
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
             // The popup only remembers the item. No action is queued, and the selection stays
             // while the question is open.
             EXPECT_EQ(screen.salvageConfirmEntity, static_cast<std::uint32_t>(item));
             EXPECT_TRUE(actor().actionQueue.empty());
         },
         21},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset has to come before place, which fills the backpack and in one case opens the
        // split popup. The items of earlier cases still exist, but nothing holds them any more.
        playerEquipment() = Equipment{};
        actor().actionQueue.clear();
        screen.salvageConfirmEntity = 0;
        screen.splitStackPopup = SplitStackPopup{};
        int item = 0;
        screen.selection = c.place(item);
        pressKey(c.key);
        c.expect(item);
        // Runs even when an ASSERT inside expect gave up early.
        EXPECT_EQ(screen.selection, c.selectionAfter);
    }
}

TEST_F(EquipmentItemKeys, TheHoldKeyRepeatsASalvageAndTheRestKeyQueuesLast)
{
    const int crown = addItem("keys_crown", 3, 4);
    playerEquipment().backpack[0] = static_cast<std::uint32_t>(crown);
    // An action already waiting shows where new ones go: the salvage lands ahead of the move, the
    // rest behind it.
    actor().actionQueue.assign(1, Action(7, "Move"));
    screen.selection = 20;
    // Written out instead of using pressKey, so that left alt can go down inside the same frame as
    // the salvage key.
    input.beginFrame();
    input.pressKey(SDLK_LALT);
    KeyBindings::instance().markAction(26);
    screen.input();
    // Let go before the next press, so that the rest key is not read with left alt held.
    input.releaseKey(SDLK_LALT);
    ASSERT_EQ(actor().actionQueue.size(), 2u);
    EXPECT_EQ(actor().actionQueue.front().name, "Salvage");
    EXPECT_TRUE(actor().actionQueue.front().repeat);

    pressKey(18);
    EXPECT_EQ(actor().actionQueue.back().name, "Rest");
}

TEST_F(EquipmentItemKeys, ProductionRepairAndUseKeysActOnTheSelectedItem)
{
    CharacterDatabase& characters = CharacterDatabase::instance();
    // A copy, because the list belongs to a singleton and is put back at the end of the test.
    const std::vector<ProductionAction> savedActions = characters.productionActions;
    ProductionAction milking;
    milking.id = "keys_milk";
    milking.equipment = true;
    milking.actionKey = SDLK_m;
    ProductionAction mending;
    mending.id = "keys_mend";
    mending.equipment = true;
    mending.durability = 5;
    mending.actionKey = SDLK_r;
    // Copied from milking, so it has the same key and differs only by its id and the race it is
    // limited to.
    ProductionAction forbidden = milking;
    forbidden.id = "keys_forbidden_milk";
    forbidden.raceRestriction = {"keys_other_race"};
    // The forbidden action stands first, so a screen that took the first match for the key without
    // looking at the race would pick it.
    characters.productionActions = {forbidden, milking, mending};
    // Both milk actions are in the table for this item, so a missing product cannot be what rules
    // out the forbidden one.
    EntityTemplates::instance().setProductTable("keys_goat_skin", ProductTable{{"keys_milk", {}}, {"keys_forbidden_milk", {}}});
    // Known coordinates, because each queued action is later expected to carry the player's
    // position.
    manager.getOrAdd<Position2D>(player) = Position2D({4, 5, 0}, 0);

    struct UseCase
    {
        const char* name;
        std::function<void(int item)> make;
        // A raw key when above 0, else the use key through the bindings.
        int rawKey;
        const char* queued; // nullptr: nothing
        // The id expected in the action; it stays empty for reading, which involves no production
        // action.
        const char* productionAction;
    };
    const UseCase cases[] = {
        {"a producer's key produces with the first action its race may do",
         [this](int item) { manager.addComponent(item, Producer{}); }, SDLK_m, "Producing", "keys_milk"},
        {"the same key over an item that produces nothing", [](int) {}, SDLK_m, nullptr, ""},
        {"a worn-down tool is repaired",
         [this](int item) {
             Durability worn;
             // 3 of 10 leaves room for a repair. The default Durability two cases on counts as
             // whole, so the same key queues nothing there.
             worn.current = 3;
             worn.maximum = 10;
             manager.addComponent(item, worn);
         },
         SDLK_r, "Repair", "keys_mend"},
        {"a whole tool is not",
         [this](int item) { manager.addComponent(item, Durability{}); }, SDLK_r, nullptr, ""},
        {"a recipe is read",
         [this](int item) { manager.addComponent(item, Usable("", "keys_recipe", "")); }, 0, "Read recipe", ""},
        {"a book is read",
         [this](int item) { manager.addComponent(item, Usable("", "", "keys_skill")); }, 0, "Read book", ""},
    };
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.name);
        playerEquipment() = Equipment{};
        actor().actionQueue.clear();
        const int item = addItem("keys_goat_skin", 5, 1);
        c.make(item);
        playerEquipment().backpack[0] = static_cast<std::uint32_t>(item);
        screen.selection = 20;
        input.beginFrame();
        if (c.rawKey > 0)
            input.pressKey(c.rawKey);
        else
            KeyBindings::instance().markAction(17);
        screen.input();
        if (c.rawKey > 0)
            input.releaseKey(c.rawKey);
        // The game may bind the raw key to something else too: only what targets the item counts.
        std::erase_if(actor().actionQueue, [&](const Action& action) { return action.target != item; });
        if (c.queued == nullptr) {
            EXPECT_TRUE(actor().actionQueue.empty());
            continue;
        }
        ASSERT_EQ(actor().actionQueue.size(), 1u);
        const Action& action = actor().actionQueue.front();
        EXPECT_EQ(action.name, c.queued);
        EXPECT_EQ(action.target, item);
        EXPECT_EQ(action.productionAction, c.productionAction);
        EXPECT_EQ(action.position, (Kelvane::GridPosition{4, 5, 0}));
    }

    // A granted ability is readied on the bar, in its own slot when it has one.
    const int wand = addItem("keys_wand", 21, 6);
    manager.addComponent(wand, Usable("keys_spark", "", ""));
    AbilityUser user;
    Ability spark;
    // This link to the wand is how the ability can be found from the selected item.
    spark.itemEntity = wand;
    user.abilities = {Ability{}, spark};
    user.slots.fill(-1);
    // The bar holds indexes into abilities, with -1 for a free place. Slot 0 is taken by ability
    // 0, so the spark, at index 1 and not yet on the bar, goes to the first free slot, which is 1.
    user.slots[0] = 0;
    manager.getOrAdd<AbilityUser>(player) = user;
    playerEquipment().backpack[0] = static_cast<std::uint32_t>(wand);
    screen.selection = 20;
    pressKey(17);
    // The two ones differ in meaning: here slot 1 holds ability index 1, while below selectedSlot
    // names the slot.
    EXPECT_EQ(manager.getComponent<AbilityUser>(player).slots[1], 1);
    EXPECT_EQ(manager.getComponent<AbilityUser>(player).selectedSlot, 1);
    EXPECT_EQ(manager.getComponent<Player>(player).state, 2);
    EXPECT_EQ(screen.selection, -1);

    characters.productionActions = savedActions;
}

} // namespace
