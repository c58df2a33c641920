// The movement keys in both styles, map connectors and fear.

#include <set>
#include <string>

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "MovementTestSupport.h"
#include "components/Effects.h"
#include "systems/input/KeyBindings.h"
#include "systems/movement/InputMovement.h"

namespace {

class InputMovementTest : public MovementWorld
{
  protected:
    void SetUp() override
    {
        MovementWorld::SetUp();
        manager.inputManager = &input;
        keysInput.bindings = &keys;
        walker = makePlayer({5, 5, 0});
    }

    void TearDown() override
    {
        manager.inputManager = nullptr;
        GlobalSettings::instance().movementStyle = 0;
        MovementWorld::TearDown();
    }

    // The step the player's queue asks for; noPosition without a "Move".
    Kelvane::GridPosition queuedStep()
    {
        const auto& queue = actorOf(walker).actionQueue;
        return !queue.empty() && queue.front().type == ActionType::Moving ? queue.front().position
                                                                           : Kelvane::noPosition;
    }

    void frighten()
    {
        ActiveEffect fear;
        fear.ability.effects = {modifier(EffectKind::Fear, 1)};
        fear.endTime = 1000.0f;
        give<Effects>(walker).activeEffects.push_back(fear);
    }

    KeyBindings keys{"no_keymap_here.json"};
    Kelvane::InputManager input;
    InputMovement keysInput{manager};
    int walker = 0;
};

TEST_F(InputMovementTest, AHeldKeyWalksATileEveryTwoHundredMilliseconds)
{
    input.pressKey('w');
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0})) << "forward is the facing";
    EXPECT_TRUE(sightOf(walker).keepFacing);
    actorOf(walker).actionQueue.clear();
    keysInput.update(150.0f);
    keysInput.input();
    EXPECT_EQ(queuedStep(), Kelvane::noPosition);
    keysInput.update(50.0f);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0}));
}

// A tap quicker than a frame: the key went down and up before the frame's input looked.
TEST_F(InputMovementTest, AQuickTapWalksOneTile)
{
    input.pressKey('w');
    input.releaseKey('w');
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0}));
    actorOf(walker).actionQueue.clear();
    keysInput.update(200.0f);
    input.beginFrame();
    keysInput.input();
    EXPECT_EQ(queuedStep(), Kelvane::noPosition) << "one tap, one tile";
}

// A tap while the last step's delay runs is taken once the delay is over: one tap, one tile, in
// either style.
TEST_F(InputMovementTest, ATapDuringAStepWalksOnceAfterIt)
{
    struct Case
    {
        int style;
        std::uint32_t key;
    };
    for (const Case& c : {Case{1, SDLK_KP_6}, Case{0, SDLK_KP_6}, Case{0, 'w'}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", key " << c.key);
        GlobalSettings::instance().movementStyle = c.style;
        keysInput.update(200.0f);
        const auto tap = [&] {
            input.beginFrame();
            input.pressKey(c.key);
            input.releaseKey(c.key);
            keysInput.input();
        };
        tap();
        EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0})) << "the first tap";
        // The step is under way.
        actorOf(walker).actionQueue.clear();
        keysInput.update(60.0f);
        tap();
        EXPECT_EQ(queuedStep(), Kelvane::noPosition) << "no step before the last one's delay is over";
        keysInput.update(140.0f);
        input.beginFrame();
        keysInput.input();
        EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0})) << "the tap made during the step";
        actorOf(walker).actionQueue.clear();
        keysInput.update(200.0f);
        input.beginFrame();
        keysInput.input();
        EXPECT_EQ(queuedStep(), Kelvane::noPosition) << "the kept tap walked twice";
    }
}

// A key held through a step and let go before its delay is over leaves no step behind.
TEST_F(InputMovementTest, AKeyLetGoDuringAStepTakesNoFurtherStep)
{
    GlobalSettings::instance().movementStyle = 1;
    input.pressKey(SDLK_KP_6);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0}));
    actorOf(walker).actionQueue.clear();
    keysInput.update(100.0f);
    input.beginFrame();
    input.pressKey(SDLK_KP_6);
    keysInput.input();
    input.releaseKey(SDLK_KP_6);
    keysInput.update(100.0f);
    input.beginFrame();
    keysInput.input();
    EXPECT_EQ(queuedStep(), Kelvane::noPosition);
}

TEST_F(InputMovementTest, RelativeKeysStepSidewaysAndTurnOnTheSpot)
{
    input.pressKey('a');
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{5, 6, 0})) << "left of east is north";
    input.beginFrame();
    input.releaseKey('a');
    input.pressKey('q');
    keysInput.input();
    ASSERT_EQ(actorOf(walker).actionQueue.size(), 1u);
    EXPECT_EQ(actorOf(walker).actionQueue.front().type, ActionType::Rotating);
    EXPECT_EQ(sightOf(walker).turnDirection, -1);
}

TEST_F(InputMovementTest, ADirectionKeyTurnsFirstUnlessHeldWithoutRotation)
{
    GlobalSettings::instance().movementStyle = 1;
    input.pressKey(SDLK_KP_8);
    keysInput.input();
    ASSERT_EQ(actorOf(walker).actionQueue.size(), 1u);
    EXPECT_EQ(actorOf(walker).actionQueue.front().type, ActionType::Rotating);
    EXPECT_EQ(actorOf(walker).actionQueue.front().position, (Kelvane::GridPosition{5, 6, 0}));

    keysInput.update(200.0f);
    input.beginFrame();
    input.pressKey(SDLK_KP_0);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{5, 6, 0}));

    keysInput.update(200.0f);
    input.beginFrame();
    input.releaseKey(SDLK_KP_0);
    input.releaseKey(SDLK_KP_8);
    input.pressKey(SDLK_KP_6);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0})) << "the way it faces walks at once";
}

// The keypad walks by the compass, as the key map names its keys, also in the facing style; the
// facing style's own keys do nothing in the compass style.
TEST_F(InputMovementTest, TheKeypadWalksByTheCompassInEitherStyle)
{
    struct Case
    {
        int style;
        std::uint32_t key;
        Kelvane::GridPosition step;
    };
    const Case cases[] = {
        {0, SDLK_KP_6, {6, 5, 0}},
        {1, SDLK_KP_6, {6, 5, 0}},
        {0, 'w', {6, 5, 0}},
        {1, 'w', Kelvane::noPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", key " << c.key);
        GlobalSettings::instance().movementStyle = c.style;
        actorOf(walker).actionQueue.clear();
        keysInput.update(200.0f);
        input.beginFrame();
        input.pressKey(c.key);
        input.releaseKey(c.key);
        keysInput.input();
        EXPECT_EQ(queuedStep(), c.step);
    }
}

TEST_F(InputMovementTest, AFrightenedPlayerOnlyStepsAwayFromItsNearestEnemy)
{
    frighten();
    struct Case
    {
        const char* key;
        SDL_Keycode code;
        bool moves;
    };
    // Facing east with nobody about: free to walk.
    input.pressKey('w');
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 5, 0})) << "no enemy in the region";
    input.releaseKey('w');
    input.beginFrame();

    // An enemy is one that was attacked by the player or one that has seen the player as its enemy.
    const int enemy = creature({9, 5, 0});
    ArtificialIntelligence& mind = manager.getComponent<ArtificialIntelligence>(enemy);
    for (std::set<std::uint32_t>* set : {&mind.hostile, &mind.visibleEnemies}) {
        mind.hostile.clear();
        mind.visibleEnemies.clear();
        set->insert(static_cast<std::uint32_t>(walker));
        for (const Case& c : {Case{"toward", 'w', false}, Case{"along", 'a', false}, Case{"away", 's', true}}) {
            SCOPED_TRACE(std::string(set == &mind.hostile ? "attacked by the player, " : "sees the player, ") +
                         c.key);
            keysInput.update(200.0f);
            actorOf(walker).actionQueue.clear();
            input.beginFrame();
            input.pressKey(static_cast<std::uint32_t>(c.code));
            keysInput.input();
            input.releaseKey(static_cast<std::uint32_t>(c.code));
            EXPECT_EQ(queuedStep() != Kelvane::noPosition, c.moves);
            if (!c.moves) {
                EXPECT_EQ(lastMessage(), messageText(301));
            }
        }
    }
}

TEST_F(InputMovementTest, AConnectorUnderThePlayerLeadsToItsOtherEnd)
{
    const int stairs = spawn();
    give<MapConnector>(stairs).target = {5, 5, 1};
    place(stairs, {5, 5, 0}, false);
    actorOf(walker).actionQueue.emplace_back(ActionType::MapConnectorTravel, "", stairs);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{5, 5, 1}));
    EXPECT_EQ(manager.getComponent<Player>(walker).state, 0);
}

// A click on stairs walks up to them, not onto them: from beside them the travel goes to their far end.
TEST_F(InputMovementTest, AConnectorBesideThePlayerLeadsToItsOtherEnd)
{
    const int stairs = spawn();
    give<MapConnector>(stairs).target = {6, 4, -1};
    give(stairs, Position2D({6, 4, 0}, 0));
    place(stairs, {6, 4, 0}, false);
    actorOf(walker).actionQueue.emplace_back(ActionType::MapConnectorTravel, "", stairs);
    keysInput.input();
    EXPECT_EQ(queuedStep(), (Kelvane::GridPosition{6, 4, -1}));
    EXPECT_EQ(manager.getComponent<Player>(walker).state, 0);
}

// A walk to the stairs broken off on the way leaves their travel at the front of the queue: away from
// them it is given up, not made as a leap to their far end (which the step refused with an error).
TEST_F(InputMovementTest, AConnectorTheWalkStoppedShortOfIsGivenUp)
{
    const int stairs = spawn();
    give<MapConnector>(stairs).target = {9, 18, -1};
    give(stairs, Position2D({9, 18, 0}, 0));
    place(stairs, {9, 18, 0}, false);
    actorOf(walker).actionQueue.emplace_back(ActionType::MapConnectorTravel, "", stairs);
    keysInput.input();
    EXPECT_EQ(queuedStep(), Kelvane::noPosition);
    EXPECT_TRUE(actorOf(walker).actionQueue.empty());
    EXPECT_EQ(manager.getComponent<Moveable>(walker).grid(), Kelvane::noPosition);
    EXPECT_EQ(manager.getComponent<Player>(walker).state, 0) << "not left waiting for the stairs";
}

} // namespace
