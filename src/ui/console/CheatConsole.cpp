/*
 * Runs the cheat console: a text box that takes over the keyboard, and the dispatch of the line
 * typed into it. PlayerState::CheatConsole on the player is the one sign that the console is open;
 * input() sets and clears it through open() and close(), and drawUI() follows it. Enter passes the
 * text to execute(), which parses it, marks the character as having cheated and calls the command.
 * Only a command that reports Done empties the box and closes it. The box, the input manager's
 * text entry flag and the player's state have to change together, or typing would leak into play.
 */
#include "ui/console/CheatConsole.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Achievements.h"
#include "components/Player.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/SystemFactoryTable.h"
#include "systems/input/KeyBindings.h"
#include "ui/console/CheatCommands.h"
#include "ui/console/CheatLine.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr GameplayKey kConsoleKey = 64;
constexpr int kConsoleBoxImage = 102;
const Kelvane::Color kConsoleTextColour(200, 200, 200, 255);

// Reported both for a line whose command is not recognised and for a command that returns
// Continue.
constexpr const char* kInvalidCheat = "Cheat: Invalid command. Example commands are: heal, exp, skill_p, "
                                      "teleport, spawn, set_stat, recipe, thirst, "
                                      "hunger, time. Check the modding documentation at [Tolvren 2 install "
                                      "dir]/data/docs/index.html for full list "
                                      "of commands.";

// Null when there is no player or it has no Player component. It is asked afresh each time, so no
// pointer is kept across frames.
Player* consolePlayer(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

// A command's result is passed on unchanged. Thirst and Hunger share one function and differ only
// in the flag.
CheatResult runCheat(const CheatCall& call)
{
    switch (call.line.command) {
    case CheatCommand::Heal:
        return cheatHeal(call);
    case CheatCommand::Weather:
        return cheatWeather(call);
    case CheatCommand::SkillPotential:
        return cheatSkillPotential(call);
    case CheatCommand::Experience:
        return cheatExperience(call);
    case CheatCommand::Gold:
        return cheatGold(call);
    case CheatCommand::Age:
        return cheatAge(call);
    case CheatCommand::Build:
        return cheatBuild(call);
    case CheatCommand::MapVisible:
        return cheatMapVisible(call);
    case CheatCommand::MapRegen:
        return cheatMapRegen(call);
    case CheatCommand::SettleBump:
        return cheatSettleBump(call);
    case CheatCommand::Teleport:
        return cheatTeleport(call);
    case CheatCommand::Spawn:
        return cheatSpawn(call);
    case CheatCommand::Stash:
        return cheatStash(call);
    case CheatCommand::Find:
        return cheatFind(call);
    case CheatCommand::SetStat:
        return cheatSetStatistic(call);
    case CheatCommand::Recipe:
        return cheatRecipe(call);
    case CheatCommand::Thirst:
        return cheatNeed(call, true);
    case CheatCommand::Hunger:
        return cheatNeed(call, false);
    case CheatCommand::Time:
        return cheatTime(call);
    // execute() deals with both of these before it gets here; they are listed so that the switch
    // covers them.
    case CheatCommand::Crash:
    case CheatCommand::None:
        break;
    }
    return CheatResult::Continue;
}

// Ends the program through the crash handler, which writes its report with the reason.
[[noreturn]] void crashOnPurpose()
{
    try {
        throw std::invalid_argument("Invoked crash on purpose.");
    } catch (...) {
        // Called inside the handler, while the exception is still current, so a terminate handler
        // can read its reason through std::current_exception.
        std::terminate();
    }
}

// As the box ends an edit itself: no focus, no caret, no text entry.
void dropBoxFocus(Kelvane::InputBox& box, Kelvane::InputManager* input)
{
    box.focused = false;
    // A point outside the box and a caret of -1 stand for no click and no caret; placeBox() relies
    // on that negative caret too.
    box.clickPosition = {-1.0f, -1.0f};
    box.caret = -1;
    box.textIndex = 0;
    if (input)
        input->textEntryActive = false;
}

} // namespace

CheatConsole::CheatConsole(Manager& manager) : System(manager)
{
    commandBox.singleLine = true;
    commandBox.maxLength = static_cast<int>(kCheatLineLimit);
}

bool CheatConsole::isOpen() const
{
    const Player* player = consolePlayer(*manager);
    return player != nullptr && player->state == PlayerState::CheatConsole;
}

bool CheatConsole::execute(const std::string& text)
{
    // CheatCall refers to this line and to the text rather than owning them, so both have to
    // outlive the command.
    const CheatLine line = readCheatLine(text);
    if (line.command == CheatCommand::None) {
        cheatReport(kInvalidCheat);
        return false;
    }
    if (line.command == CheatCommand::Crash) {
        // With debugging on, the call never returns. With it off, the line is reported and stays
        // in the box, and the character is not marked.
        if (GlobalSettings::instance().debugEnabled)
            crashOnPurpose();
        cheatReport("Cheat: The crash command needs debugging enabled in the settings.");
        return false;
    }
    const int player = playerEntityId;
    // The character cheated: no achievement is reported for it from now on.
    if (player != 0 && manager->has<Achievements>(player))
        manager->getComponent<Achievements>(player).cheatUsed = true;
    // The mark above is set before the command runs, so one that fails or throws still counts as
    // cheating.
    CheatResult result = CheatResult::Failed;
    try {
        result = runCheat(CheatCall{*manager, player, line, text});
    } catch (const std::exception& error) {
        // A fault of the world reached while acting: the command stops, and says so.
        Kelvane::getLogger("errors.log")->error("CheatConsole: {:?} failed: {}", text, error.what());
        cheatReport(fmt::format("Cheat: The {} command failed: {}", cheatKeyword(line.command),
                                cheatEcho(error.what())));
        return false;
    }
    if (result == CheatResult::Continue)
        cheatReport(kInvalidCheat);
    return result == CheatResult::Done;
}

void CheatConsole::open()
{
    // Dereferenced without a test: the caller must know that the player exists, as input() does
    // before calling.
    Player& player = *consolePlayer(*manager);
    // Kept for close(), which has to know whether the world map was showing.
    openedFrom = player.state;
    player.state = PlayerState::CheatConsole;
    commandBox.setInputManager(manager->inputManager);
    commandBox.focused = true;
    commandBox.textChanged = true;
    // Text left from an earlier failed line is kept, with the caret at its end: "heal" puts it at
    // 4.
    commandBox.textIndex = static_cast<int>(commandBox.text.size());
    commandBox.caret = commandBox.textIndex;
    if (manager->inputManager)
        manager->inputManager->textEntryActive = true;
}

void CheatConsole::close()
{
    // The state is put back only while it is still the console's, so one set by the command just
    // run, such as another screen, survives. Of the earlier states only WorldMapView is restored;
    // any other becomes Normal.
    if (Player* player = consolePlayer(*manager); player && player->state == PlayerState::CheatConsole)
        player->state =
            openedFrom == PlayerState::WorldMapView ? PlayerState::WorldMapView : PlayerState::Normal;
    dropBoxFocus(commandBox, manager->inputManager);
    if (manager->inputManager) {
        manager->inputManager->keyboardCaptured = false;
        manager->inputManager->textEntryActive = false;
    }
}

void CheatConsole::input()
{
    Player* player = consolePlayer(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (player == nullptr || input == nullptr)
        return;
    // The box holds the keyboard while it is open; its own keys are read here first.
    if (player->state == PlayerState::CheatConsole)
        input->keyboardCaptured = false;
    KeyBindings& keys = KeyBindings::instance();
    if (keys.isPressed(kConsoleKey, *input)) {
        // The key's own character is not typing, whatever key it is bound to.
        const std::string& keyText = keys.keyName(kConsoleKey);
        // A one-character name may also arrive as typed text. If the name is "/" and "/a" was
        // typed, "a" is left for the box. A longer name such as "F1" is skipped.
        if (keyText.size() == 1) {
            const std::size_t at = input->typedText.find(keyText);
            if (at != std::string::npos)
                input->typedText.erase(at, 1);
        }
        // Both opening and closing the console end the revealed view of the map.
        revealAllTiles = false;
        if (player->state == PlayerState::CheatConsole)
            close();
        else
            open();
    }
    // Tested again because the key may just have changed the state: a console opened above reads
    // its input in this same call, and one closed above stops here.
    if (player->state != PlayerState::CheatConsole)
        return;
    if (input->isKeyPressed(SDLK_RETURN)) {
        // Used up before the box handles its input below, so the box does not get the same press.
        input->consumeKey(SDLK_RETURN);
        const std::string text = commandBox.text;
        // When this returns false the text stays as typed and the box goes on handling input.
        if (execute(text)) {
            commandBox.text.clear();
            commandBox.textIndex = 0;
            commandBox.caret = 0;
            close();
            return;
        }
    }
    commandBox.setInputManager(input);
    commandBox.handleInput(interfacePointer(*input), [](const std::string&) {});
}

void CheatConsole::placeBox(float scale)
{
    const Kelvane::Rect box(std::floor(5.0f * scale), std::floor(5.0f * scale), std::floor(120.0f * scale),
                            std::floor(12.0f * scale));
    // Copied, not referenced, because the assignment below replaces the whole box. What was typed,
    // the focus and the caret would be lost without being put back, and so would the line limit.
    const std::string typed = commandBox.text;
    const bool focused = commandBox.focused;
    const int caret = commandBox.caret;
    // The image is fetched before the assignment happens, so if that throws, the old box is
    // untouched.
    commandBox =
        Kelvane::InputBox(box, AssetRegistry::instance().getUiImage(kConsoleBoxImage), kConsoleTextColour);
    commandBox.singleLine = true;
    commandBox.maxLength = static_cast<int>(kCheatLineLimit);
    commandBox.text = typed;
    commandBox.focused = focused;
    commandBox.caret = caret;
    // No caret is -1, but a text index has to be at least 0.
    commandBox.textIndex = caret < 0 ? 0 : caret;
    commandBox.setInputManager(manager->inputManager);
    // Set last: after an exception it is still false, and the next draw tries again.
    boxStyled = true;
}

void CheatConsole::drawUI(Kelvane::Renderer& renderer)
{
    if (!isOpen()) {
        // The state can leave the console without close(), for example when another screen sets
        // it. Focus is dropped here so that text entry does not stay on.
        if (commandBox.focused)
            dropBoxFocus(commandBox, manager->inputManager);
        return;
    }
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    try {
        if (!boxStyled)
            placeBox(s);
    } catch (const std::exception& error) {
        // Static, so a box that fails on every frame is logged once per run instead of filling the
        // log.
        static bool told = false;
        if (!told)
            Kelvane::getLogger("errors.log")
                ->error("CheatConsole: the command box is not drawn: {}", error.what());
        told = true;
        return;
    }
    // Placed on each draw, so it follows the window's size. At scale 2, a window 1920 wide and a
    // box 240 wide give x = 1920 - 240 - 4 = 1676 and y = 132.
    commandBox.setPosition(
        {std::floor(window.x - commandBox.bounds.width - 2.0f * s), std::floor(66.0f * s)});
    Kelvane::TextLabel label("Console:", Kelvane::WHITE, 0);
    // Measured first because the label ends 10 scaled pixels left of the box and is centred on its
    // height: a box 24 high and text 16 high put it 4 above the box's y.
    const glm::vec2 size = renderer.measureText(label);
    renderer.drawText(
        label,
        {std::floor(commandBox.bounds.x() - size.x - 10.0f * s),
         std::round(std::floor(commandBox.bounds.y() + commandBox.bounds.height / 2.0f - size.y / 2.0f))},
        20.1f, 0.0f, -100.0f, {-1.0f, -1.0f});
    commandBox.draw(renderer, 20.0f, 1.0f, Kelvane::WHITE, Kelvane::Rect());
}

// installGameSystems calls this before it asks the table for missing names.
void installCheatConsole(SystemFactoryTable& table)
{
    table.install<CheatConsole>("CheatConsole");
}
