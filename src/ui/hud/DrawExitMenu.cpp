/*
 * Turns Escape into a step back or a small menu, and turns clicks in that menu into a new value of
 * the player's state. The constructor fixes the rectangles, which the input step tests against the
 * pointer and the draw step fills with images and texts. Input leaves its hover flags for drawing
 * to read, so it has to run first for the highlight to match the pointer. Both steps fetch the
 * player anew and do nothing without one, and outside the menu's own state nothing is drawn.
 */
#include "ui/hud/DrawExitMenu.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/AbilityUser.h"
#include "components/Player.h"
#include "core/drawing/BuildingViewActive.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/manager/RegisteredComponents.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr GameplayKey kExitWindowKey = 22;
constexpr int kExitMenuState = 7;
// DrawGlyph::input compares with the bare values 17 and 18 to ignore the level keys in these two
// states, so a change here has to be made there too.
constexpr int kExitSettingsState = 17;
constexpr int kExitTutorialState = 18;
constexpr int kExitMenuBackground = 72;
constexpr int kExitMenuButtons = 54;
constexpr int kExitMenuTextColour = 6;
constexpr int kExitSettingsMessage = 189;
constexpr int kExitQuitMessage = 190;
constexpr int kExitResumeMessage = 191;
constexpr int kExitMainMenuMessage = 193;
constexpr int kMainMenuMusic = 4;

// Null when there is no player id, when the entity is gone or when it carries no Player component;
// input and drawUI both stop on null. The pointer leads to the component itself, so it is fetched
// again in each call and not kept.
Player* exitMenuPlayer(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

// Escape in any state it does not leave alone: back to normal play, with no ability chosen or dragged.
void backOut(Manager& manager, Player& player)
{
    revealAllTiles = false;
    // The building menu's own close clears the building view; Escape closes the menu too.
    if (player.state == PlayerState::BuildingMenu)
        buildingViewActive = false;
    // Set only after the building test above, which still needs the old state, and before the
    // return below, so a player without AbilityUser is back in normal play as well.
    player.state = PlayerState::Normal;
    if (!manager.has<AbilityUser>(playerEntityId))
        return;
    AbilityUser& user = manager.getComponent<AbilityUser>(playerEntityId);
    user.selectedSlot = -1;
    user.draggedAbility = -1;
    user.dragHeld = false;
    user.dragTime = 0.0f;
}

} // namespace

DrawExitMenu::DrawExitMenu(Manager& manager) : System(manager)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    // Below scale 3 the menu's texts would not fit its buttons: it keeps the size it has at 3.
    const float b = std::max(settings.getUiScale(), 3.0f);
    // With a 1920 by 1080 window and b = 3 the panel is 300 by 360 with its corner at (810, 360);
    // flooring keeps the edges on whole pixels.
    panel = Kelvane::Rect(std::floor(window.x / 2.0f - 50.0f * b), std::floor(window.y / 2.0f - 60.0f * b),
                          std::floor(100.0f * b), std::floor(120.0f * b));
    // Y grows upwards here, so settings, main menu and quit are measured down from the panel's
    // upper edge. In the same example that edge is 720, which puts them at 654, 594 and 534, each
    // 42 high and so 18 apart; resume is measured from the lower edge and sits at 381.
    const float top = panel.y() + panel.height;
    const float w = std::floor(82.0f * b);
    const float h = std::floor(14.0f * b);
    const float x = std::floor(panel.x() + panel.width / 2.0f - w / 2.0f);
    const float settingsY = std::floor(top - 22.0f * b);
    const float mainMenuY = std::floor(settingsY - 20.0f * b);
    settingsButton = Kelvane::Rect(x, settingsY, w, h);
    mainMenuButton = Kelvane::Rect(x, mainMenuY, w, h);
    quitButton = Kelvane::Rect(x, std::floor(mainMenuY - 20.0f * b), w, h);
    resumeButton = Kelvane::Rect(x, std::floor(panel.y() + 7.0f * b), w, h);
    // Covers 435 to 477 in that example, between resume, which ends at 423, and quit, which starts
    // at 534, so one click cannot hit two of them.
    debugStrip = Kelvane::Rect(x, std::floor(top - 95.0f * b), w, h);
}

void DrawExitMenu::input()
{
    Player* player = exitMenuPlayer(*manager);
    Kelvane::InputManager* input = manager->inputManager;
    if (player == nullptr || input == nullptr)
        return;
    KeyBindings& keys = KeyBindings::instance();
    // One press undoes one thing: a pending order goes first and leaves the state as it is, and
    // only a later press opens the menu or backs out. The menu's own state has no branch here, so
    // Escape closes the open menu through backOut. The key is asked for a second time, without the
    // last argument, only where something was done.
    if (keys.isPressed(kExitWindowKey, *input, true)) {
        const int state = player->state;
        if (player->orderedEntity != 0) {
            player->orderedEntity = 0;
            keys.isPressed(kExitWindowKey, *input);
        } else if (state == PlayerState::Normal) {
            player->state = kExitMenuState;
            keys.isPressed(kExitWindowKey, *input);
        } else if (state != PlayerState::DeathMessage && state != kExitTutorialState &&
                   state != PlayerState::WorldMapView) {
            backOut(*manager, *player);
            keys.isPressed(kExitWindowKey, *input);
        }
    }
    // Also reached in the call that has just opened the menu, so the hover flags are fresh before
    // its first drawing; once it is closed they keep their old values.
    if (player->state != kExitMenuState)
        return;
    const glm::vec2 pointer = interfacePointer(*input);
    settingsHovered = settingsButton.contains(pointer);
    mainMenuHovered = mainMenuButton.contains(pointer);
    quitHovered = quitButton.contains(pointer);
    resumeHovered = resumeButton.contains(pointer);
    debugStripHovered = debugStrip.contains(pointer);
    if (!input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON))
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    // The strip's flag is kept up with debugging off too, so the setting has to be tested here and
    // again in the branch that resumes.
    const bool onButton = settingsHovered || mainMenuHovered || quitHovered || resumeHovered ||
                          (settings.debugEnabled && debugStripHovered);
    // A button's click is the button's: nothing beneath the menu acts on it as well.
    if (onButton)
        input->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
    if (settingsHovered) {
        player->state = kExitSettingsState;
        playInterfaceClick();
    } else if (mainMenuHovered) {
        player->state = PlayerState::MainMenu;
        playInterfaceClick();
        AssetRegistry::instance().playMusic(kMainMenuMusic, settings.getMusicVolume(), true);
    } else if (quitHovered) {
        player->state = PlayerState::Quit;
        playInterfaceClick();
    } else if (resumeHovered || (settings.debugEnabled && debugStripHovered)) {
        player->state = PlayerState::Normal;
        playInterfaceClick();
    }
}

void DrawExitMenu::drawUI(Kelvane::Renderer& renderer)
{
    const Player* player = exitMenuPlayer(*manager);
    if (player == nullptr || player->state != kExitMenuState)
        return;
    const float u = GlobalSettings::instance().getUiScale();
    const AssetRegistry& assets = AssetRegistry::instance();
    renderer.drawTexture(panel, assets.getUiImage(kExitMenuBackground), 50.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), u);
    coverInterfaceArea(*manager, panel);
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::Color textColour = assets.getColor(kExitMenuTextColour);
    const Kelvane::TileSheet& buttons = assets.getTileSheet(kExitMenuButtons);
    const float half = std::round(static_cast<float>(renderer.getFontHeight()) / 2.0f);
    const struct
    {
        const Kelvane::Rect& button;
        bool hovered;
        int message;
    } rows[] = {{settingsButton, settingsHovered, kExitSettingsMessage},
                {mainMenuButton, mainMenuHovered, kExitMainMenuMessage},
                {quitButton, quitHovered, kExitQuitMessage},
                {resumeButton, resumeHovered, kExitResumeMessage}};
    for (const auto& row : rows) {
        // A copy of the stored text, so the colour and alignment set here do not reach the message
        // database.
        Kelvane::TextLabel label = messages.getMessage(row.message);
        label.color = textColour;
        if (row.message == kExitSettingsMessage)
            label.alignment = 1;
        renderer.drawTile(row.button, buttons, row.hovered ? 0 : 1, 50.1f, u, Kelvane::WHITE);
        // With a font height of 15, half is 8, and the settings text of the constructor's example
        // lies at 654 + 21 - 9 = 666.
        renderer.drawText(label,
                          {std::round(row.button.x() + row.button.width / 2.0f),
                           std::round(row.button.y() + row.button.height / 2.0f - (half + 1.0f))},
                          50.2f, 0.0f, -100.0f, {-1.0f, -1.0f});
    }
}
