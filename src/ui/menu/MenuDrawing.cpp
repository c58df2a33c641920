/*
 * Draws the divider, the day dial and the date that menu screens share. Each function works out a
 * rectangle from the one it is given and the interface scale, rounds most of it down to whole
 * pixels and returns it. The dial's rectangle is what the date is placed against, so the dial
 * comes first.
 */
#include "ui/menu/MenuDrawing.h"

#include <cmath>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "core/WorldClock.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "Kelvane/util/SafeFormat.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kDividerImage = 145;
constexpr int kDialFrameImage = 45;
constexpr int kDialSheet = 17;
constexpr int kDateMessage = 338;
constexpr int kDateFont = 2;
const Kelvane::Color kDateColour(83, 79, 93, 255);

} // namespace

Kelvane::Rect drawDivider(Kelvane::Renderer& renderer, glm::vec2 point, const Kelvane::Rect& panel, float depthOffset)
{
    const Kelvane::Texture& image = AssetRegistry::instance().getUiImage(kDividerImage);
    const float s = GlobalSettings::instance().getUiScale();
    const float h = static_cast<float>(image.height) * s;
    // Only the y of `point` is used. A panel at x 100 that is 500 wide gets a divider from 150 to
    // 550.
    const Kelvane::Rect divider(std::floor(panel.x() + 0.1f * panel.width), point.y - h, std::floor(0.8f * panel.width),
                                std::floor(h));
    renderer.drawTexture(divider, image, 20.4f + depthOffset, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s,
                         panel);
    return divider;
}

Kelvane::Rect drawDayPhaseDial(Kelvane::Renderer& renderer, const Kelvane::Rect& anchor,
                               const Kelvane::InputManager& input, float depthOffset)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& frameImage = assets.getUiImage(kDialFrameImage);
    const Kelvane::TileSheet& dial = assets.getTileSheet(kDialSheet);
    const float s = GlobalSettings::instance().getUiScale();
    // The dial grows in whole steps so that its pixels stay even: scales 1 to 3 give 1, scale 4
    // gives 2.
    const float u = std::ceil(s / 3.0f);
    const float fw = std::floor(static_cast<float>(frameImage.width) * u);
    const float fh = std::floor(static_cast<float>(frameImage.height) * u);
    const Kelvane::Rect frame(std::floor(anchor.x() + anchor.width - 16.0f * s - fw - u),
                              std::floor(anchor.y() + anchor.height - 10.0f * s - fh - u), fw, fh);
    renderer.drawTexture(frame, frameImage, 20.3f + depthOffset, Kelvane::WHITE);
    // The face is inset by 2 units in the frame and is 35 units square.
    const Kelvane::Rect face(std::floor(frame.x() + 2.0f * u), std::floor(frame.y() + 2.0f * u), std::floor(35.0f * u),
                             std::floor(35.0f * u));
    const int phase = WorldClock::instance().phase;
    renderer.drawTile(face, dial, phase, 20.4f + depthOffset, 1.0f, Kelvane::WHITE);
    const glm::vec2 pointer = interfacePointer(input);
    // The edges count as on the dial. The tooltip is placed against the whole frame, not the face.
    if (pointer.x >= face.x() && pointer.x <= face.x() + face.width && pointer.y >= face.y() &&
        pointer.y <= face.y() + face.height)
        drawTooltipBox(renderer, frame, cardText(MessageDatabase::instance().getDayPart(phase).text));
    return frame;
}

Kelvane::Rect drawMenuDate(Kelvane::Renderer& renderer, const Kelvane::Rect& dial, int year, int day, float depthOffset)
{
    const float s = GlobalSettings::instance().getUiScale();
    const int previousFont = renderer.currentFont;
    renderer.setCurrentFont(kDateFont);
    Kelvane::TextLabel label(Kelvane::safeFormat(MessageDatabase::instance().getMessage(kDateMessage).text, year, day),
                             kDateColour, 2);
    const float line = static_cast<float>(renderer.getFontHeight());
    const glm::vec2 at(std::floor(dial.x() - 3.0f * s), std::floor(dial.y() + dial.height / 2.0f - line / 2.0f));
    renderer.drawText(label, at, 20.2f + depthOffset);
    // Measured before the font is put back, as the width depends on it. `at` is the text's right
    // end: a dial at x 900 and scale 2 puts it at 894, and a text 120 wide then starts at 774.
    const float width = std::floor(renderer.measureText(label).x);
    renderer.setCurrentFont(previousFont);
    return Kelvane::Rect(at.x - width, at.y, width, line);
}
