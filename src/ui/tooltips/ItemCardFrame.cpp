/*
 * Paints the parts item cards have in common and reports where the caller's own parts belong. The
 * sizes arrive worked out in the shape; here the card is fitted to the window first and everything
 * else is placed from its fitted edges. Slot frame and title stand above the rule, the two detail
 * columns below it. The result carries the card, the square for the picture and the two ends of
 * the last detail line shown.
 */
#include "ui/tooltips/ItemCardFrame.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "data/assets/AssetRegistry.h"
#include "ui/tooltips/CardWindow.h"

namespace {

constexpr int kItemFrameCardImage = 15;
constexpr int kItemFrameRuleImage = 17;
constexpr int kItemFrameSlotImage = 4;
const Kelvane::Rect kItemFrameWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

} // namespace

PlacedItemCard drawItemCardFrame(Kelvane::Renderer& renderer, const ItemCardShape& shape, Kelvane::TextLabel& body,
                                 Kelvane::TextLabel& column, Kelvane::TextLabel& title)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kItemFrameCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kItemFrameRuleImage);
    const Kelvane::Texture& slot = assets.getUiImage(kItemFrameSlotImage);
    const float a = shape.scale;
    const float p4 = std::floor(4.0f * a);
    const float p7 = std::floor(7.0f * a);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float bodyHeight = renderer.measureText(body).y;

    // Positions below must come from this rectangle and not from shape.card, which may lie
    // elsewhere.
    const Kelvane::Rect card = fitCardToWindow(shape.card).card;
    const float left = card.x();
    const float top = card.y() + card.height;
    // Counted down from the top, with the slot frame then standing on the rule: a top of 500, gaps
    // of 4, a rule room of 2 and a frame of 40 put the rule at 450. With a thickness of 2 the
    // frame reaches from 456 to 496.
    const Kelvane::Rect ruleRect(left + p7, std::floor(top - 2.0f * p4 - shape.ruleRoom - shape.frameSize),
                                 shape.contentWidth - 2.0f * p7, shape.ruleThickness);
    const Kelvane::Rect frame(left + p7, ruleRect.y() + shape.ruleThickness + p4, shape.frameSize, shape.frameSize);
    renderer.drawTexture(card, background, 199.0f, Kelvane::WHITE, kItemFrameWholeTexture, a);
    renderer.drawTexture(ruleRect, rule, 199.1f, Kelvane::WHITE, kItemFrameWholeTexture, a);
    renderer.drawTexture(frame, slot, 199.2f, Kelvane::WHITE, kItemFrameWholeTexture, shape.frameScale);

    const float columnsY = std::floor(ruleRect.y() - p4 - lineHeight);
    const float ruleRight = ruleRect.x() + ruleRect.width;
    // What the window cannot hold of the details is left out, the row keeping its room below them.
    const float detailsFloor = card.y() + shape.rowHeight;
    // A card narrower than its two side paddings gets a width of 0 and not a negative one.
    const Kelvane::Rect inner(left + p7, card.y(), std::max(0.0f, card.width - 2.0f * p7), card.height);
    drawCardText(renderer, body, {std::floor(left + p7), columnsY}, 199.4f, inner, detailsFloor);
    drawCardText(renderer, column, {std::floor(ruleRight), columnsY}, 199.4f, inner, detailsFloor);
    const float titleX = std::floor(frame.x() + shape.frameSize + shape.titleGap);
    // Centres one line of text on the slot frame's height.
    const float titleY = std::floor(frame.y() + shape.frameSize * 0.5f - lineHeight * 0.5f);
    drawCardText(renderer, title, {titleX, titleY}, 199.4f, inner);

    // Rounding turns the measured height back into a whole number of lines; an empty body still
    // counts as one.
    const float bodyLines = std::max(1.0f, std::round(bodyHeight / lineHeight));
    // Counts the steps from the first line to the last one shown. With lines of 20, a body of 100,
    // columns at 300 and a floor of 240, five lines allow 4 steps but the room only 3, so the last
    // line is at 240.
    const float shownLines = std::min(bodyLines - 1.0f, std::floor((columnsY - detailsFloor) / lineHeight));
    // The lower bound of 0 keeps the result from rising above the first line when the columns
    // already start below the floor.
    const float lastLine = columnsY - std::max(0.0f, shownLines) * lineHeight;
    const Kelvane::Rect picture(std::floor(frame.x() + shape.pictureInset), std::floor(frame.y() + shape.pictureInset),
                                shape.pictureSize, shape.pictureSize);
    return {card, picture, {std::floor(left + p7), lastLine}, {std::floor(ruleRight), lastLine}};
}
