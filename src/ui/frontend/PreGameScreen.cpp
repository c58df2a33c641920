/*
 * Lays out and runs the panel shared by the front-end screens, measured from the window with y
 * growing upwards. build places the rectangles and scroll bars, and onEntry readies the camera,
 * the renderer and the fonts. On a frame, input feeds the scroll bars, update moves the clocks on,
 * and draw calls the derived drawContent between the renderer's begin and end. A click on the back
 * button is noticed while drawing, so it travels in the leaving flag to the end of draw, where the
 * screen is switched.
 */
#include "ui/frontend/PreGameScreen.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/ToastList.h"
#include "core/ScreenId.h"
#include "core/ScreenSupport.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/frontend/MenuBackground.h"

namespace {

constexpr int preGameMask = 1;
constexpr int preGamePanel = 142;
constexpr int preGameColumn = 143;
constexpr int preGameTrack = 155;
constexpr int preGameHandle = 156;
constexpr int preGameHandleHover = 157;
constexpr int preGameBackSheet = 2;
constexpr int preGameClickSound = 33;
constexpr float kTitleDepth = 20.25f;

void playPreGameClick()
{
    AssetRegistry::instance().playSoundAtVolume(preGameClickSound,
                                                GlobalSettings::instance().getEffectsVolume(), 0);
}

} // namespace

PreGameScreen::PreGameScreen()
    : leftScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true),
      rightScroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true)
{
}

void PreGameScreen::build()
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    const float s = settings.getUiScale();
    // Two thirds of the window with a sixth left on either side: a 1920 by 1080 window gives a
    // panel at (320, 180) of 1280 by 720.
    panel = Kelvane::Rect(std::floor(window.x / 6.0f), std::floor(window.y / 6.0f), 2.0f * window.x / 3.0f,
                          2.0f * window.y / 3.0f);
    // On that 1280 by 720 panel at scale 1 the left column is 384 by 612 at (358, 252), and the
    // right one starts at 750 and is 811 wide. The tenth left below and the twentieth left above
    // make the top strip the title sits on.
    const float columnWidth = std::floor(0.3f * panel.width);
    const float columnHeight = std::floor(0.85f * panel.height);
    leftColumn = Kelvane::Rect(std::floor(panel.x() + 0.03f * panel.width),
                               std::floor(panel.y() + 0.1f * panel.height), columnWidth, columnHeight);
    rightColumn =
        Kelvane::Rect(std::floor(leftColumn.x() + leftColumn.width + 8.0f * s), leftColumn.y(),
                      std::floor(panel.width - columnWidth - 0.06f * panel.width - 8.0f * s), columnHeight);
    const AssetRegistry& assets = AssetRegistry::instance();
    for (auto [scroll, column] :
         {std::pair{&leftScroll, &leftColumn}, std::pair{&rightScroll, &rightColumn}}) {
        // The scroll object is replaced below, which would lose the range its content had set, so
        // the range is carried over by hand.
        const float range = scroll->range;
        *scroll = Kelvane::Scroll(Kelvane::Rect(std::floor(column->x() - 2.0f * s),
                                                std::floor(column->y() + 5.0f * s), std::floor(5.0f * s),
                                                column->height - std::floor(16.0f * s)),
                                  true);
        scroll->setStyle(assets.getUiImage(preGameTrack), assets.getUiImage(preGameHandle),
                         assets.getUiImage(preGameHandleHover), s, std::floor(2.0f * s), std::floor(s));
        scroll->wheelArea = *column;
        scroll->range = range;
    }
    resetScrolls();
}

// A scroll with startsAtTop counts its offset down, so its start is offset equal to range, while
// for the other kind the start is 0.
void PreGameScreen::resetScrolls()
{
    for (Kelvane::Scroll* scroll : {&leftScroll, &rightScroll}) {
        scroll->offset = scroll->startsAtTop ? scroll->range : 0.0f;
        if (scroll->range > 0.0f)
            scroll->updateHandle();
    }
}

// With startsAtTop, a range of 300 and an offset of 300 give 0 scrolled, and an offset of 100
// gives 200.
float PreGameScreen::columnScrolled(const Kelvane::Scroll& scroll)
{
    return scroll.startsAtTop ? scroll.range - scroll.offset : scroll.offset;
}

void PreGameScreen::fitColumnRange(Kelvane::Scroll& scroll, float range)
{
    // Calling this with an unchanged range costs nothing and leaves the offset alone.
    if (range == scroll.range)
        return;
    // Taken before the range changes. For a startsAtTop scroll this position is the column's
    // start: going from range 200 to 350 with the offset at 200 must lift the offset to 350, or
    // the content would jump by 150.
    const bool atEnd = scroll.offset == scroll.range;
    scroll.range = range;
    if (scroll.startsAtTop && atEnd)
        scroll.offset = range;
    // A shrinking range may leave the offset beyond it, so it is pulled back before the handle is
    // placed.
    scroll.offset = std::min(scroll.offset, range);
    if (range > 0.0f)
        scroll.updateHandle();
}

void PreGameScreen::onEntry()
{
    // A request to leave from an earlier visit must not carry over into this one.
    leaving = false;
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    camera.init(Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    camera.centerOn(window / 2.0f);
    camera.updateMatrix();
    AssetRegistry& assets = AssetRegistry::instance();
    renderer.initShaders();
    renderer.initSpriteBatch();
    // The sprite batch is reached through a pointer here, so this has to come after
    // initSpriteBatch.
    renderer.spriteBatch->defaultMask = assets.getUiImage(preGameMask).id;
    const std::string& font = assets.getFontPath(settings.mainFont);
    // Slot numbers are a contract with the drawing code, which picks fonts by number:
    // StartingLocationScreen asks for 1 for its rows and 2 for its panel titles. Slot 0 is made
    // current last.
    renderer.loadFont(0, font, settings.mainFontSizeUi);
    renderer.loadFont(4, font, settings.mainFontSizeGame);
    renderer.loadFont(1, font, settings.mainFontSizeGame + 2);
    renderer.loadFont(3, font, settings.mainFontSizeUiSmall);
    renderer.loadFont(2, font, settings.mainFontSizeGameBig);
    renderer.setCurrentFont(0);
    resetScrolls();
}

// processInput is declared without virtual, so this call runs the base class's steps. A screen
// with its own processInput has to override input as well, as PlayerCreationScreen does.
void PreGameScreen::input()
{
    Kelvane::IMainGame* game = getOwner();
    if (!game || !pollEvents(*game))
        return;
    processInput();
}

void PreGameScreen::processInput()
{
    // The owner is used unchecked here; input has made sure of it before calling.
    Kelvane::InputManager& input = getOwner()->input;
    if (input.isKeyPressed(SDLK_ESCAPE)) {
        input.consumeKey(SDLK_ESCAPE);
        getOwner()->switchScreen(ScreenId::MainMenu);
        // After the switch the scrolls and the footer get nothing more from this frame.
        return;
    }
    const glm::vec2 pointer = interfacePointer(input);
    leftScroll.handleInput(input, pointer, playPreGameClick);
    rightScroll.handleInput(input, pointer, playPreGameClick);
    MenuBackground::instance().handleFooterInput(input);
}

void PreGameScreen::update(float milliseconds)
{
    MenuBackground::instance().advanceClock(milliseconds);
    pollStore(milliseconds);
    Kelvane::ToastList::instance().update(milliseconds);
}

void PreGameScreen::draw()
{
    clearFrame();
    renderer.begin(camera.cameraMatrix, camera.view);
    drawContent();
    drawNotices(renderer, GlobalSettings::instance().getUiScale());
    renderer.end();
    // Switching waits until the renderer has ended its batch, so the screen is not changed halfway
    // through drawing.
    if (leaving && getOwner()) {
        leaving = false;
        getOwner()->switchScreen(ScreenId::MainMenu);
    }
}

// Layers are set by depth: panel 20.1, columns 20.2, title 20.25, scroll bars 20.3 and back button
// 20.6. That is why the button can be drawn first. It needs the panel from build.
void PreGameScreen::drawFrame(int titleMessage)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    if (getOwner())
        MenuBackground::instance().draw(renderer, camera, getOwner()->input, false);
    const float top = panel.y() + panel.height;
    drawBackButton({panel.x() + panel.width - std::floor(4.0f * s), top});
    // The title straddles the columns' top edge: drawn at the panel's depth it was hidden under the panel
    // and the columns' frames, so it lies over both, under the scroll bars.
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(titleMessage);
    title.alignment = 1;
    const float line = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(
        title, {panel.x() + panel.width / 2.0f, top - 0.05507246f * panel.height - std::floor(line / 2.0f)},
        kTitleDepth);
    renderer.drawTexture(panel, assets.getUiImage(preGamePanel), 20.1f, Kelvane::WHITE);
    renderer.drawTexture(leftColumn, assets.getUiImage(preGameColumn), 20.2f, Kelvane::WHITE);
    renderer.drawTexture(rightColumn, assets.getUiImage(preGameColumn), 20.2f, Kelvane::WHITE);
    leftScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
    rightScroll.draw(renderer, 20.3f, s, Kelvane::WHITE, Kelvane::Rect());
}

void PreGameScreen::drawBackButton(glm::vec2 topRight)
{
    const float s = GlobalSettings::instance().getUiScale();
    // The side is a whole multiple of 16: scale 1 gives 16, scales 2 and 3 give 32, scale 4 gives
    // 48.
    const float side = std::floor(std::ceil(s / 1.5f) * 16.0f);
    const Kelvane::Rect button(topRight.x - side, topRight.y - side, side, side);
    // Tile 0 is the resting button, 3 the hovered one and 2 the frame of the click.
    int tile = 0;
    if (Kelvane::IMainGame* game = getOwner()) {
        Kelvane::InputManager& input = game->input;
        if (button.contains(interfacePointer(input))) {
            tile = 3;
            if (input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
                input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                playPreGameClick();
                // Just recorded, as drawing is still under way; draw acts on it once the renderer
                // has ended.
                leaving = true;
                tile = 2;
            }
        }
    }
    renderer.drawTile(button, AssetRegistry::instance().getTileSheet(preGameBackSheet), tile, 20.6f, s,
                      Kelvane::WHITE);
}
