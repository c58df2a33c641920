/*
 * Hosts the settings panel as a screen of its own. Entry prepares the camera, the renderer and the
 * Manager and only then builds the panel; exit and destroy drop it, so input and draw check the
 * pointer first. Each frame input goes to the panel, then to the keys that leave the screen, then
 * to the backdrop's footer. Drawing puts the panel between the backdrop and the notices.
 */
#include "ui/settings/OptionsScreen.h"

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "systems/input/KeyBindings.h"
#include "ui/frontend/MenuBackground.h"

namespace {
constexpr int kOptionsMaskImage = 1;
} // namespace

void OptionsScreen::destroy()
{
    settings.reset();
    releaseRenderer(renderer);
}

void OptionsScreen::onEntry()
{
    const GlobalSettings& values = GlobalSettings::instance();
    const glm::vec2 size = values.resolutionSize();
    camera.init(Kelvane::Rect(0.0f, 0.0f, size.x, size.y));
    camera.centerOn(size / 2.0f);
    camera.updateMatrix();

    AssetRegistry& assets = AssetRegistry::instance();
    renderer.initShaders();
    renderer.initSpriteBatch();
    renderer.spriteBatch->defaultMask = assets.getUiImage(kOptionsMaskImage).id;
    const std::string& font = assets.getFontPath(values.mainFont);
    // Slot 3, the small size, is the one draw selects for the panel; it goes back to slot 0 for
    // the notices.
    renderer.loadFont(0, font, values.mainFontSizeUi);
    renderer.loadFont(3, font, values.mainFontSizeUiSmall);
    renderer.loadFont(2, font, values.mainFontSizeGameBig);
    renderer.setCurrentFont(0);

    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    // SettingsScreen::input does nothing while the Manager has no input pointer, so it is set
    // before the panel is built. Without an owner it stays null.
    Manager::instance().rebuild([input](Manager& manager) { manager.inputManager = input; });
    settings = std::make_unique<SettingsScreen>(Manager::instance(), true);
}

void OptionsScreen::onExit()
{
    settings.reset();
}

bool OptionsScreen::anyListOpen() const
{
    if (!settings)
        return false;
    if (settings->resolutionBox.focused || settings->tileSizeBox.focused || settings->animationSpeedBox.focused ||
        settings->displayBox.focused)
        return true;
    for (const Kelvane::SelectBox& box : settings->fontsPanel.boxes)
        if (box.focused)
            return true;
    const ControlsPanelState& controls = KeyBindings::instance().panel;
    // A key being bound is the panel's, whichever key it is.
    return controls.movementStyleBox.focused || controls.rebindingAction != 0;
}

void OptionsScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game) || !settings)
        return;
    // Enter picks an option in an open list; that press is not a way out.
    const bool listWasOpen = anyListOpen();
    settings->handleInput();
    if (!leaveOnKeys(listWasOpen))
        MenuBackground::instance().handleFooterInput(game->input);
}

// Enter needs both checks: a list open before the panel's input may have closed on this very
// press, and another may have opened since. The key is consumed before the switch, so the same
// press does not also act on the main menu. An owner that is not a Game cannot switch screens,
// hence false.
bool OptionsScreen::leaveOnKeys(bool listWasOpen)
{
    auto* game = dynamic_cast<Game*>(getOwner());
    if (!game)
        return false;
    Kelvane::InputManager& input = game->input;
    if (!listWasOpen && !anyListOpen() && input.isKeyPressed(SDLK_RETURN)) {
        input.consumeKey(SDLK_RETURN);
    } else if (input.isKeyPressed(SDLK_ESCAPE)) {
        input.consumeKey(SDLK_ESCAPE);
    } else if (!input.keyboardCaptured && input.isKeyDown(SDLK_ESCAPE)) {
        // An Escape that is held without a fresh press also leaves, but only while nothing has
        // captured the keyboard.
        input.consumeKey(SDLK_ESCAPE);
    } else {
        return false;
    }
    game->switchScreen(ScreenId::MainMenu);
    return true;
}

void OptionsScreen::update(float milliseconds)
{
    MenuBackground::instance().advanceClock(milliseconds);
    Kelvane::ToastList::instance().update(milliseconds);
}

void OptionsScreen::draw()
{
    clearFrame();
    renderer.begin(camera.cameraMatrix, camera.view);
    if (Kelvane::IMainGame* game = getOwner())
        MenuBackground::instance().draw(renderer, camera, game->input, false);
    if (settings) {
        renderer.setCurrentFont(3);
        settings->drawUI(renderer);
        renderer.setCurrentFont(0);
    }
    drawNotices(renderer, GlobalSettings::instance().getUiScale());
    renderer.end();
}
