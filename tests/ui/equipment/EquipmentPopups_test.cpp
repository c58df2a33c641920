/*
 * Tests the two popups of the equipment tab: splitting a stack and confirming a salvage. A test
 * selects a backpack entry and marks a gameplay key, and the next frame opens the popup. It then
 * confirms or closes it with the pointer and keyboard. Both popups remember the item and its owner
 * from the moment they open, so changing the shown entity afterwards must not redirect the result.
 * Item ledgers taken before and after a split show that no unit is lost or made.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "components/Actor.h"
#include "components/Craftable.h"
#include "components/Ownership.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "systems/input/KeyBindings.h"
#include "ui/equipment/EquipmentTabSupport.h"

namespace {

constexpr GameplayKey kSplitKey = 34;
constexpr GameplayKey kSalvageKey = 26;

// Registers the item definitions the popups need and offers helpers that open a popup by key and
// find its buttons on the screen.
class EquipmentPopups : public EquipmentTabTest
{
  protected:
    void SetUp() override
    {
        EquipmentTabTest::SetUp();
        messages.messages[3] = Kelvane::TextLabel("No room.", Kelvane::Color(230, 190, 90, 255), 0);
        messages.messages[53] = Kelvane::TextLabel("Salvage for parts: ", Kelvane::Color(200, 200, 200, 255), 0);
        messages.messages[81] = Kelvane::TextLabel("Salvage", Kelvane::Color(200, 200, 200, 255), 0);
        messages.messages[179] = Kelvane::TextLabel("Confirm", Kelvane::Color(200, 200, 200, 255), 0);
        messages.messages[497] = Kelvane::TextLabel("How many: ", Kelvane::Color(200, 200, 200, 255), 0);
        // A split builds its new stack from the definition, so "biscuit" has to exist in the
        // database. Its weight of 0.5 equals the one biscuits() gives to its stacks, so old and
        // new units weigh the same.
        EntityDatabase::instance().putDefinition({{"id", "biscuit"},
                                                  {"name", "Biscuit"},
                                                  {"components", {"name", "position_2d", "item", "weight", "stackable"}},
                                                  {"item", {{"image", 2}, {"type", 20}}},
                                                  {"weight", 0.5}});
        EntityDatabase::instance().putDefinition(
            {{"id", "popup_crown"}, {"name", "Crown"}, {"craftable", {{"time", 5}}}});
    }
    void TearDown() override
    {
        // Marked keys are kept in a singleton. A mark left over from this test could otherwise
        // fire in the next one.
        KeyBindings::instance().clearMarks();
        EquipmentTabTest::TearDown();
    }

    int biscuits(int count)
    {
        const int stack = addItem("biscuit", 20, 2, count, 0.5f);
        // The ingredients are put on this stack and are absent from the definition. A stack
        // spawned by a split can therefore have them only if the split copies them over.
        Craftable made;
        made.ingredients = {{"barley", 2}};
        manager.addComponent(stack, made);
        return stack;
    }
    // The item in entry `entry` selected and the key pressed, as a player does.
    void pressOn(int entry, GameplayKey key)
    {
        // Backpack entries begin at selection number 20, so entry 2 is selection 22. The key is
        // marked before the frame runs because that frame's input is what reads it.
        screen.selection = 20 + entry;
        KeyBindings::instance().markAction(key);
        driver().frame();
    }
    int countOf(int item) { return manager.getComponent<Stackable>(item).count; }
    // Every other biscuit stack the player carries.
    std::vector<int> newStacks(int besides)
    {
        std::vector<int> stacks;
        // Goes through the player's backpack alone and compares definition ids, so the stones used
        // as filler and stacks dropped from the backpack by earlier cases are not counted.
        for (std::uint32_t entry : playerEquipment().backpack)
            if (entry != 0 && static_cast<int>(entry) != besides && manager.has<Name>(static_cast<int>(entry)) &&
                manager.getComponent<Name>(static_cast<int>(entry)).definitionId == "biscuit")
                stacks.push_back(static_cast<int>(entry));
        return stacks;
    }
    // Definitions spawn with ids of the game's Manager, which has not seen this test's entities: it
    // starts after them, so a split's new stack takes an id of its own.
    void spawnAfterOurEntities()
    {
        Manager& global = Manager::instance();
        // Taking the larger counter means the global one is never moved back, which could hand out
        // an id that is already in use.
        global.entityCounter = std::max(global.entityCounter, manager.entityCounter);
    }
    // Besides giving the middle of the confirm button, this moves the global entity counter past
    // the test's own entities. Call it right before confirming, after the last addItem, or the new
    // stack could share an id with an existing entity.
    glm::vec2 splitConfirmPoint()
    {
        spawnAfterOurEntities();
        const Kelvane::Rect& box = screen.splitStackPopup.box;
        const float s = settings.getUiScale();
        // With the box at y = 100 and scale 2, the button's top is at 114 and the point at 128,
        // which is 7 scaled units further down.
        return {box.x() + box.width / 2.0f, std::floor(box.y() + 7.0f * s) + 7.0f * s};
    }
    glm::vec2 salvageConfirmPoint() const
    {
        const Kelvane::Rect box = screen.salvageBox();
        const float s = settings.getUiScale();
        return {box.x() + box.width / 2.0f, std::floor(box.y() + 8.0f * s) + 7.0f * s};
    }
    // The close button is a square of the given side in the lower right corner of the box, and
    // this is its centre.
    glm::vec2 closePoint(const Kelvane::Rect& box, float side) const
    {
        return {box.x() + box.width - side / 2.0f, box.y() + box.height - side / 2.0f};
    }
    // It gets an Actor because a confirmed salvage is put into its owner's action queue. It has no
    // Party component: the tests show it by setting shownEntity.
    int companion()
    {
        const int member = manager.createEntity();
        Equipment equipment;
        equipment.backpack.assign(12, 0u);
        manager.addComponent(member, equipment);
        manager.addComponent(member, Actor{});
        manager.addComponent(member, Name("companion", "Ada", "", "", ""));
        return member;
    }
};

// Follows one split from key to result. The popup opens with one unit to move and four to stay,
// the slider changes that to 3 and 2, and Return over the button carries it out.
TEST_F(EquipmentPopups, ASplitOfFiveMovesTheUnitsTheSliderChoseIntoANewStack)
{
    const int stack = biscuits(5);
    carry(0, stack);
    pressOn(0, kSplitKey);
    SplitStackPopup& popup = screen.splitStackPopup;
    ASSERT_EQ(popup.splitStackEntity, static_cast<std::uint32_t>(stack));
    EXPECT_EQ(popup.splitLeftAmount, 4);
    EXPECT_EQ(popup.splitRightAmount, 1);
    EXPECT_EQ(popup.splitSlider.value, 1);

    // The knob dragged to three fifths of the track.
    driver().frame();
    const Kelvane::Slider& slider = popup.splitSlider;
    const float span = slider.trackMax - slider.trackMin;
    const glm::vec2 knob = slider.knob.center();
    // Aims between the marks for 3 and 4. On a track from 0 to 100 with a knob 10 wide, the target
    // is 70 - 5 = 65, which is 3.25 units, and 3 is expected.
    const float x = slider.trackMin + span * 3.5f / 5.0f - slider.knob.width / 2.0f;
    driver().drag(knob, {x, knob.y});
    EXPECT_EQ(popup.splitLeftAmount, 2);
    EXPECT_EQ(popup.splitRightAmount, 3);

    // Presses belong to the popup while it is open: a click on a cell selects nothing.
    driver().click(cellPoint(5));
    EXPECT_EQ(screen.selection, 20);

    const ItemLedger before = takeItemLedger(manager);
    driver().moveTo(splitConfirmPoint());
    driver().tap(SDLK_RETURN);
    EXPECT_EQ(popup.splitStackEntity, 0u);
    EXPECT_EQ(screen.selection, -1);
    EXPECT_EQ(countOf(stack), 2);
    const std::vector<int> made = newStacks(stack);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(countOf(made[0]), 3);
    // These ingredients are not in the definition, so finding them here proves that they were
    // copied from the divided stack.
    EXPECT_EQ(manager.getComponent<Craftable>(made[0]).ingredients, (std::map<std::string, int>{{"barley", 2}}));
    EXPECT_TRUE(ledgerChanges(before, takeItemLedger(manager)).empty());
}

// Writes the two amounts straight into the popup, including pairs at the ends of the slider.
// Whatever the outcome, confirming closes the popup and the ledger must balance.
TEST_F(EquipmentPopups, TheSplitConfirmsOnlyWhatItCanKeep)
{
    struct SplitCase
    {
        const char* name;
        int left;
        int right;
        // Changes the world after the popup opened.
        std::function<void(int stack)> meanwhile;
        int countAfter;
        int newStacks;
        bool noRoomLogged;
    };
    // Moving none or all of the units makes no new stack and leaves 5 in the old one. In the third
    // case the count drops to 2 after opening, so one stays and one moves. In the last there is no
    // free entry, so all 5 stay and the refusal is logged.
    const SplitCase cases[] = {
        {"the slider at nothing", 5, 0, nullptr, 5, 0, false},
        {"the slider at the whole stack", 0, 5, nullptr, 5, 0, false},
        {"a stack of two splits into one and one", 1, 1,
         [this](int stack) { manager.getComponent<Stackable>(stack).count = 2; }, 1, 1, false},
        {"a backpack filled meanwhile refuses and keeps every unit", 3, 2,
         [this](int) {
             for (std::uint32_t& entry : playerEquipment().backpack)
                 if (entry == 0)
                     entry = static_cast<std::uint32_t>(addItem("stone", 16, 4, 1));
         },
         5, 0, true},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new, empty backpack per case. The last case fills it, and a stack left from an earlier
        // case would be counted among the new ones.
        playerEquipment().backpack.assign(24, 0u);
        MessageLog::instance().lines.clear();
        const int stack = biscuits(5);
        carry(0, stack);
        pressOn(0, kSplitKey);
        SplitStackPopup& popup = screen.splitStackPopup;
        ASSERT_EQ(popup.splitStackEntity, static_cast<std::uint32_t>(stack));
        if (c.meanwhile) {
            c.meanwhile(stack);
            // This frame lets the popup notice the changed count. It starts its amounts again when
            // the count changes, so without the frame here it could overwrite the two values set
            // below.
            driver().frame();
        }
        ItemHelper::recomputeCarriedWeight(manager, playerEquipment());
        popup.splitLeftAmount = c.left;
        popup.splitRightAmount = c.right;
        const ItemLedger before = takeItemLedger(manager);
        driver().click(splitConfirmPoint());
        EXPECT_EQ(popup.splitStackEntity, 0u);
        EXPECT_EQ(countOf(stack), c.countAfter);
        EXPECT_EQ(newStacks(stack).size(), static_cast<std::size_t>(c.newStacks));
        // The log is tested for being empty first because back() on an empty container is
        // undefined.
        EXPECT_EQ(!MessageLog::instance().lines.empty() &&
                      MessageLog::instance().lines.back().text == "No room.",
                  c.noRoomLogged);
        for (const std::string& change : ledgerChanges(before, takeItemLedger(manager)))
            ADD_FAILURE() << change;
    }
}

TEST_F(EquipmentPopups, TheSplitFollowsTheStackAndStaysWithItsOwner)
{
    const int stack = biscuits(5);
    carry(0, stack);
    pressOn(0, kSplitKey);
    SplitStackPopup& popup = screen.splitStackPopup;

    // Eaten meanwhile: the amounts start again.
    manager.getComponent<Stackable>(stack).count = 7;
    driver().frame();
    EXPECT_EQ(popup.splitLeftAmount, 6);
    EXPECT_EQ(popup.splitRightAmount, 1);

    // Another member shown: the new stack still goes to the one who held the stack.
    const int other = companion();
    screen.shownEntity = other;
    driver().frame();
    driver().click(splitConfirmPoint());
    EXPECT_EQ(countOf(stack), 6);
    // newStacks looks in the player's backpack, so this finds the new stack with the original
    // owner although the other member is on show.
    EXPECT_EQ(newStacks(stack).size(), 1u);
    const Equipment& theirs = manager.getComponent<Equipment>(other);
    EXPECT_TRUE(std::all_of(theirs.backpack.begin(), theirs.backpack.end(), [](std::uint32_t e) { return e == 0; }));

    // Down to one: the popup closes by itself, and a full backpack is refused before it opens.
    screen.shownEntity = player;
    driver().frame();
    pressOn(0, kSplitKey);
    ASSERT_NE(popup.splitStackEntity, 0u);
    // A single unit cannot be divided, so the next frame must close the popup without a key or a
    // click.
    manager.getComponent<Stackable>(stack).count = 1;
    driver().frame();
    EXPECT_EQ(popup.splitStackEntity, 0u);
    // Four units could be split, which leaves the full backpack as the only reason for the refusal
    // that follows.
    manager.getComponent<Stackable>(stack).count = 4;
    for (std::uint32_t& entry : playerEquipment().backpack)
        if (entry == 0)
            entry = static_cast<std::uint32_t>(addItem("stone", 16, 4, 1));
    MessageLog::instance().lines.clear();
    pressOn(0, kSplitKey);
    EXPECT_EQ(popup.splitStackEntity, 0u);
    ASSERT_FALSE(MessageLog::instance().lines.empty());
    EXPECT_EQ(MessageLog::instance().lines.back().text, "No room.");
}

// The question is asked about an item of a companion and answered while the player's page is
// shown. The action must land in the companion's queue.
TEST_F(EquipmentPopups, TheSalvageQuestionQueuesOnlyOnConfirmAndForTheOneItWasAskedFor)
{
    const int member = companion();
    const int crown = addItem("popup_crown", 3, 4);
    manager.getComponent<Item>(crown).rarity = 4;
    manager.getComponent<Equipment>(member).backpack[2] = static_cast<std::uint32_t>(crown);
    screen.shownEntity = member;
    driver().frame();
    pressOn(2, kSalvageKey);
    ASSERT_EQ(screen.salvageConfirmEntity, static_cast<std::uint32_t>(crown));
    Actor& theirs = manager.getComponent<Actor>(member);
    Actor& mine = manager.getComponent<Actor>(player);

    // Return away from the button does nothing; the player's own page shown by now changes nothing.
    screen.shownEntity = player;
    // Moves the pointer off the button, since Return confirms only while it is over it.
    driver().moveTo({1.0f, 1.0f});
    driver().tap(SDLK_RETURN);
    EXPECT_EQ(screen.salvageConfirmEntity, static_cast<std::uint32_t>(crown));
    EXPECT_TRUE(theirs.actionQueue.empty());

    driver().moveTo(salvageConfirmPoint());
    driver().tap(SDLK_RETURN);
    EXPECT_EQ(screen.salvageConfirmEntity, 0u);
    EXPECT_EQ(screen.selection, -1);
    // Checks both queues: the player's stays empty and the companion's gets exactly one action
    // that names the crown.
    EXPECT_TRUE(mine.actionQueue.empty());
    ASSERT_EQ(theirs.actionQueue.size(), 1u);
    EXPECT_EQ(theirs.actionQueue.back().name, "Salvage");
    EXPECT_EQ(theirs.actionQueue.back().target, crown);

    // Closed by its button or by Escape: nothing queued, the selection kept.
    const float s = settings.getUiScale();
    for (const char* way : {"close button", "Escape"}) {
        SCOPED_TRACE(way);
        // The earlier steps left the player on show. The companion has to be shown again, as
        // pressOn selects an entry of the shown entity's backpack.
        screen.shownEntity = member;
        driver().frame();
        // Removes the action confirmed above, so an empty queue after closing really means that
        // nothing new was added.
        theirs.actionQueue.clear();
        pressOn(2, kSalvageKey);
        ASSERT_NE(screen.salvageConfirmEntity, 0u);
        if (std::string(way) == "Escape")
            driver().tap(SDLK_ESCAPE);
        else
            driver().click(closePoint(screen.salvageBox(), std::floor(10.0f * s)));
        EXPECT_EQ(screen.salvageConfirmEntity, 0u);
        // Selection 22 is entry 2. Closing keeps it, whereas confirming clears it to -1.
        EXPECT_EQ(screen.selection, 22);
        EXPECT_TRUE(theirs.actionQueue.empty());
    }
}

TEST_F(EquipmentPopups, BothPopupsKeepTheirTextsInTheirBoxesAtEveryResolution)
{
    const int stack = biscuits(5);
    manager.getComponent<Name>(stack).name = std::string(80, 'W');
    const int crown = addItem("popup_crown", 3, 4);
    // Brackets and braces in the name are characters that text markup and placeholders use, so
    // they test that the name is shown as plain text. The long tail forces the question to wrap or
    // shorten.
    manager.getComponent<Name>(crown).name = "Crown of [the] {} " + std::string(62, 'M');
    manager.getComponent<Item>(crown).rarity = 5;
    carry(0, stack);
    // Opened directly with the stack and its owner, without a key press or a frame of the tab. One
    // round of input handling follows before the popup is drawn.
    screen.splitStackPopup.open(static_cast<std::uint32_t>(stack), player);
    screen.splitStackPopup.handleInput(manager);
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& measuring, glm::vec2) { screen.splitStackPopup.draw(measuring, manager); },
        [&](glm::vec2) { return std::vector<Kelvane::Rect>{screen.splitStackPopup.box}; });
    screen.openSalvageConfirm(static_cast<std::uint32_t>(crown), player);
    expectTextsInBoxesAtEveryResolution(
        [&](Kelvane::Renderer& measuring, glm::vec2) { screen.drawSalvageConfirm(measuring); },
        [&](glm::vec2) { return std::vector<Kelvane::Rect>{screen.salvageBox()}; });
}

} // namespace
