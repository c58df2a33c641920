/*
 * Checks how keys and clicks choose an action for the player and how queued actions are carried
 * out. InputDrinking and InputActions share the player's state number, the key bindings and one
 * input manager; frame() runs them in that order for one simulated frame. A key moves the state
 * from 0 to a choosing state, and a click then acts on the pointed tile and returns it to 0. The
 * same input calls also work on the player's action queue, so an action left over from one step
 * can affect the next.
 */
#include "systems/actions/PlayerActionInput.h"

#include <gtest/gtest.h>

#include "components/Item.h"
#include "components/Openable.h"
#include "components/Producer.h"
#include "data/entities/EntityTemplates.h"
#include "systems/actions/EverydayTestSupport.h"

namespace {

constexpr GameplayKey kDrink = 35;
constexpr GameplayKey kDrag = 38;
constexpr GameplayKey kOpenClose = 39;
constexpr GameplayKey kCleanUp = 40;

class PlayerActionKeys : public EverydayWorld
{
  protected:
    void SetUp() override
    {
        EverydayWorld::SetUp();
        actions.bindings = &keys;
        drinking.bindings = &keys;
        savedProductions = CharacterDatabase::instance().productionActions;
    }

    void TearDown() override
    {
        CharacterDatabase::instance().productionActions = savedProductions;
        keys.productionBindings.clear();
        EverydayWorld::TearDown();
    }

    // One input frame: the keys marked, a left click when asked, the pointer on `pointed`.
    void frame(const std::vector<GameplayKey>& pressed, bool click, Kelvane::GridPosition pointed)
    {
        RegionMap::instance().mouseTile = pointed;
        input.beginFrame();
        for (GameplayKey key : pressed)
            keys.markAction(key);
        if (click)
            input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        drinking.input();
        actions.input();
        // Read after both systems have run and before the release: true means that neither took
        // the click, so it is left for others.
        clickLeft = input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
        actions.marker = actions.targetMarker();
        drinking.marker = drinking.targetMarker();
        // The answers are dropped. The keys are read so that a mark no system took, as when the
        // settings are open, does not act in the next frame.
        for (GameplayKey key : {kDrink, kDrag, kOpenClose, kCleanUp})
            keys.isPressed(key, input);
    }

    InputActions actions{manager};
    InputDrinking drinking{manager};
    bool clickLeft = false;
    std::vector<ProductionAction> savedProductions;
};

TEST_F(PlayerActionKeys, KeysAndClicksMoveThroughTheChoosingStates)
{
    struct Row
    {
        const char* what;
        int stateBefore;
        std::vector<GameplayKey> keys;
        bool click;
        Kelvane::GridPosition pointed;
        int stateAfter;
        bool clickLeftOver;
    };
    // A door, an item and water on three tiles around the player.
    const Kelvane::GridPosition door{6, 5, 0};
    const Kelvane::GridPosition water{4, 5, 0};
    const Kelvane::GridPosition far{8, 5, 0};
    // State 0 is no choosing, 12 drinking, 17 the open settings, 19 cleaning, 20 dragging and 21
    // opening or closing. The drag key pressed during another choosing state only leaves it: from
    // 21 it gives 0, not 20.
    const Row rows[] = {
        {"open with a door beside", 0, {kOpenClose}, false, door, 21, false},
        {"open again leaves", 21, {kOpenClose}, false, door, 0, false},
        {"a click far off still ends the choosing", 21, {}, true, far, 0, false},
        {"drag with an item beside", 0, {kDrag}, false, door, 20, false},
        {"drag from another choosing state", 21, {kDrag}, false, door, 0, false},
        {"drink with water around", 0, {kDrink}, false, water, 12, false},
        {"drink again leaves", 12, {kDrink}, false, water, 0, false},
        {"clean up with water around", 0, {kCleanUp}, false, water, 19, false},
        {"a click on the water drinks", 12, {}, true, water, 0, false},
        {"a click elsewhere ends cleaning", 19, {}, true, far, 0, false},
        {"no key, no click", 0, {}, false, door, 0, false},
        {"a click in no choosing state is left to others", 0, {}, true, door, 0, true},
        {"nothing while the settings are open", 17, {kOpenClose, kDrink}, true, door, 17, true},
    };
    place(door, Openable{});
    // The drag row points at the door, not at this item: the key needs an item next to the player,
    // not one under the pointer.
    place({5, 6, 0}, Item(1, 0));
    pond(water);
    for (const Row& row : rows) {
        playerState().state = row.stateBefore;
        frame(row.keys, row.click, row.pointed);
        EXPECT_EQ(playerState().state, row.stateAfter) << row.what;
        EXPECT_EQ(clickLeft, row.clickLeftOver) << row.what;
        // A click can queue an action, and these systems also work on the queue, so a leftover
        // could run during the next row.
        queueOf(player).clear();
    }
}

TEST_F(PlayerActionKeys, OpeningTogglesOnlyBesideAndQueuedOpeningsAtOnce)
{
    const int near = place({6, 5, 0}, Openable{});
    const int away = place({8, 5, 0}, Openable{});
    frame({kOpenClose}, false, {8, 5, 0});
    EXPECT_FALSE(actions.marker.valid);
    EXPECT_TRUE(actions.marker.shown);
    frame({}, true, {8, 5, 0});
    EXPECT_FALSE(manager.getComponent<Openable>(away).toggleRequested);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.0f);

    frame({kOpenClose}, false, {6, 5, 0});
    EXPECT_TRUE(actions.marker.valid);
    frame({}, true, {6, 5, 0});
    EXPECT_TRUE(manager.getComponent<Openable>(near).toggleRequested);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 100.5f);

    // The queued opening reaches the door three tiles away that the click could not toggle:
    // distance is checked at the click, not here. Each toggle costs half a minute, so the clock
    // goes from 100 to 100.5 to 101.
    queueOf(player).emplace_back(ActionType::Opening, "OpenClose", away);
    frame({}, false, Kelvane::noPosition);
    EXPECT_TRUE(manager.getComponent<Openable>(away).toggleRequested);
    EXPECT_FLOAT_EQ(WorldClock::instance().minute, 101.0f);
    EXPECT_TRUE(queueOf(player).empty());
}

TEST_F(PlayerActionKeys, DraggingStartsAndEndsWithItsMessages)
{
    const int sack = place({6, 5, 0}, Item(1, 0), "sack");
    frame({kDrag}, false, {6, 5, 0});
    frame({}, true, {6, 5, 0});
    int& dragged = manager.getComponent<Humanoid>(player).dragged;
    EXPECT_EQ(dragged, sack);
    EXPECT_EQ(lastMessage(), "You start dragging sack.");

    // The key while dragging ends it without choosing again.
    frame({kDrag}, false, {6, 5, 0});
    EXPECT_EQ(dragged, 0);
    EXPECT_EQ(playerState().state, 0);
    EXPECT_EQ(lastMessage(), "You lose your hold on sack.");

    // A queued drag of something without a name is dropped instead of starting and ending at once.
    const int nameless = spawn();
    queueOf(player).emplace_back(ActionType::Dragging, "Drag", nameless);
    queueOf(player).emplace_back(ActionType::Moving, "Move");
    frame({}, false, Kelvane::noPosition);
    EXPECT_EQ(dragged, 0);
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, ActionType::Moving);

    // Queued: start, then stop.
    queueOf(player).clear();
    queueOf(player).emplace_back(ActionType::Dragging, "Drag", sack);
    queueOf(player).emplace_back(ActionType::StopDragging, "StopDragging");
    // One frame takes one of the two actions, so the sack is still held after this frame and let
    // go in the next.
    frame({}, false, Kelvane::noPosition);
    EXPECT_EQ(dragged, sack);
    frame({}, false, Kelvane::noPosition);
    EXPECT_EQ(dragged, 0);
    EXPECT_TRUE(queueOf(player).empty());
}

TEST_F(PlayerActionKeys, AProductionKeyPicksTheActionTheClickedProducerOffers)
{
    ProductionAction fish;
    fish.id = "fish";
    fish.actionKey = 'f';
    ProductionAction net;
    net.id = "net";
    net.actionKey = 'f';
    CharacterDatabase::instance().productionActions = {fish, net};
    keys.productionBindings = {{"fish", KeyBinding{"Fish", "f", 'f', false}}};
    // The table is found by the name the shoal is placed under. It offers only "net", while the
    // one binding is for "fish"; the two share the key 'f'.
    EntityTemplates::instance().setProductTable("shoal", ProductTable{{"net", {}}});
    const int shoal = place({9, 9, 0}, Producer{}, "shoal");

    // frame() marks gameplay keys only, so the production key is pressed by hand in the input
    // manager.
    input.beginFrame();
    input.pressKey('f');
    actions.input();
    input.releaseKey('f');
    EXPECT_EQ(playerState().state, 23);
    EXPECT_EQ(playerState().chosenProduction, "fish");

    // Far off: the click still queues it, and the key shared with "net" takes the shoal's action.
    frame({}, true, {9, 9, 0});
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, ActionType::Production);
    EXPECT_EQ(queueOf(player).front().target, shoal);
    EXPECT_EQ(queueOf(player).front().productionAction, "net");
    EXPECT_EQ(queueOf(player).front().position, (Kelvane::GridPosition{9, 9, 0}));
    EXPECT_EQ(playerState().state, 0);
    EXPECT_TRUE(playerState().chosenProduction.empty());
}

TEST_F(PlayerActionKeys, WhatCanBeDrunkOrCleanedWithFollowsTheRace)
{
    struct Row
    {
        std::vector<int> passives;
        bool bloodForAll;
        int state;
        int liquidType;
        bool found;
    };
    // Passive 6 limits drinking to blood, liquid type 4, but not cleaning: type 1 is refused in
    // state 12 and found in state 19. Passive 18 rules out drinking type 1 as well.
    const Row rows[] = {
        {{}, false, 12, 3, true},
        {{}, false, 12, 4, false},
        {{}, true, 12, 4, true},
        {{6}, false, 12, 4, true},
        {{6}, false, 12, 1, false},
        {{6}, false, 19, 1, true},
        {{18}, false, 12, 1, false},
        {{}, false, 19, 3, true},
    };
    for (const Row& row : rows) {
        restart();
        if (!row.passives.empty())
            raceWithPassives(player, "kin", row.passives);
        RegionMap::instance().worldChanges.bloodDrinkable = row.bloodForAll;
        const int liquid = pond({6, 5, 0}, row.liquidType);
        playerState().state = row.state;
        RegionMap::instance().mouseTile = {6, 5, 0};
        EXPECT_EQ(drinking.liquidTarget(), row.found ? liquid : 0) << row.liquidType << " " << row.state;
        // The fixture saves the production actions but not this flag, so each row clears it
        // itself.
        RegionMap::instance().worldChanges.bloodDrinkable = false;
    }

    // Drinking is offered only with something around; without, the player is told.
    restart();
    frame({kDrink}, false, {6, 5, 0});
    EXPECT_EQ(playerState().state, 0);
    EXPECT_EQ(lastMessage(), messageText(76));
    // The pond beside the player lets the choosing start, while the pointer is on the well two
    // tiles away. The marker is invalid, yet the click queues cleaning with the well as target,
    // unlike a door out of reach, which a click leaves untouched.
    const int well = pond({7, 5, 0});
    pond({6, 5, 0});
    frame({kCleanUp}, false, {7, 5, 0});
    EXPECT_FALSE(drinking.marker.valid) << "two tiles away";
    frame({}, true, {7, 5, 0});
    ASSERT_EQ(queueOf(player).size(), 1u);
    EXPECT_EQ(queueOf(player).front().type, ActionType::Cleaning);
    EXPECT_EQ(queueOf(player).front().target, well);
}

} // namespace
