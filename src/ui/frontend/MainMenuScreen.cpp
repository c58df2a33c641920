/*
 * Runs the main menu: a panel of buttons over the shared animated background, worked by mouse or
 * keyboard. build places the panel, and onEntry then resets the game data, prepares the renderer
 * and lays out the buttons, which needs both the panel and a loaded font. Each frame, input moves
 * the selection and may switch screens or quit, update advances the background clock and the
 * music, and draw paints the result. Quitting destroys the screens, so nothing may touch this
 * one's members once an entry has been activated.
 */
#include "ui/frontend/MainMenuScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/Cursors.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/Game.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int maskImage = 1;
constexpr int panelImage = 163;
constexpr int buttonSheet = 53;
constexpr int itemColorType = 1;
constexpr int selectedColorType = 19;
constexpr int menuMusic = 3;
constexpr int clickSound = 33;

struct MenuItem
{
    const char* label;
    int screen; // -1: leave the game
};

// The order here is the order on screen and for the arrow keys. Labels must differ, since
// activateSelected finds an entry by its text.
constexpr MenuItem menuItems[] = {
    {"To Adventure!", ScreenId::WorldGeneration},
    {"Options", ScreenId::Options},
    {"Mods", ScreenId::Mods},
    {"Credits", ScreenId::Credits},
    {"Cemetery", ScreenId::Cemetery},
    {"Quit", -1},
};

void playClick()
{
    AssetRegistry::instance().playSoundAtVolume(clickSound, GlobalSettings::instance().getEffectsVolume(), 0);
}

} // namespace

void MainMenuScreen::build()
{
    const float s = GlobalSettings::instance().getUiScale();
    // Rounded up so that the panel grows in whole multiples: a scale of 3 gives k = 2 and a panel
    // of 252 by 456.
    const float k = std::ceil(s / 1.5f);
    panelWidth = 126.0f * k;
    const float panelHeight = 228.0f * k;
    // Y grows upwards, so the panel hangs from the screen's top edge: with a height of 1080 and k
    // = 2 it runs from 624 to 1080.
    panel = Kelvane::Rect(std::floor(40.0f * s),
                          std::ceil(GlobalSettings::instance().resolutionSize().y - panelHeight), panelWidth,
                          panelHeight);
}

void MainMenuScreen::destroy()
{
    releaseRenderer(renderer);
}

void MainMenuScreen::onEntry()
{
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    // The game data is rebuilt on each entry, and the callback gives the manager its input again;
    // without an owner that pointer is null.
    Manager::instance().rebuild([input](Manager& manager) { manager.inputManager = input; });

    GlobalSettings& settings = GlobalSettings::instance();
    AssetRegistry& assets = AssetRegistry::instance();
    settings.scaling = 3.0f;
    // Music that is already playing goes on when the player comes back from another screen.
    if (!MenuBackground::instance().isMusicPlaying())
        assets.playMusic(menuMusic, settings.getMusicVolume(), false);
    Kelvane::setCursor(assets.cursors, Kelvane::regularCursor);

    renderer.initShaders();
    // The batch has to exist before its default mask can be set on the next line.
    renderer.initSpriteBatch();
    renderer.spriteBatch->defaultMask = assets.getUiImage(maskImage).id;
    renderer.loadFont(0, assets.getFontPath(settings.mainFont), settings.mainFontSizeUi);

    const glm::vec2 size = GlobalSettings::instance().resolutionSize();
    camera.init(Kelvane::Rect(0.0f, 0.0f, size.x, size.y));
    camera.centerOn(size / 2.0f);
    camera.updateMatrix();

    // Emptied first, because the screen can be entered more than once and the labels would pile
    // up.
    itemLabels.clear();
    for (const MenuItem& item : menuItems)
        itemLabels.emplace_back(item.label);
    // Needs the labels for the count and the font for the line height, so it comes after both.
    layOutItems();
    Kelvane::ToastList::instance().clear();
    // The smoke test waits for this line.
    std::puts("Main menu entered");
    // Output to a pipe is buffered, so without the flush a waiting reader might not see the line
    // in time.
    std::fflush(stdout);
    firstFrameToAnnounce = true;
}

void MainMenuScreen::layOutItems()
{
    const float s = GlobalSettings::instance().getUiScale();
    const auto count = static_cast<float>(itemLabels.size());
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // Buttons are 1.7 lines high unless the panel is too short for all of them. With s = 3, a
    // panel of 456 and six entries the limit is (456 - 84) / 6 = 62, so a line height of 30 gives
    // 51.
    const float height =
        std::min(std::floor(1.7f * lineHeight), std::floor((panel.height - 28.0f * s) / count));
    const float width = std::floor(0.8f * panelWidth);
    const float left = std::floor(0.1f * panelWidth + panel.x());
    const float top = panel.y() + panel.height;
    itemRects.clear();
    // Counting from 1 gives each button's bottom edge directly. With the panel's top at 1080, s =
    // 3 and a height of 51, the first is at 1080 - 60 - 63 = 957 and the sixth at 642.
    for (std::size_t i = 1; i <= itemLabels.size(); ++i)
        itemRects.emplace_back(
            left, std::floor(top - 20.0f * s - (4.0f * s + height) * static_cast<float>(i)), width, height);
}

void MainMenuScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    // This may run exitGame, so only the local game pointer is used afterwards.
    processInput();
    // "Quit" has destroyed every screen.
    if (game->getScreenList().size() > 0)
        MenuBackground::instance().handleFooterInput(game->input);
}

void MainMenuScreen::processInput()
{
    Kelvane::InputManager& input = getOwner()->input;
    // The selection stops at both ends instead of wrapping round.
    if (input.isKeyPressed(SDLK_DOWN)) {
        if (selected + 1 < itemLabels.size())
            ++selected;
    } else if (input.isKeyPressed(SDLK_UP)) {
        if (selected > 0)
            --selected;
    }

    const glm::vec2 pointer = interfacePointer(input);
    for (std::size_t i = 0; i < itemRects.size(); ++i) {
        if (!itemRects[i].contains(pointer))
            continue;
        // Set after the arrow keys were read, so a pointer resting on a button overrides them in
        // each frame.
        selected = i;
        if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            playClick();
            // Consumed before activating, so that the screen switched to does not react to the
            // same press.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
            activateSelected();
            // Leaves at once, because the lists walked by this loop may be gone after activation.
            return;
        }
    }

    if (input.isKeyPressed(SDLK_RETURN)) {
        input.consumeKey(SDLK_RETURN);
        playClick();
        activateSelected();
    }
}

void MainMenuScreen::activateSelected()
{
    if (selected >= itemLabels.size())
        return;
    // The cast also yields null when there is no owner, and the menu then does nothing.
    auto* game = dynamic_cast<Game*>(getOwner());
    if (!game)
        return;
    for (const MenuItem& item : menuItems) {
        if (itemLabels[selected] != item.label)
            continue;
        // Any negative id leaves the game; an id without a registered screen keeps the menu open.
        if (item.screen < 0)
            game->exitGame();
        else if (game->hasScreen(item.screen))
            game->switchScreen(item.screen);
        return;
    }
}

void MainMenuScreen::update(float milliseconds)
{
    MenuBackground::instance().advanceClock(milliseconds);
    pollStore(milliseconds);
    AssetRegistry::instance().advanceMusicQueue();
}

void MainMenuScreen::draw()
{
    clearFrame();
    renderer.begin(camera.cameraMatrix, camera.view);
    drawMenu();
    renderer.end();
    // Announced once per entry, and only after the first frame has been handed over by
    // renderer.end.
    if (firstFrameToAnnounce) {
        firstFrameToAnnounce = false;
        std::puts("Main menu drawn");
        std::fflush(stdout);
    }
}

void MainMenuScreen::drawMenu()
{
    Kelvane::IMainGame* game = getOwner();
    if (game)
        MenuBackground::instance().draw(renderer, camera, game->input, false);

    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(panel, assets.getUiImage(panelImage), 0.05f, Kelvane::WHITE);

    const Kelvane::TileSheet& buttons = assets.getTileSheet(buttonSheet);
    const Kelvane::Color itemColor = assets.getColor(itemColorType);
    // Mods may leave out the highlight colour; the selected entry is then marked by its button
    // tile alone.
    const Kelvane::Color selectedColor =
        assets.colors.contains(selectedColorType) ? assets.getColor(selectedColorType) : itemColor;
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    for (std::size_t i = 0; i < itemRects.size() && i < itemLabels.size(); ++i) {
        const Kelvane::Rect& item = itemRects[i];
        const bool isSelected = i == selected;
        renderer.drawTile(item, buttons, isSelected ? 1 : 0, 1.1f, s, Kelvane::WHITE);
        Kelvane::TextLabel label(itemLabels[i], isSelected ? selectedColor : itemColor, 1);
        // Wraps at the panel's width, not the button's, which is a fifth narrower.
        label.wrapWidth = static_cast<int>(panelWidth);
        renderer.drawText(label,
                          {std::floor(item.x() + item.width / 2.0f),
                           std::floor(item.y() + item.height / 2.0f - lineHeight / 2.0f)},
                          10.0f);
    }
}
