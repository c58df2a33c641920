/*
 * Plays keys and clicks into GameMenuSystem and checks what they leave behind: the open tab, the
 * player's state, the sounds and the text drawn. A step begins with nextFrame(), then presses a
 * key or button, runs menu->input() alone or a whole frame() with drawing, and releases the key;
 * pressInFrame() does all of it at once. Player state 31 goes with an open menu and 0 with normal
 * play, and a region index of -1 means the player is travelling. Two small tab classes are put in
 * with replaceTab() to test how the menu treats a tab that takes Escape and one that throws.
 */
#include <stdexcept>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/log/LogCapture.h"
#include "Kelvane/widgets/ToastList.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Member.h"
#include "data/entities/EntityDatabase.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/manager/SystemFactoryTable.h"
#include "ui/knowledge/KnowledgeScreen.h"
#include "ui/menu/MenuSystems.h"
#include "ui/menu/MenuTestSupport.h"

namespace {

// Adds nothing to MenuTest; it gives these tests a suite name of their own.
class GameMenuTest : public MenuTest
{
};

// A tab with a popup open: it takes the first Escape.
class PopupTab : public MenuTabScreen
{
  public:
    using MenuTabScreen::MenuTabScreen;
    // Returns whether a popup was open and closes it in the same call, so the first Escape is
    // taken and the second is left to the menu.
    bool takeEscape() override
    {
        const bool open = popupOpen;
        popupOpen = false;
        return open;
    }
    bool popupOpen = true;
};

// Throws each time it is drawn, while its input handling stays that of the base class. The odd
// number in the message makes the log line easy to find.
class FailingTab : public MenuTabScreen
{
  public:
    using MenuTabScreen::MenuTabScreen;
    void drawUI(Kelvane::Renderer&) override { throw std::runtime_error("no picture 4711"); }
};

TEST_F(GameMenuTest, TabKeysOpenSwitchAndCloseTheMenu)
{
    // The fields up to `key` set the scene, and those after it say what must hold once the key has
    // been handled.
    struct KeyCase
    {
        const char* name;
        bool open;
        int tab;
        bool insideRegion;
        int state;
        std::uint32_t key;
        bool openAfter;
        int tabAfter;
        int stateAfter;
        std::vector<int> heard;
        bool queueEmptied;
    };
    // Read the third row as: open on tab 0 in state 31 inside a region, 'm' pressed; then closed,
    // state 0, sounds 15 and 11 in that order, queue untouched. Closing with a tab's own key from
    // tab 1 also goes back to tab 0, whereas Escape from tab 2 leaves the tab at 2.
    const KeyCase cases[] = {
        {"m opens the world map", false, 0, true, 0, 'm', true, 0, 31, {14}, true},
        {"m on the map while travelling keeps it", true, 0, false, 31, 'm', true, 0, 31, {14}, true},
        {"m on the map inside a region closes it", true, 0, true, 31, 'm', false, 0, 0, {15, 11}, false},
        {"i on crafting switches to equipment", true, 3, true, 31, 'i', true, 1, 31, {10}, true},
        {"i on equipment inside a region closes", true, 1, true, 31, 'i', false, 0, 0, {11, 11}, false},
        {"k opens the knowledge book", false, 0, true, 0, 'k', true, 4, 31, {12}, true},
        {"the dead press no tab keys", false, 0, true, 10, 'm', false, 0, 10, {}, false},
        {"nor does the cheat console", false, 0, true, 37, 'i', false, 0, 37, {}, false},
        {"Escape closes inside a region", true, 2, true, 31, SDLK_ESCAPE, false, 2, 0, {11}, false},
        {"Escape cannot close while travelling", true, 0, false, 31, SDLK_ESCAPE, true, 0, 31, {}, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new menu for each case, so no tab or flag is left from the row before. The manager and
        // the player are shared by all rows.
        menu = std::make_unique<GameMenuSystem>(manager);
        menu->menuOpen = c.open;
        menu->currentTab = c.tab;
        map.regionIndex = c.insideRegion ? kPlayerRegion : -1;
        playerState().state = c.state;
        // The player outlives the row, so the component is added in the first one only.
        if (!manager.has<Actor>(player))
            manager.addComponent(player, Actor{});
        // Exactly one waiting action, whatever the last row left, so an empty queue afterwards
        // shows that the key cleared it.
        manager.getComponent<Actor>(player).actionQueue.assign(1, Action(7, "Move"));
        revealAllTiles = true;
        sounds.clear();
        // The frame begins before the key goes down, so that the press belongs to the frame
        // input() reads.
        nextFrame();
        input.pressKey(c.key);
        menu->input();
        input.releaseKey(c.key);
        EXPECT_EQ(menu->menuOpen, c.openAfter);
        EXPECT_EQ(menu->currentTab, c.tabAfter);
        EXPECT_EQ(playerState().state, c.stateAfter);
        EXPECT_EQ(sounds, c.heard);
        EXPECT_EQ(manager.getComponent<Actor>(player).actionQueue.empty(), c.queueEmptied);
        // Fails only if a sound was heard and the tiles are still revealed. Rows with no sound
        // therefore say nothing about the flag.
        EXPECT_FALSE(revealAllTiles && !c.heard.empty()) << "a handled key hides the revealed tiles";
    }
}

// Crafting opened during a talk with a crafter of items at a workplace orders from that crafter; in any
// other talk, or outside one, the player crafts.
TEST_F(GameMenuTest, CraftingOpenedInATalkWithACrafterOrdersFromIt)
{
    // A copy, not a reference, since loading the changed set below would alter what a reference
    // shows. The last line of the test loads it back.
    const std::map<std::string, nlohmann::json> savedDefinitions = EntityDatabase::instance().definitions();
    std::map<std::string, nlohmann::json> definitions = savedDefinitions;
    definitions["sword"] = {{"id", "sword"}, {"name", "Sword"}, {"description", ""}, {"components", nlohmann::json::array({"name", "item"})},
                             {"item", {{"type", 13}, {"image", 0}}}};
    EntityDatabase::instance().loadDefinitions(definitions);
    const int smith = manager.createEntity();
    // The workplace and the known recipe for an item make this entity one that takes orders. The
    // stranger below gets neither component.
    Member member;
    member.workplace = 7;
    manager.addComponent(smith, member);
    Crafter craft;
    craft.knownRecipes = {"sword"};
    manager.addComponent(smith, craft);
    const int stranger = manager.createEntity();
    struct Case
    {
        const char* name;
        int state;
        int partner;
        int orderPartner;
    };
    // Each of the last two rows changes one thing from the first: the partner, then the state.
    // Either change is enough to leave the order partner at 0.
    const Case cases[] = {
        {"talking with the smith", PlayerState::Conversation, smith, smith},
        {"talking with a stranger", PlayerState::Conversation, stranger, 0},
        {"the smith singled out but not talked to", PlayerState::Normal, smith, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu = std::make_unique<GameMenuSystem>(manager);
        map.regionIndex = kPlayerRegion;
        // The whole component is reset, or the order partner of the previous row could pass for a
        // result of this one.
        playerState() = Player{};
        playerState().state = c.state;
        playerState().interactionTarget = c.partner;
        nextFrame();
        input.pressKey('c');
        menu->input();
        input.releaseKey('c');
        EXPECT_TRUE(menu->menuOpen);
        EXPECT_EQ(menu->currentTab, 3);
        EXPECT_EQ(playerState().orderPartner, c.orderPartner);

        // Back in play the talk is over, whichever way the menu closed: a partner kept would hold the
        // action ring shut.
        if (c.state == PlayerState::Conversation && c.partner == smith)
            pressInFrame(SDLK_ESCAPE);
        else
            pressInFrame('c');
        EXPECT_FALSE(menu->menuOpen);
        EXPECT_EQ(playerState().state, PlayerState::Normal);
        // The third row set a target in normal play without a talk, and closing the menu clears
        // that one too.
        EXPECT_EQ(playerState().interactionTarget, 0);
        EXPECT_EQ(playerState().orderPartner, 0);
    }
    EntityDatabase::instance().loadDefinitions(savedDefinitions);
}

TEST_F(GameMenuTest, ARequestedTabOpensOnTheNextInputPass)
{
    // A value of 0 or more here asks for that tab. The input pass opens tab 3 and puts the field
    // back to -1, so one request opens the menu once.
    playerState().worldMapMode = 3;
    playerState().state = 31;
    nextFrame();
    menu->input();
    EXPECT_TRUE(menu->menuOpen);
    EXPECT_EQ(menu->currentTab, 3);
    EXPECT_EQ(playerState().worldMapMode, -1);

    // A new player asks for no tab: the menu stays shut at the start of a game.
    Player fresh;
    EXPECT_EQ(fresh.worldMapMode, -1);
    EXPECT_EQ(fresh.minimapViewX, Player::kNoWorldMapFocus);
}

TEST_F(GameMenuTest, TheTabStripSwitchesByClickAndHidesTheDebugTab)
{
    menu->menuOpen = true;
    playerState().state = 31;
    menu->currentTab = 1;
    nextFrame();
    frame();
    // Slot 6 is laid out but neither drawn nor clickable without the hidden setting.
    const Kelvane::Rect debugSlot = menu->tabSlot(6);
    // Counting the quads of this sheet at the tab size tells how many tabs are drawn: six now,
    // seven once debugHiddenD is set further down.
    const std::size_t sheetQuadsHidden = quadsIn(hudSheet(27), 20.0f, 31.0f).size();
    EXPECT_EQ(sheetQuadsHidden, 6u);
    nextFrame();
    // The click lands where the seventh tab would be, and tab 1 must stay current.
    pointAt(debugSlot.center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(menu->currentTab, 1);

    settings.debugHiddenD = true;
    nextFrame();
    frame();
    EXPECT_EQ(quadsIn(hudSheet(27), 20.0f, 31.0f).size(), 7u);

    // The world map tab rolls the calendar over; the current tab does nothing.
    clock.minute = 1440.0f * 2.0f + 10.0f;
    // The minute is now 2890, which is two full days of 1440 and 10 minutes over. The switch to
    // the map must therefore move the day on by exactly 2, from 10 to 12 with the fixture's clock.
    const int dayBefore = clock.day;
    sounds.clear();
    nextFrame();
    // Tab 1 is already current, so this click must change nothing and make no sound.
    pointAt(menu->tabSlot(1).center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    EXPECT_EQ(menu->currentTab, 1);
    EXPECT_TRUE(sounds.empty());
    nextFrame();
    pointAt(menu->tabSlot(0).center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    EXPECT_EQ(menu->currentTab, 0);
    EXPECT_EQ(sounds.front(), 55);
    EXPECT_EQ(clock.day, dayBefore + 2);
    // The button has not been released yet, so it reads as not pressed only because the strip used
    // up the click.
    EXPECT_FALSE(input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) << "the strip's click is its own";
}

TEST_F(GameMenuTest, ClosingResetsTheMapAndThePaidPassage)
{
    menu->menuOpen = true;
    playerState().state = 31;
    nextFrame();
    frame();
    // Hides the fixture's `map` for the rest of this test: here the name means the map screen, not
    // the world.
    WorldMapScreen& map = menu->worldMap();
    // Every value set from here on differs from what closing must leave, so a reset that is
    // skipped shows up below.
    map.selectedRegion = 7;
    map.zoom = 5.0f;
    map.dragging = true;
    map.viewOffset = {300.0f, 200.0f};
    map.dragAnchor = {1.0f, 2.0f};
    playerState().sailing = true;
    sounds.clear();
    // Called directly, without a key, so only the closing sound 11 is heard; closing with 'm' on
    // the map plays 15 before it.
    menu->closeMenu();
    EXPECT_FALSE(menu->menuOpen);
    EXPECT_EQ(sounds, std::vector<int>{11});
    EXPECT_EQ(map.selectedRegion, -1);
    EXPECT_FALSE(map.dragging);
    EXPECT_EQ(map.dragAnchor, glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(map.zoom, 2.0f) << "centred on the player, at least at zoom 2";
    // How far the player's region lies from the middle of the view. Up to 32 on each axis is
    // accepted, so the map need not be centred exactly.
    const glm::vec2 middle = map.regionTile(kPlayerRegion).center() - map.mapViewport.center();
    EXPECT_LE(std::abs(middle.x), 32.0f);
    EXPECT_LE(std::abs(middle.y), 32.0f);
    EXPECT_FALSE(playerState().sailing);
}

// A click into a tab's text field takes the keyboard; the menu closed over it must give it back. Left
// typing, the next ability's animation took the keys and, the field still typed in, never gave them
// back: no key and no click of the game worked again, and nothing said why.
TEST_F(GameMenuTest, ClosingGivesBackTheKeyboardATextFieldTook)
{
    menu->menuOpen = true;
    menu->currentTab = static_cast<int>(GameMenuTab::Knowledge);
    playerState().state = 31;
    nextFrame();
    frame();
    // The cast gives access to the search box, and the assertion after it stops the test before a
    // null pointer is used.
    auto* book = dynamic_cast<KnowledgeScreen*>(&menu->tab(static_cast<int>(GameMenuTab::Knowledge)));
    ASSERT_NE(book, nullptr);
    nextFrame();
    pointAt(book->searchBox.bounds.center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    // Asserted rather than expected: if the field never took the keyboard, the checks after
    // closing would pass without proving anything.
    ASSERT_TRUE(book->searchBox.focused) << "the search field took the keyboard";
    ASSERT_TRUE(input.textEntryActive);
    // One Escape closes the menu even while the field is being typed in.
    pressInFrame(SDLK_ESCAPE);
    ASSERT_FALSE(menu->menuOpen);
    EXPECT_FALSE(input.textEntryActive);
    EXPECT_FALSE(input.keyboardCaptured);
    EXPECT_FALSE(book->searchBox.focused);
    nextFrame();
    // The flags alone could be right while keys are still held back, so a key of the game is tried
    // as well.
    input.pressKey(SDLK_KP_6);
    EXPECT_TRUE(input.isKeyPressed(SDLK_KP_6)) << "a key of the game";
    input.releaseKey(SDLK_KP_6);
}

TEST_F(GameMenuTest, EscapeGoesToTheTabFirst)
{
    menu->replaceTab(4, std::make_unique<PopupTab>(manager));
    menu->menuOpen = true;
    menu->currentTab = 4;
    playerState().state = 31;
    pressInFrame(SDLK_ESCAPE);
    EXPECT_TRUE(menu->menuOpen) << "the popup closed";
    EXPECT_FALSE(input.isKeyPressed(SDLK_ESCAPE));
    // The popup is gone by now, so takeEscape() returns false and the menu closes itself.
    pressInFrame(SDLK_ESCAPE);
    EXPECT_FALSE(menu->menuOpen);
    EXPECT_EQ(playerState().state, 0);
}

TEST_F(GameMenuTest, AFailingTabIsLoggedOnceAndTheMenuStillCloses)
{
    LogCapture log;
    menu->replaceTab(2, std::make_unique<FailingTab>(manager));
    menu->menuOpen = true;
    menu->currentTab = 2;
    playerState().state = 31;
    // Three frames mean three throws, and the log must still hold the line just once.
    for (int i = 0; i < 3; ++i) {
        nextFrame();
        frame();
    }
    const std::string text = log.text();
    const std::string line = "tab 2 failed in drawUI: no picture 4711";
    ASSERT_NE(text.find(line), std::string::npos) << text;
    // Searches again from one character past the first hit; finding nothing proves there is no
    // second line.
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    EXPECT_FALSE(quadsIn(hudImage(142), 20.1f, 20.1f).empty()) << "the frame is drawn all the same";
    // A tab that cannot draw must not trap the player, so a key still has to close the menu.
    pressInFrame('v');
    EXPECT_FALSE(menu->menuOpen);
}

// Off every region the map's "Enter the region" enters or keeps the player on the map, saying why; and
// whatever hands the player back to normal play there shows the map again, never an empty local view.
TEST_F(GameMenuTest, OffEveryRegionTheMapEntersOrStaysAndSaysWhy)
{
    // Makes 775 the last index, so that writing entry 773 stays in range.
    messages.messages.resize(776);
    messages.messages[773] = Kelvane::TextLabel("No map for its land", Kelvane::WHITE, 0);
    // The list is shared by the whole process. Emptied here, it can be compared as a whole further
    // down, and it is emptied again at the end for later tests.
    Kelvane::ToastList::instance().clear();
    map.regionIndex = -1;
    menu->menuOpen = true;
    playerState().state = 31;
    nextFrame();
    frame();
    WorldMapScreen& worldMap = menu->worldMap();
    worldMap.selectedRegion = kPlayerRegion;
    nextFrame();
    frame();
    // Makes sure the button offers entry before it is clicked; without this the refusal below
    // could be that of another action.
    ASSERT_TRUE(drewText("Enter the region"));
    // A land no map settings are known for: the entry is refused.
    {
        // The guard ends with this block, so the lock is free again before the next frame runs the
        // menu.
        WorldWriteLock guard(regionListLock());
        map.worldRegions.getRegion(kPlayerRegion).biome = 99;
    }
    LogCapture log;
    nextFrame();
    pointAt(worldMap.buttons[4].bounds.center());
    input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
    frame();
    input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    // A refused entry changes nothing: still no region, still state 31, menu still open, and one
    // toast giving the reason.
    EXPECT_EQ(map.regionIndex, -1);
    EXPECT_EQ(playerState().state, 31);
    EXPECT_TRUE(menu->menuOpen);
    EXPECT_EQ(Kelvane::ToastList::instance().texts, std::vector<std::string>{"No map for its land"});

    // A dialog over the map closed, or a click that changed nothing, hands back normal play.
    playerState().state = 0;
    menu->closeMenu();
    nextFrame();
    // No key is pressed. With the region index still -1, the input pass alone has to open the menu
    // again and bring back state 31.
    frame();
    EXPECT_EQ(playerState().state, 31);
    EXPECT_TRUE(menu->menuOpen);
    EXPECT_TRUE(drewText("Enter the region"));
    Kelvane::ToastList::instance().clear();
}

// Goes through the factory table and the manager, so the menu that runs here is one the manager
// made, not the fixture's `menu`.
TEST_F(GameMenuTest, TheGameRegistersTheMenu)
{
    SystemFactoryTable table;
    installMenuSystems(table);
    ASSERT_NE(table.find("GameMenuSystem"), nullptr);
    manager.registerSystems(table);
    playerState().state = 31;
    // Asks for tab 0, the world map, which the input pass opens; its title must then be among the
    // drawn texts.
    playerState().worldMapMode = 0;
    nextFrame();
    manager.inputSystems();
    manager.drawUISystems(renderer);
    bool titled = false;
    for (const auto& text : renderer.texts)
        titled = titled || text.text == "World Map";
    EXPECT_TRUE(titled);
}

} // namespace
