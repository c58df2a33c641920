/*
 * Draws hover cards and settles which one stays when several are asked for in one pass. A
 * HoverCard notes where the glyph queue stands when it is made, and its destructor records the
 * range queued since then in one shared record. The next HoverCard of that pass compares its
 * element with the record and either gives way or drops the recorded range. Both drawers therefore
 * make their HoverCard first, stop if it is not shown, and only then measure, place and queue the
 * card.
 */
#include "ui/tooltips/TooltipBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/common.hpp>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/render/SpriteBatch.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/texts/MessageDatabase.h"
#include "ui/hud/InterfaceClick.h"

namespace {

constexpr int backgroundImage = 15;
constexpr int textColorType = 6;
constexpr float backgroundDepth = 199.0f;
constexpr float textDepth = 199.4f;

struct CardFrame
{
    Kelvane::Rect card;
    float scale;
    float paddingH;
    float paddingV;
};

void drawCard(Kelvane::Renderer& renderer, const CardFrame& frame, Kelvane::TextLabel& label)
{
    const Kelvane::Texture& background = AssetRegistry::instance().getUiImage(backgroundImage);
    renderer.drawTexture(frame.card, background, backgroundDepth, Kelvane::Color(255, 255, 255, 255),
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), frame.scale);
    const Kelvane::Rect& card = frame.card;
    // y grows upwards, so the first line starts one line height below the padded top. A card at y
    // 100 with height 60, padding 12 and line height 16 puts it at 132.
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    renderer.drawText(label,
                      {card.x() + frame.paddingH, card.y() + card.height - frame.paddingV - lineHeight},
                      textDepth, 0.0f, -100.0f, {-1.0f, -1.0f});
}

// The card shown so far in the pass of one sprite batch.
struct ShownCard
{
    // A null batch matches no real one, so the first card of all has nothing to compete with.
    const Kelvane::SpriteBatch* batch = nullptr;
    std::uint64_t pass = 0;
    // Queued glyphs from first up to, but not including, last.
    std::size_t first = 0;
    std::size_t last = 0;
    float area = 0.0f;
};

// One record serves all cards. It is never cleared: a record from an earlier pass or another batch
// is recognised by its batch and pass and ignored.
ShownCard& shownCard()
{
    static ShownCard card;
    return card;
}

} // namespace

HoverCard::HoverCard(Kelvane::Renderer& renderer, const Kelvane::Rect& element)
    : renderer(renderer), area(element.width * element.height)
{
    Kelvane::SpriteBatch* batch = renderer.spriteBatch.get();
    // Without a batch there is no queue to compare or drop; show stays true and the card goes
    // untracked.
    if (batch == nullptr)
        return;
    ShownCard& shown = shownCard();
    if (shown.batch == batch && shown.pass == batch->pass()) {
        // On equal areas the earlier card stays. A 40 by 40 slot (1600) replaces the card of a 300
        // by 200 panel (60000) if the panel came first, and keeps its place if the slot came
        // first.
        if (area >= shown.area) {
            show = false;
            return;
        }
        batch->dropQueued(shown.first, shown.last);
    }
    // Read after any drop, so the start fits the queue as it now stands.
    first = batch->glyphs().size();
}

// Runs when the drawer's scope ends, after the card's quads are queued. A card that gave way
// returns early, which leaves the record of the shown one intact.
HoverCard::~HoverCard()
{
    Kelvane::SpriteBatch* batch = renderer.spriteBatch.get();
    if (batch == nullptr || !show)
        return;
    const std::vector<Kelvane::Glyph>& glyphs = batch->glyphs();
    shownCard() = {batch, batch->pass(), first, glyphs.size(), area};
    // A card that queued nothing is still recorded, with an empty range, but it has no glyph to
    // start the bounds from.
    if (first >= glyphs.size())
        return;
    // What the card hides of the map beneath, for a play script judging what the map shows.
    glm::vec2 low{glyphs[first].topLeft.x, glyphs[first].topLeft.y};
    glm::vec2 high = low;
    // All four corners are compared, so the bounds hold whichever corner of a quad is lowest or
    // leftmost.
    for (std::size_t k = first; k < glyphs.size(); ++k)
        for (const Kelvane::Vertex* corner :
             {&glyphs[k].topLeft, &glyphs[k].bottomLeft, &glyphs[k].topRight, &glyphs[k].bottomRight}) {
            low = glm::min(low, glm::vec2(corner->x, corner->y));
            high = glm::max(high, glm::vec2(corner->x, corner->y));
        }
    publishHudArea(kHoverCardArea, Kelvane::Rect(low.x, low.y, high.x - low.x, high.y - low.y));
}

// The values follow the field order of TooltipMetrics. Scale 2 gives 8, 14, 16, 450 and 4; the cap
// stays at 450 up to scale 3 and grows above it, to 600 at scale 4.
TooltipMetrics tooltipMetrics(float scale)
{
    return {std::floor(4.0f * scale), std::floor(7.0f * scale), std::floor(8.0f * scale),
            std::floor(std::max(scale, 3.0f) * 150.0f), 2.0f * scale};
}

void drawTooltipBox(Kelvane::Renderer& renderer, const Kelvane::Rect& element, const std::string& text)
{
    // It needs a name to live until the function returns; a temporary would end, and record its
    // range, before anything was queued.
    const HoverCard card(renderer, element);
    if (!card.shown())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics metrics = tooltipMetrics(s);
    Kelvane::TextLabel label(text, AssetRegistry::instance().getColor(textColorType), 0);
    // Measured before a wrap width is set, to learn the natural width. Short text gets a narrow
    // card: at scale 2 a text 120 wide makes a card of 28 + 120 = 148. The height has to be
    // measured again once the wrap width is known.
    const float unwrapped = renderer.measureText(label).x;
    const float wrap = std::min(std::max(s, 3.0f) * 150.0f, unwrapped);
    label.wrapWidth = static_cast<int>(wrap);
    const float textHeight = renderer.measureText(label).y;

    const float width = 2.0f * metrics.paddingH + wrap;
    const float height = 2.0f * metrics.paddingV + textHeight;
    const glm::vec2 anchor = element.corners[1];
    float x = std::floor(anchor.x + 2.0f * s);
    const float y0 = std::floor(anchor.y + 2.0f * s);
    // The card hangs down from its top edge, which comes to about 7 * s above the anchor whatever
    // the height.
    float bottom = std::floor(y0 - height + 5.0f * s);

    const glm::vec2 window = GlobalSettings::instance().resolutionSize();
    // Past the right edge the card moves back inside with a margin of 2 * s: in a window 1280 wide
    // at scale 3, a card 200 wide lands at 1074.
    if (x + width > window.x)
        x = std::floor(window.x - 2.0f * s - width);
    else if (x < 0.0f)
        x = std::floor(x + 2.0f * s);
    if (bottom + height > window.y)
        bottom = window.y - height;
    else if (bottom < 0.0f)
        bottom = 0.0f;
    drawCard(renderer, {Kelvane::Rect(x, bottom, width, height), s, metrics.paddingH, metrics.paddingV},
             label);
}

void drawMessageTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& element, int messageId)
{
    const HoverCard card(renderer, element);
    if (!card.shown())
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics metrics = tooltipMetrics(s);
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(messageId);
    label.color = AssetRegistry::instance().getColor(textColorType);
    // Here the cap is the width of the whole card, so the text wraps in what the side paddings
    // leave: 450 - 42 = 408 at scale 3.
    label.wrapWidth = static_cast<int>(metrics.cap - 2.0f * metrics.paddingH);
    const float height = 2.0f * metrics.paddingV + renderer.measureText(label).y;

    const glm::vec2 anchor = element.corners[1];
    float x = anchor.x + 2.0f * s;
    const float y0 = anchor.y + 2.0f * s;
    const float bottom = std::floor(5.0f * s + y0 - height);
    // The flip is measured from the element's left edge, so the card does not cover the element it
    // explains.
    if (x + metrics.cap > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(element.x() - 2.0f * s - metrics.cap);
    drawCard(renderer, {Kelvane::Rect(x, bottom, metrics.cap, height), s, metrics.paddingH, metrics.paddingV},
             label);
}
