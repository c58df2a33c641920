/*
 * Draws the moving picture, logo, version text and link icons of the front end, and reacts to
 * clicks on those icons. advanceClock moves the time that drawBackdrop turns into a picture of the
 * sheet. drawFooter stores a rectangle in each icon, and drawTooltips and handleFooterInput test
 * the pointer against these, so input follows what the last drawing placed. handleFooterInput also
 * starts the theme music when none is playing.
 */
#include "ui/frontend/MenuBackground.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_mixer.h>
#include <fmt/format.h>

#include "Kelvane/audio/AudioEngine.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Camera2D.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int backdropSheet = 7;
constexpr int logoImage = 33;
constexpr int iconsShownImage = 135;
constexpr int themeMusic = 4;
constexpr float frameMs = 250.0f;
constexpr int frameCount = 4;
constexpr float backdropDepth = 0.03f;
constexpr float footerDepth = 0.05f;

constexpr const char* authorName = "Fenwright";

// Mix_PlayingMusic counts paused music as playing, so a pause does not make handleFooterInput
// start the theme over it. A closed audio engine counts as silence, and the mixer is then not
// asked.
bool mixerPlaysMusic()
{
    return Kelvane::AudioEngine::instance().isOpen() && Mix_PlayingMusic() == 1;
}

} // namespace

// The input manager's y is flipped against the window height: in a window 1080 pixels high, y 100
// becomes 980.
glm::vec2 interfacePointer(const Kelvane::InputManager& input)
{
    return {input.pointer.x, GlobalSettings::instance().resolutionSize().y - input.pointer.y};
}

MenuBackground& MenuBackground::instance()
{
    static MenuBackground background;
    return background;
}

// Each icon starts with an empty rectangle, so it cannot be hovered until drawFooter has placed
// it. The mixer check is the default that setMusicPlaying replaces.
MenuBackground::MenuBackground(const std::string& versionPath)
    : icons{{{134, 644, "https://social.fenwright.example/@tolvren", {}, false},
             {135, 645, "https://chat.fenwright.example/invite/tolvren", {}, false},
             {169, 643, "https://video.fenwright.example/@tolvren", {}, false}}},
      versionCheck(versionPath), musicPlaying(mixerPlaysMusic)
{
}

void MenuBackground::advanceClock(float milliseconds)
{
    // Wrapping keeps the float small enough for short frame times to still add up, and subtracting
    // keeps the time that ran past the limit.
    clock += milliseconds;
    if (clock > clockWrapMs)
        clock -= clockWrapMs;
}

void MenuBackground::draw(Kelvane::Renderer& renderer, Kelvane::Camera2D& camera,
                          Kelvane::InputManager& input, bool suppressTooltips)
{
    drawBackdrop(renderer, camera);
    drawFooter(renderer);
    if (!suppressTooltips)
        drawTooltips(renderer, input);
}

void MenuBackground::drawBackdrop(Kelvane::Renderer& renderer, const Kelvane::Camera2D& camera)
{
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(backdropSheet);
    if (!sheet.hasTile(0))
        return;
    // A sheet with fewer than four cells (the stand-in before the mod's assets) repeats its cells.
    const int frame = static_cast<int>(clock / frameMs) % frameCount % (sheet.columns * sheet.rows);
    // At clock 600 the frame is 600 / 250 = 2; at 1100 it is 4, which wraps to 0. On a sheet of
    // two cells, frame 2 wraps to cell 0 as well.
    renderer.drawTextureById(camera.view, sheet.texture.id, backdropDepth, Kelvane::WHITE,
                             sheet.tileUv(frame));
}

void MenuBackground::drawFooter(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const glm::vec2 window = GlobalSettings::instance().resolutionSize();

    // Sizes and positions are floored to whole pixels. At scale 2 in a 1920 by 1080 window the
    // logo is 346 by 174, with its corner at 787, 846.
    const float logoWidth = std::floor(173.0f * s);
    const float logoHeight = std::floor(87.0f * s);
    renderer.drawTexture(Kelvane::Rect(std::floor(window.x / 2.0f - logoWidth / 2.0f),
                                       std::floor(window.y - logoHeight - 30.0f * s), logoWidth, logoHeight),
                         assets.getUiImage(logoImage), footerDepth, Kelvane::WHITE);

    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // The label is read as mark-up, so the version is escaped to show its characters as they are.
    Kelvane::TextLabel text(
        fmt::format("Created by\n{}\nVersion: {}", authorName, Kelvane::escapeMarkup(currentVersion())),
        Kelvane::Color(210, 210, 210, 255), 0);
    // The left margin follows the window's height, not its width: 1080 pixels give 81.
    const glm::vec2 textAt(std::floor(0.07575f * window.y), std::floor(3.0f * lineHeight + 5.0f * s));
    renderer.drawText(text, textAt, footerDepth);

    // This one image stands for the whole set: without it no icon is drawn, whatever the other two
    // have loaded.
    if (!assets.uiImages.contains(iconsShownImage)) {
        // Icons that are not shown cannot be clicked either.
        for (LinkIcon& icon : icons)
            icon.rect = Kelvane::Rect();
        return;
    }
    const float side = 16.0f * s;
    // Each icon is placed from the one before it, so the three assignments must stay in this
    // order.
    icons[0].rect = Kelvane::Rect(textAt.x, lineHeight + textAt.y + 6.0f * s, side, side);
    icons[1].rect = Kelvane::Rect(icons[0].rect.corners[1].x + 5.0f * s, icons[0].rect.y(), side, side);
    // The third icon is flatter and is centred on the others: at scale 2 it is 23 pixels high
    // beside 32, so it sits about 4 pixels higher.
    const float videoHeight = std::floor(11.8f * s);
    icons[2].rect = Kelvane::Rect(icons[1].rect.corners[1].x + 5.0f * s,
                                  std::floor((side - videoHeight) / 2.0f + icons[1].rect.y()),
                                  std::floor(17.0f * s), videoHeight);
    for (const LinkIcon& icon : icons)
        renderer.drawTexture(icon.rect, assets.getUiImage(icon.image), footerDepth,
                             Kelvane::Color(255, 255, 255, icon.hovered ? 255 : 220));
}

void MenuBackground::drawTooltips(Kelvane::Renderer& renderer, const Kelvane::InputManager& input)
{
    if (!AssetRegistry::instance().uiImages.contains(iconsShownImage))
        return;
    const glm::vec2 pointer = interfacePointer(input);
    for (auto icon = icons.rbegin(); icon != icons.rend(); ++icon) {
        // The width test skips icons that were never placed or that drawFooter has cleared.
        if (icon->rect.width > 0.0f && icon->rect.contains(pointer))
            drawTooltipBox(renderer, icon->rect,
                           MessageDatabase::instance().getMessage(icon->tooltipMessage).text);
    }
}

void MenuBackground::handleFooterInput(Kelvane::InputManager& input)
{
    const glm::vec2 pointer = interfacePointer(input);
    for (LinkIcon& icon : icons) {
        icon.hovered = icon.rect.width > 0.0f && icon.rect.contains(pointer);
        if (icon.hovered && input.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON)) {
            links.onLink(icon.address);
            // Consumed so that the same press is not taken again by a control asked later.
            input.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
    if (!musicPlaying()) {
        const GlobalSettings& settings = GlobalSettings::instance();
        AssetRegistry::instance().playMusic(themeMusic, settings.getMusicVolume(), true);
    }
}
