/*
 * Lays out and paints a hint card from a title and a body. For a production action,
 * drawProductionActionHint looks the action up, has its key written into the description and
 * passes both to drawHintTooltip, which other callers can use directly with their own texts. The
 * labels get their wrap widths first, their measured heights then decide the card's size and
 * place, and only the card fitted to the window is painted.
 */
#include "ui/tooltips/HintTooltip.h"

#include <cmath>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/texts/MessageDatabase.h"
#include "systems/input/KeyBindings.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kHintCardImage = 15;
constexpr int kHintRuleImage = 17;
constexpr int kHintTitleColour = 8;
// Equal to the rule's image number by coincidence of two separate tables; this one is an index for
// cardColour.
constexpr int kHintMarkerColour = 17;
constexpr int kHintBodyColour = 6;
constexpr int kHintMarkerMessage = 110;
constexpr int kHintNoteMessage = 552;

} // namespace

std::string describeWithKeyBinding(const ProductionAction& action)
{
    // Works on a copy, so the stored description keeps its placeholder for the next call.
    std::string text = action.description;
    const std::map<std::string, KeyBinding>& keys = KeyBindings::instance().productionBindings;
    const auto bound = keys.find(action.id);
    const std::string key = bound == keys.end() ? std::string() : bound->second.keyName;
    // The 5 below is the length of "::key" and must change with it. With the key E, "Press ::key
    // to dig" becomes "Press E to dig"; with no key bound, the spaces on both sides stay.
    if (const std::size_t at = text.find("::key"); at != std::string::npos)
        text.replace(at, 5, key);
    return text;
}

void drawHintTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& element, const std::string& title,
                     std::string body, bool withNote)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kHintCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kHintRuleImage);
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics m = tooltipMetrics(s);
    // The room between the side paddings. All the labels take it before they are measured or
    // drawn, so the heights used for the layout match the lines that appear.
    const int wrap = static_cast<int>(m.cap - 2.0f * m.paddingH);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());

    Kelvane::TextLabel titleLabel(cardText(title), cardColour(kHintTitleColour), 0);
    titleLabel.wrapWidth = wrap;
    // Alignment 2 makes the text end at its position, which is why the marker is drawn at the
    // right padding further down.
    Kelvane::TextLabel marker(cardMessage(kHintMarkerMessage), cardColour(kHintMarkerColour), 2);
    marker.wrapWidth = wrap;
    std::string shownBody = cardText(body);
    if (withNote) {
        // The note joins the body's label, which has a single colour, so its own colour is carried
        // by a tag. It is added after cardText has treated the body, so the tag does not pass
        // through that call.
        const Kelvane::TextLabel& note = MessageDatabase::instance().getMessage(kHintNoteMessage);
        shownBody += fmt::format("\n\n[color={},{},{}]{}[/color]", int(note.color.r), int(note.color.g),
                                 int(note.color.b), cardText(note.text));
    }
    Kelvane::TextLabel bodyLabel(shownBody, cardColour(kHintBodyColour), 0);
    bodyLabel.wrapWidth = wrap;

    const glm::vec2 anchor = element.corners[1];
    float x = std::floor(anchor.x + 2.0f * s);
    float top = std::floor(anchor.y + 2.0f * s);
    const float ruleHeight = static_cast<float>(rule.height) * s;
    const float titleHeight = renderer.measureText(titleLabel).y;
    // Four paddings: above the title, on each side of the rule and under the body. With a padding
    // of 4, a rule of 2, a title of 20 and a body of 60 the card is 98 high.
    const float height =
        std::floor(ruleHeight + 4.0f * m.paddingV + renderer.measureText(bodyLabel).y + titleHeight);
    if (x + m.cap > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(element.x() - 2.0f * s - m.cap);
    // Raises the card until its foot stands 2 scaled units above the window's lower edge: at scale
    // 1, a top of 50 and a height of 80 add 32, so the top is 82 and the foot 2.
    if (top - height < 0.0f)
        top += std::floor(height - top + 2.0f * s);
    // Comes after the flip and the lift, which can themselves push the card over the opposite
    // edge. The position is then read back so that rule and texts follow the card.
    const CardFit fit = fitCardToWindow(Kelvane::Rect(x, top - height, m.cap, height));
    x = fit.card.x();
    top = fit.card.y() + fit.card.height;

    // The depths rise from background to rule to text, which keeps each above the one before.
    renderer.drawTexture(fit.card, background, 199.0f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    // Rule and body stand under the title as measured, however many lines it takes.
    const Kelvane::Rect ruleRect(x + m.paddingH, std::floor(top - 2.0f * m.paddingV - titleHeight - ruleHeight / 2.0f),
                                 m.cap - 2.0f * m.paddingH, ruleHeight);
    renderer.drawTexture(ruleRect, rule, 199.1f, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    // A card cut to the window leaves out the lines of its body that no longer fit.
    const float lowest = fit.card.y();
    renderer.drawText(titleLabel, {std::floor(x + m.paddingH), std::floor(top - m.paddingV - lineHeight)}, 199.2f,
                      0.0f, lowest, {-1.0f, -1.0f});
    renderer.drawText(marker, {std::floor(x + m.cap - m.paddingH), std::floor(top - m.paddingV - lineHeight)},
                      199.2f, 0.0f, lowest, {-1.0f, -1.0f});
    renderer.drawText(bodyLabel,
                      {std::floor(x + m.paddingH),
                       std::floor(top - 3.0f * m.paddingV - ruleHeight - titleHeight - lineHeight)},
                      199.2f, 0.0f, lowest, {-1.0f, -1.0f});
}

void drawProductionActionHint(Kelvane::Renderer& renderer, const Kelvane::Rect& element,
                              const std::string& actionId, bool withNote)
{
    const ProductionAction& action = CharacterDatabase::instance().getProductionAction(actionId);
    // The key is looked up at every draw, so a changed binding shows at once.
    drawHintTooltip(renderer, element, action.name, describeWithKeyBinding(action), withNote);
}
