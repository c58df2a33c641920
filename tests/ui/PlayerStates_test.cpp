// No player state strands the player. Whatever state a conversation row, a key or a button of the
// game menu leaves the player in, the systems of the game as composed take its input, and Escape brings
// the player back to normal play. The states whose screens the game does not have yet (trading, the
// settings) are never entered.

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL2/SDL_keycode.h>

#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Moveable.h"
#include "components/Sight.h"
#include "data/manager/SystemFactoryTable.h"
#include "systems/actions/PlayerInputStates.h"
#include "systems/input/KeyBindings.h"
#include "ui/GameSetUp.h"
#include "ui/conversation/ConversationTestSupport.h"
#include "ui/hud/DrawExitMenu.h"
#include "ui/hud/TutorialScreen.h"
#include "ui/menu/GameMenuSystem.h"

namespace {

class PlayerStates : public ConversationTest
{
  protected:
    void SetUp() override
    {
        ConversationTest::SetUp();
        manager.addComponent(player, Moveable{});
        manager.addComponent(player, Sight{});
        Equipment purse;
        purse.gold = 500;
        manager.addComponent(player, purse);
        manager.addComponent(partner, Member{});
        installGameSystems(table);
        manager.registerSystems(table);
        // The player stands in a region: the in-game menu can be closed.
        savedRegionIndex = map.regionIndex;
        map.regionIndex = 0;
        for (ConversationType type :
             {ConversationType::Plain, ConversationType::Rumour, ConversationType::Trade, ConversationType::Directions,
              ConversationType::BackToMain, ConversationType::Exit, ConversationType::Order,
              ConversationType::SpecialLocations, ConversationType::Train, ConversationType::AskTrainers,
              ConversationType::HireToParty, ConversationType::Sail, ConversationType::Migrate}) {
            const std::string id = "row" + std::to_string(static_cast<int>(type));
            addStep(id, type, {}, id, "Well.", {"bye"});
            rows.push_back(id);
        }
        addStep("hello", ConversationType::BeginConversation, {"villager"}, "", "Hi.", rows);
    }

    void TearDown() override
    {
        map.regionIndex = savedRegionIndex;
        manager.inputManager = &input;
        ConversationTest::TearDown();
    }

    // The composed system of type T.
    template <class T> T& composed()
    {
        for (const std::unique_ptr<Kelvane::System>& system : manager.systems)
            if (auto* found = dynamic_cast<T*>(system.get()))
                return *found;
        throw std::logic_error("the game as composed has no such system");
    }

    // One frame of the game screen: the systems' steps, their input, then the world and the interface.
    void frame(const std::function<void()>& hand = {})
    {
        input.beginFrame();
        if (hand)
            hand();
        manager.updateSystems(16.0f);
        map.pointAt(Kelvane::noPosition, false);
        manager.inputSystems();
        renderer.begin(glm::mat4(1.0f), Kelvane::Rect(0.0f, 0.0f, 1920.0f, 1080.0f));
        manager.drawWorldSystems(renderer, camera);
        manager.drawUISystems(conversationRenderer);
    }

    void tap(std::uint32_t key, bool shift = false)
    {
        frame([&] {
            if (shift)
                input.pressKey(SDLK_LSHIFT);
            input.pressKey(key);
            input.releaseKey(key);
            if (shift)
                input.releaseKey(SDLK_LSHIFT);
        });
    }

    // From normal play, where the state `way` leads to; then Escape, which must lead back.
    void expectEscapeLeaves(const std::string& way, const std::function<void()>& into)
    {
        SCOPED_TRACE(way);
        playerState() = Player{};
        manager.getComponent<Actor>(player).actionQueue.clear();
        frame();
        into();
        const int entered = playerState().state;
        EXPECT_FALSE(unbuiltScreens.contains(entered)) << "state " << entered << " has no screen";
        // Quit and the main menu end the game screen itself.
        if (entered == PlayerState::Normal || entered == PlayerState::Quit || entered == PlayerState::MainMenu)
            return;
        reached.insert(entered);
        tap(SDLK_ESCAPE);
        frame();
        EXPECT_EQ(playerState().state, PlayerState::Normal) << "Escape left state " << entered;
    }

    void talk()
    {
        manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Conversing, "Talk", partner);
        frame();
        ASSERT_EQ(playerState().state, PlayerState::Conversation);
    }

    SystemFactoryTable table;
    int savedRegionIndex = -1;
    std::vector<std::string> rows;
    // States no screen of the game takes yet; every one a row or a key leads to has its screen now.
    const std::set<int> unbuiltScreens{};
    std::set<int> reached;
};

} // namespace

TEST_F(PlayerStates, EscapeLeavesEveryStateARowAKeyOrTheMenuCanSet)
{
    for (const std::string& row : rows)
        expectEscapeLeaves("the row " + row, [&] {
            talk();
            composed<Conversing>().chooseOption(conversations.byId.at(row));
            frame();
            // A service row is taken with Enter.
            tap(SDLK_RETURN);
        });
    expectEscapeLeaves("a trade asked for", [&] {
        manager.getComponent<Actor>(player).actionQueue.emplace_back(ActionType::Trade, "Trade", partner);
        frame();
    });

    for (const auto& [id, binding] : KeyBindings::instance().bindings)
        expectEscapeLeaves("the key " + binding.label,
                           [&, &binding = binding] { tap(Kelvane::recordedKeyCode(binding.keyCode, binding.shift), binding.shift); });

    const DrawExitMenu& menu = composed<DrawExitMenu>();
    for (const Kelvane::Rect* button : {&menu.settingsButton, &menu.mainMenuButton, &menu.quitButton, &menu.resumeButton})
        expectEscapeLeaves("a button of the game menu", [&] {
            tap(SDLK_ESCAPE);
            ASSERT_NE(playerState().state, PlayerState::Normal) << "the menu opened";
            const glm::vec2 at = button->center();
            frame([&] {
                input.pointer = {at.x, 1080.0f - at.y};
                input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
                input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
            });
        });

    // The walk went through the screens the game has: the talk, the game menu, the in-game menu and the
    // tutorial at least.
    for (int state : {PlayerState::Conversation, 7, PlayerState::WorldMapView, static_cast<int>(InputState::TutorialShown)})
        EXPECT_TRUE(reached.contains(state)) << state;
}

// Off every region the world map is where the player is. Every key pressed there twice (opening and
// closing what it opens over the map: a tab, the tutorial, the console), Escape after it, and the
// tutorial's window closed by its button leave the player on the map, never in a local view that holds
// no region and no player and that no key leaves.
TEST_F(PlayerStates, OffEveryRegionKeysEscapeAndAClosedDialogLeaveThePlayerOnTheWorldMap)
{
    map.regionIndex = -1;
    const GameMenuSystem& menu = composed<GameMenuSystem>();
    const auto fromTheMap = [&] {
        playerState() = Player{};
        playerState().state = PlayerState::WorldMapView;
        frame();
        ASSERT_TRUE(menu.menuOpen);
    };
    const auto onTheMap = [&](const std::string& after) {
        frame();
        EXPECT_EQ(playerState().state, PlayerState::WorldMapView) << after;
        EXPECT_TRUE(menu.menuOpen) << after;
    };
    for (const auto& [id, binding] : KeyBindings::instance().bindings) {
        SCOPED_TRACE("the key " + binding.label);
        fromTheMap();
        const std::uint32_t key = Kelvane::recordedKeyCode(binding.keyCode, binding.shift);
        tap(key, binding.shift);
        EXPECT_NE(playerState().state, PlayerState::Normal) << "once";
        tap(key, binding.shift);
        onTheMap("twice");
        tap(key, binding.shift);
        tap(SDLK_ESCAPE);
        tap(SDLK_ESCAPE);
        onTheMap("then Escape");
    }

    fromTheMap();
    const TutorialScreen& tutorial = composed<TutorialScreen>();
    tap(Kelvane::recordedKeyCode(KeyBindings::instance().bindings.at(15).keyCode, false));
    ASSERT_EQ(playerState().state, static_cast<int>(InputState::TutorialShown));
    const float s = settings.getUiScale();
    const float side = std::floor(16.0f * std::ceil(s / 1.5f));
    const glm::vec2 close(tutorial.window.x() + tutorial.window.width - 4.0f * s - side / 2.0f,
                          tutorial.window.y() + tutorial.window.height - 4.0f * s - side / 2.0f);
    frame([&] {
        input.pointer = {close.x, 1080.0f - close.y};
        input.pressKey(Kelvane::LEFT_MOUSE_BUTTON);
        input.releaseKey(Kelvane::LEFT_MOUSE_BUTTON);
    });
    onTheMap("the tutorial closed by its button");
}
