/*
 * Runs the ending as a sequence driven by the player's state. input() notices a victory state,
 * calls begin() and switches to the running state; from then on update() moves the flight and,
 * once it is over, the summary's fade, while the draw methods show whatever those two left behind.
 * While it runs, the ending holds three things shared with the rest of the game: the interface
 * owner, the keyboard capture and the revealed tiles. The click on the summary's button gives all
 * three back. That button is laid out while drawing and tested by the next input().
 */
#include "ui/ending/EndingCredits.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Player.h"
#include "core/drawing/RevealAllTiles.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/InterfaceOwner.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "data/world/WorldEventRegistry.h"
#include "platform/AchievementTable.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr int kEndingTextMessage = 729;
constexpr int kEndingTitleMessage = 311;
constexpr int kEndingExitMessage = 193;
constexpr int kEndingVeilImage = 1;
constexpr int kEndingPanelImage = 72;
constexpr int kEndingButtonSheet = 54;
constexpr int kEndingButtonTextColour = 6;
constexpr int kEndingConquestAchievement = 58;
constexpr int kEndingJourneyAchievement = 57;
constexpr float kEndingFadeMs = 5000.0f;

// Looks the player up afresh on each call, so no caller keeps a pointer across frames. The id, the
// entity and the component are checked in that order before the component is fetched; null means
// there is no player to end the game for.
Player* endingPlayer(Manager& manager)
{
    const int player = playerEntityId;
    if (player == 0 || !manager.entities.contains(player) || !manager.has<Player>(player))
        return nullptr;
    return &manager.getComponent<Player>(player);
}

} // namespace

EndingCredits::EndingCredits(Manager& manager) : System(manager) {}

EndingCredits::~EndingCredits()
{
    // Lets go only of its own claim, so a later owner is not displaced and no pointer to a
    // destroyed object stays behind.
    if (interfaceOwner == this)
        interfaceOwner = nullptr;
}

// Resets the clock and the fade, so a second ending in the same session starts from the beginning.
void EndingCredits::begin(int state)
{
    AchievementTable::instance().unlock(state == conquestState ? kEndingConquestAchievement
                                                               : kEndingJourneyAchievement);
    const GlobalSettings& settings = GlobalSettings::instance();
    flight = EndingFlight::build(WorldEventRegistry::instance().flowTargets, settings.tileDimensions);
    elapsed = 0.0f;
    summary.fade = 0.0f;
    // Without a route there is nothing to fly over: the summary follows at once.
    over = flight.points.empty();
    // Gives the camera a place to look at before the first update has run.
    if (!flight.points.empty())
        position = flight.points.front();
}

void EndingCredits::input()
{
    Player* player = endingPlayer(*manager);
    Kelvane::InputManager* keys = manager->inputManager;
    if (player == nullptr || keys == nullptr)
        return;
    // Seen once per victory: the state changes to running in this same call, so begin() is not
    // repeated in the next frame.
    if (player->state == conquestState || player->state == journeyState) {
        begin(player->state);
        player->state = runningState;
        // The game's panels give the whole window to the ending.
        interfaceOwner = this;
        // The rest of the game hears no key until the ending lets go.
        keys->keyboardCaptured = true;
        return;
    }
    if (player->state != runningState)
        return;
    // The capture set when the ending began would hide the keys from this method too. It is lifted
    // just for these two reads and set again before anything else can run.
    keys->keyboardCaptured = false;
    const bool escape = keys->isKeyPressed(SDLK_ESCAPE);
    const bool click = keys->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    keys->keyboardCaptured = true;
    if (!over) {
        if (escape) {
            keys->consumeKey(SDLK_ESCAPE);
            over = true;
            // A skipped flight leaves the camera where a full one would have ended.
            if (!flight.points.empty())
                position = flight.points.back();
        }
        // During the flight the button is not tested at all, nor in the frame that skips it, so a
        // click there cannot leave the ending.
        return;
    }
    // The width is zero until drawSummary() has placed the button, so it cannot be pressed before
    // it has been seen once.
    summaryButtonHovered = summaryButton.width > 0.0f && summaryButton.contains(interfacePointer(*keys));
    if (summaryButtonHovered && click) {
        keys->consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        // Leaving the running state stops update() and drawUI(). The three shared settings below
        // must be released here too, or the main menu would be left without keys, and the tiles
        // would stay revealed.
        player->state = PlayerState::MainMenu;
        keys->keyboardCaptured = false;
        revealAllTiles = false;
        interfaceOwner = nullptr;
        playInterfaceClick();
    }
}

// Returns 1 while the ending runs and 0 otherwise.
int EndingCredits::update(float elapsedMs)
{
    const Player* player = endingPlayer(*manager);
    if (player == nullptr || player->state != runningState)
        return 0;
    revealAllTiles = true;
    // Keeps counting after the flight is over, because the veil and the rising text follow this
    // clock and not the flight.
    elapsed += elapsedMs;
    if (!over) {
        const float duration = WorldEventRegistry::instance().flowSpeedMs;
        // `flowSpeedMs` is the time for the whole route: with 60000, an elapsed 15000 is a
        // progress of 0.25. A duration of zero or less counts as finished and avoids a division by
        // zero.
        const float progress = duration > 0.0f ? elapsed / duration : 1.0f;
        // When the flight gives no point, the camera stays at the last one.
        if (const std::optional<glm::vec2> at = flight.positionAt(progress))
            position = at;
        over = progress >= 1.0f;
    }
    // Not an else branch: the update that ends the flight already starts the fade, which then
    // stops at 5000 ms.
    if (over)
        summary.fade = std::min(summary.fade + elapsedMs, kEndingFadeMs);
    return 1;
}

void EndingCredits::drawWorld(Kelvane::Renderer&, Kelvane::Camera2D& camera)
{
    // Nothing is moved until an update has counted some time, and a flight without any position
    // leaves the camera alone.
    if (elapsed < 0.01f || !position)
        return;
    camera.centerOn(*position, true);
    camera.updateMatrix();
}

void EndingCredits::drawUI(Kelvane::Renderer& renderer)
{
    const Player* player = endingPlayer(*manager);
    if (elapsed < 0.01f || player == nullptr || player->state != runningState)
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    const AssetRegistry& assets = AssetRegistry::instance();
    if (const int veil = endingVeilAlpha(elapsed); veil > 0)
        renderer.drawTexture(Kelvane::Rect(0.0f, 0.0f, window.x, window.y), assets.getUiImage(kEndingVeilImage),
                             305.0f, Kelvane::Color(0, 0, 0, static_cast<std::uint8_t>(veil)));
    // The text goes on rising in its box while the summary shows.
    drawEndingText(renderer);
    if (over)
        drawSummary(renderer);
    coverInterfaceArea(*manager, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
}

void EndingCredits::drawEndingText(Kelvane::Renderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();
    const AssetRegistry& assets = AssetRegistry::instance();
    // The box keeps inside narrow windows.
    const float width = std::min(std::floor(800.0f * s), std::floor(window.x - 20.0f));
    // At scale 2 in a window of 1280 by 720, the wanted 1600 by 400 shrinks to 1260 by 240, and
    // the top lies at 60 instead of 100.
    const float height = std::min(std::floor(200.0f * s), std::floor(window.y / 3.0f));
    textBox = Kelvane::Rect(std::floor(window.x / 2.0f - width / 2.0f), std::floor(std::min(50.0f * s, window.y / 12.0f)),
                            width, height);
    renderer.drawTexture(textBox, assets.getUiImage(kEndingVeilImage), 10.0f, Kelvane::Color(0, 0, 0, 100));
    // The font is a setting of the renderer, so the old one is put back at the end; drawSummary()
    // measures its lines with it right after.
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(2);
    Kelvane::TextLabel text = MessageDatabase::instance().getMessage(kEndingTextMessage);
    // Leaves 20 scaled pixels free on both sides, and at least one pixel to wrap in when the box
    // is very narrow.
    text.wrapWidth = static_cast<int>(std::max(1.0f, width - 40.0f * s));
    const float line = static_cast<float>(renderer.getFontHeight());
    // The measuring has to follow the choice of font and the wrap width, as the height of the text
    // depends on both.
    const float rise = endingTextRise(elapsed, renderer.measureText(text).y, line);
    const Kelvane::Rect inner(textBox.x(), textBox.y() + std::floor(5.0f * s), textBox.width,
                              std::max(0.0f, textBox.height - std::floor(10.0f * s)));
    // The first line starts near the bottom edge of the box, shifted by `rise`. `inner` clips the
    // text a little inside the top and bottom edges.
    renderer.drawText(text,
                      {textBox.x() + std::floor(20.0f * s),
                       std::floor(textBox.y() + textBox.height - std::max(line, std::floor(40.0f * s)) + rise)},
                      11.0f, 0.0f, inner.y(), {-1.0f, -1.0f}, inner);
    renderer.setCurrentFont(previous);
}

void EndingCredits::drawSummary(Kelvane::Renderer& renderer)
{
    const GlobalSettings& settings = GlobalSettings::instance();
    const glm::vec2 window = settings.resolutionSize();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& picture = assets.getUiImage(kEndingPanelImage);
    // The picture is a frame stretched to a panel the summary's lines fit in, smaller where the window is.
    const float s = settings.getUiScale();
    // At scale 2 in a window of 1280 by 720 the panel is 520 by 400 and starts at 380, 160. A
    // small window keeps 20 pixels free on each side.
    const float q = std::floor(std::min(260.0f * s, window.x - 40.0f));
    const float p = std::floor(std::min(200.0f * s, window.y - 40.0f));
    const Kelvane::Rect panel(std::floor(window.x / 2.0f - q / 2.0f), std::floor(window.y / 2.0f - p / 2.0f), q, p);
    renderer.drawTexture(panel, picture, 300.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    Kelvane::TextLabel title = MessageDatabase::instance().getMessage(kEndingTitleMessage);
    title.alignment = 1;
    const float line = static_cast<float>(renderer.getFontHeight());
    // The title stands in the lower part of the panel, centred by half a line height within a band
    // that begins 60 scaled pixels above the bottom edge.
    renderer.drawText(title,
                      {std::floor(panel.x() + q / 2.0f),
                       std::floor(std::floor(46.0f * s) / 2.0f + std::floor(panel.y() + p - 60.0f * s) - std::round(line / 2.0f))},
                      300.1f, 0.0f, -100.0f, {-1.0f, -1.0f});
    // Its depth of 299.9 is just beside the panel's 300, while title, button and button text
    // follow at 300.1, 300.6 and 300.7.
    summary.drawBackdrop(renderer, 299.9f);
    const float buttonWidth = std::floor(82.0f * s);
    const float buttonHeight = std::floor(14.0f * s);
    // Kept as a member because input() tests the pointer against it in the next frame; it is
    // placed anew on each draw and so follows a resized window.
    summaryButton = Kelvane::Rect(std::floor(panel.x() + q / 2.0f - buttonWidth / 2.0f),
                                  std::floor(panel.y() + 12.0f * s), buttonWidth, buttonHeight);
    // The room between the button and the title. In the example above the button ends at 212, so
    // the lines get 220 to 460 in height and 440 in width. In a tiny window the size stops at zero
    // instead of turning negative.
    const Kelvane::Rect inner(std::floor(panel.x() + 20.0f * s), std::floor(summaryButton.y() + buttonHeight + 4.0f * s),
                              std::max(0.0f, std::floor(q - 40.0f * s)),
                              std::max(0.0f, std::floor(panel.y() + p - 50.0f * s) -
                                                 std::floor(summaryButton.y() + buttonHeight + 4.0f * s)));
    summary.draw(*manager, renderer, inner, GameEndSummary::victory);

    // The hover flag comes from the last input(), which used the button's place from the draw
    // before it.
    renderer.drawTile(summaryButton, assets.getTileSheet(kEndingButtonSheet), summaryButtonHovered ? 0 : 1, 300.6f, s,
                      Kelvane::WHITE);
    Kelvane::TextLabel exit = MessageDatabase::instance().getMessage(kEndingExitMessage);
    exit.color = assets.getColor(kEndingButtonTextColour);
    exit.alignment = 1;
    renderer.drawText(exit,
                      {std::round(summaryButton.x() + buttonWidth / 2.0f),
                       std::round(summaryButton.y() + buttonHeight / 2.0f - (std::round(line / 2.0f) + 1.0f))},
                      300.7f, 0.0f, -100.0f, {-1.0f, -1.0f});
    publishHudArea("ending_main_menu", summaryButton);
}
