/*
 * Draws a two-column credits page, with a single tab on the left and scrolling staff text with
 * links on the right. Each draw starts in drawContent, which derives the page's rectangle from the
 * right scroll bar, switches the font and then runs drawTabs and drawStaffPage. Link clicks have
 * no separate input step: they are handled while the lines are drawn, because the links are read
 * from the font just used. The text comes from a constant table, and the scroll range follows from
 * the height that the drawn lines took up.
 */
#include "ui/frontend/CreditsScreen.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/app/IMainGame.h"
#include "Kelvane/input/InputManager.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/widgets/LinkEventRegistry.h"
#include "ui/frontend/MenuBackground.h"
#include "data/assets/AssetRegistry.h"

namespace {

constexpr int kCreditsTitle = 292;
constexpr int kCreditsLogo = 129;
constexpr int kCreditsTabSheet = 31;
constexpr int kCreditsFrameSheet = 30;
constexpr int kCreditsFrameTile = 10;
constexpr int kCreditsTextColour = 1;
constexpr int kCreditsHeadingColour = 19;
constexpr int kCreditsLinkColour = 10;
constexpr int kCreditsLinkHoverColour = 11;
constexpr int kCreditsClickSound = 33;
// Used for hovered links when the colour table lacks their type; headings and plain links fall
// back to the text colour instead.
const Kelvane::Color kCreditsLinkHoverDefault(66, 95, 56, 100);
constexpr const char* kCreditsTabLabel = "Tolvren Team";

// Y grows upwards, so the top edge is y plus height, and text runs down the page by lowering y.
float creditsTop(const Kelvane::Rect& rect)
{
    return rect.y() + rect.height;
}

// A colour of the colour table, or `fallback` where the mods define none.
Kelvane::Color creditsColour(int type, Kelvane::Color fallback)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    return assets.colors.count(type) != 0 ? assets.getColor(type) : fallback;
}

void playCreditsClick()
{
    // A volume setting outside 0 to 128 is clamped, so 150 plays at 128.
    AssetRegistry::instance().playSoundAtVolume(kCreditsClickSound,
                                                std::clamp(GlobalSettings::instance().getEffectsVolume(), 0, 128), 0);
}

} // namespace

const std::vector<CreditsSection>& creditsSections()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and drawing each frame does not rebuild the strings.
    static const std::vector<CreditsSection> sections{
        {"Design & Programming", {"Fenwright"}},
        {"Graphics", {"Fenwright"}},
        {"Music", {"Fenwright"}},
        {"Content", {"Fenwright", "The makers of the core mod's worlds and tales"}},
        {"Testing", {"Fenwright and everyone who played the early builds"}},
        {"Font",
         {"Romulus: Liberation Sans Narrow by the Liberation Fonts project "
          "[link=webLink@https://github.com/liberationfonts/liberation-fonts]link[/link]"}},
    };
    return sections;
}

void CreditsScreen::drawContent()
{
    drawFrame(kCreditsTitle);
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect& bar = rightScroll.bounds;
    const float barRight = bar.x() + bar.width;
    // The page starts 10s right of the scroll bar and ends 30s short of the panel's right edge. A
    // panel too narrow for that gives a width of 0, never a negative one, and drawStaffPage then
    // draws no text.
    content = Kelvane::Rect(std::floor(barRight + 10.0f * s), bar.y(),
                            std::max(0.0f, std::floor(panel.x() + panel.width - barRight - 40.0f * s)), bar.height);
    const glm::vec2 pointer = getOwner() ? interfacePointer(getOwner()->input) : glm::vec2(-1.0f, -1.0f);
    // Both helpers take their line height from the current font, so font 3 has to be set before
    // they run. The earlier font is put back for whatever draws next.
    const int previous = renderer.currentFont;
    renderer.setCurrentFont(3);
    drawTabs();
    drawStaffPage(pointer);
    renderer.setCurrentFont(previous);
}

void CreditsScreen::drawTabs()
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float d = std::ceil(s / 2.0f);
    const float iconSide = std::floor(12.0f * s);
    const float line = static_cast<float>(renderer.getFontHeight());
    const float height = std::floor(line + 14.0f * s);
    // Icon, frame and label are all placed from the tab's rectangle, so this one scroll value
    // moves them together.
    const float c = columnScrolled(leftScroll);
    // Only the team's tab is offered; it is always the selected one.
    // The tab's foot stands 36s under the column's top, so the tab heads the column as the first entry of
    // its list, level with the page's first heading.
    tab = Kelvane::Rect(std::floor(leftColumn.x() + 7.0f * s), std::floor(std::floor(c) + creditsTop(leftColumn) - 36.0f * s),
                        std::floor(leftColumn.width - 14.0f * s), height);
    renderer.drawTile(tab, assets.getTileSheet(kCreditsTabSheet), 0, 20.2f, s, Kelvane::WHITE, leftColumn);
    const Kelvane::Rect icon(std::floor(tab.x() + 4.0f * s), std::floor(tab.y() + height / 2.0f - iconSide / 2.0f),
                             iconSide, iconSide);
    renderer.drawTexture(icon, assets.getUiImage(kCreditsLogo), 20.4f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, leftColumn);
    // The frame reaches 2d past the icon on each side. With s = 3, d is 2 and the icon 36, so the
    // frame is 4 * 2 + 36 = 44 wide and starts 4 left of the icon.
    const float frameSide = std::floor(4.0f * d + iconSide);
    const Kelvane::Rect frame(std::floor(icon.x() - 2.0f * d), std::floor(icon.y() - 2.0f * d), frameSide, frameSide);
    renderer.drawTile(frame, assets.getTileSheet(kCreditsFrameSheet), kCreditsFrameTile, 20.2f, d, Kelvane::WHITE,
                      leftColumn);
    Kelvane::TextLabel label(kCreditsTabLabel, assets.getColor(kCreditsTextColour), 0);
    const float labelLeft = std::round(frame.x() + frame.width + 2.0f * s);
    // The label gets the space from the frame's right side to 2s before the tab's edge; with less
    // than one pixel left it is not drawn.
    const Kelvane::Rect labelClip(labelLeft, tab.y(), std::max(0.0f, tab.x() + tab.width - labelLeft - 2.0f * s),
                                  tab.height);
    if (labelClip.width >= 1.0f)
        renderer.drawTextAt(label, {labelLeft, std::round(tab.y() + height / 2.0f - line / 2.0f)}, labelClip, 20.3f);
}

void CreditsScreen::drawStaffPage(glm::vec2 pointer)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Color text = assets.getColor(kCreditsTextColour);
    const Kelvane::Color heading = creditsColour(kCreditsHeadingColour, text);
    renderer.setFontColors(creditsColour(kCreditsLinkColour, text),
                           creditsColour(kCreditsLinkHoverColour, kCreditsLinkHoverDefault));
    const float line = static_cast<float>(renderer.getFontHeight());
    const float step = line + 1.0f;
    const float x = std::floor(content.x() + content.width / 2.0f);
    // The y of the first line: one line height and 6s below the column's top, shifted by the
    // scroll position.
    const float top = std::floor(std::floor(columnScrolled(rightScroll)) + creditsTop(content) - line - 6.0f * s);
    float y = top;
    Kelvane::InputManager* input = getOwner() ? &getOwner()->input : nullptr;
    const bool pressed = input != nullptr && content.contains(pointer) && input->isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON);
    bool linkClicked = false;
    const auto drawLine = [&](const std::string& lineText, Kelvane::Color colour) {
        Kelvane::TextLabel label(lineText, colour, 1);
        if (content.width >= 1.0f && content.height >= 1.0f)
            renderer.drawTextAt(label, {x, y}, content, 20.5f, pointer);
        // The dispatch stands left of the || so that it runs for this line even when an earlier
        // one has already reported a click; the other way round, short-circuiting would skip it.
        if (pressed && !renderer.getCurrentFont().links.empty())
            linkClicked = LinkEventRegistry::instance().dispatchClicked(renderer.getCurrentFont().links, pointer) ||
                          linkClicked;
    };
    for (const CreditsSection& section : creditsSections()) {
        drawLine(section.heading, heading);
        y -= step;
        for (std::size_t i = 0; i < section.lines.size(); ++i) {
            drawLine(section.lines[i], text);
            // The last line of a section leaves a blank step after it. A section with one line
            // thus puts the next heading three steps below its own, one with two lines four steps.
            y -= i + 1 == section.lines.size() ? 2.0f * step : step;
        }
    }
    // Sounded after the loop, so a press gives one click however many lines reported it.
    if (linkClicked)
        playCreditsClick();
    // The whole page scrolls, from its first line's top to its last line's bottom.
    const float pageHeight = top - y - step + line;
    // Both top and y contain the scroll shift, so it cancels out and the height does not depend on
    // the scroll position. A page that fits its column gets a range of 0.
    fitColumnRange(rightScroll, std::max(0.0f, std::ceil(pageHeight - std::floor(content.height - 10.0f * s))));
}
