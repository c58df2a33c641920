/*
 * Paints three kinds of small card from a shared set of helpers. Each asks HoverCard whether it
 * may show, takes scale, paddings and position from placeInfoCard, wraps and measures its text,
 * and then draws the background before the text. The race and statistic cards test the pointer
 * themselves, while the effect card relies on its caller for that. Vertical placement differs: the
 * first two hang from just above the element's top, the effect card from the icon's middle.
 */
#include "ui/tooltips/InfoCards.h"

#include <cmath>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/texts/ColorText.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kInfoCardImage = 15;
constexpr int kInfoRuleImage = 17;
constexpr int kInfoTitleColour = 8;
constexpr int kInfoTextColour = 6;
constexpr int kDurationMessage = 69;
// The key under which a race's ages hold the one written into its description.
constexpr int kElderStage = 3;

// What a card needs before its text is measured. `x` is its left edge and `top` its upper edge;
// since cards extend downwards from there, the place can be settled while the height is still
// unknown.
struct InfoCardPlace
{
    float s;
    TooltipMetrics metrics;
    float lineHeight;
    float x;
    float top;
};

// Prefers the right side of the element and changes to the left when the full card width would
// pass the window: an element from 1700 to 1760 in a window of 1920, with a cap of 300 at scale 1,
// would end at 2062, so the card starts at 1700 - 2 - 300 = 1398.
InfoCardPlace placeInfoCard(const Kelvane::Renderer& renderer, const Kelvane::Rect& element)
{
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics metrics = tooltipMetrics(s);
    const glm::vec2 anchor = element.corners[1];
    float x = std::floor(anchor.x + 2.0f * s);
    if (x + metrics.cap > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(element.x() - 2.0f * s - metrics.cap);
    return {s, metrics, static_cast<float>(renderer.getFontHeight()), x, std::floor(anchor.y + 2.0f * s)};
}

void drawInfoText(Kelvane::Renderer& renderer, Kelvane::TextLabel& label, float x, float y, float depth)
{
    // Positions are floored to whole units here for all callers. The lower limit of -100 lies
    // beneath the window, so lines are not dropped at the card's foot as they are in cards that
    // pass their own lower edge.
    renderer.drawText(label, {std::floor(x), std::floor(y)}, depth, 0.0f, -100.0f, {-1.0f, -1.0f});
}

// The depth is a parameter because the effect card lies higher than the other two.
void drawInfoBackground(Kelvane::Renderer& renderer, const Kelvane::Rect& card, float depth, float scale)
{
    renderer.drawTexture(card, AssetRegistry::instance().getUiImage(kInfoCardImage), depth, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
}

void drawInfoRule(Kelvane::Renderer& renderer, const Kelvane::Rect& rule, float scale)
{
    // The fixed depth fits between a background at 199.0 and text at 199.2, the depths used by
    // both cards that draw a rule.
    renderer.drawTexture(rule, AssetRegistry::instance().getUiImage(kInfoRuleImage), 199.1f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), scale);
}

} // namespace

void drawRaceTooltip(Kelvane::Renderer& renderer, const std::string& raceId, const Kelvane::Rect& element,
                     glm::vec2 pointer)
{
    if (!element.contains(pointer))
        return;
    const HoverCard hoverCard(renderer, element);
    if (!hoverCard.shown())
        return;
    // Not const, because the lift further down changes its top.
    InfoCardPlace place = placeInfoCard(renderer, element);
    const TooltipMetrics& m = place.metrics;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Race& race = CharacterDatabase::instance().getRaceById(raceId);
    const int wrap = static_cast<int>(m.cap - 2.0f * m.paddingH);
    Kelvane::TextLabel title(race.name, assets.getColor(kInfoTitleColour), 0);
    title.wrapWidth = wrap;
    // A copy, so that filling in the age leaves the race's own description alone.
    std::string body = race.description;
    // The 11 below is the length of "::elder_age" and must change with it. For an elder age of 70,
    // "old at ::elder_age" becomes "old at 70"; only the first placeholder is filled.
    if (const std::size_t at = body.find("::elder_age"); at != std::string::npos) {
        // A race without an elder age keeps the placeholder rather than a made-up age.
        if (const auto elder = race.ages.find(kElderStage); elder != race.ages.end())
            body.replace(at, 11, std::to_string(elder->second));
    }
    Kelvane::TextLabel text(body, assets.getColor(kInfoTextColour), 0);
    text.wrapWidth = wrap;
    const float ruleHeight = static_cast<float>(assets.getUiImage(kInfoRuleImage).height) * place.s;
    // Needs the wrap widths and the filled-in age, since both can change how many lines the text
    // takes.
    const float height = std::floor(4.0f * m.paddingV + ruleHeight + renderer.measureText(text).y +
                                    renderer.measureText(title).y);
    Kelvane::Rect rule(place.x + m.paddingH, std::floor(place.top - 2.0f * m.paddingV - place.lineHeight - ruleHeight),
                       std::floor(m.cap - 2.0f * m.paddingH), ruleHeight);
    // Puts the card's foot exactly on the window's lower edge: a top of 120 with a height of 150
    // is lifted by 30 to 150. The rule was placed from the old top and has to move by the same
    // amount.
    if (place.top - height < 0.0f) {
        const float lift = height - place.top;
        place.top += lift;
        rule = Kelvane::Rect(rule.x(), rule.y() + lift, rule.width, rule.height);
    }
    drawInfoBackground(renderer, Kelvane::Rect(place.x, place.top - height, m.cap, height), 199.0f, place.s);
    drawInfoRule(renderer, rule, place.s);
    drawInfoText(renderer, title, place.x + m.paddingH, place.top - place.lineHeight - m.paddingV, 199.2f);
    // Placed from the rule and not from the top, so it follows the lift through the rule's new
    // position.
    drawInfoText(renderer, text, place.x + m.paddingH, rule.y() + rule.height - place.lineHeight - m.paddingV,
                 199.2f);
}

void drawStatisticTooltip(Kelvane::Renderer& renderer, int statistic, const Kelvane::Rect& element,
                          glm::vec2 pointer)
{
    if (!element.contains(pointer))
        return;
    const HoverCard hoverCard(renderer, element);
    if (!hoverCard.shown())
        return;
    const InfoCardPlace place = placeInfoCard(renderer, element);
    const TooltipMetrics& m = place.metrics;
    const AssetRegistry& assets = AssetRegistry::instance();
    const std::vector<std::string>& texts = MessageDatabase::instance().statistics;
    std::string shown;
    // The sign is tested before the cast, which would turn a negative number into a huge index. An
    // unknown statistic is logged and leaves the text empty, but the card is still drawn.
    if (statistic < 0 || static_cast<std::size_t>(statistic) >= texts.size())
        Kelvane::getLogger("errors.log")->error("Unable to determine statistic {}.", statistic);
    else
        shown = texts[static_cast<std::size_t>(statistic)];
    Kelvane::TextLabel text(shown, assets.getColor(kInfoTextColour), 0);
    text.wrapWidth = static_cast<int>(m.cap - 2.0f * m.paddingH);
    const float ruleHeight = static_cast<float>(assets.getUiImage(kInfoRuleImage).height) * place.s;
    const float height = std::floor(ruleHeight + 4.0f * m.paddingV + renderer.measureText(text).y);
    drawInfoBackground(renderer, Kelvane::Rect(place.x, place.top - height, m.cap, height), 199.0f, place.s);
    // The rule's middle lies one and a half line heights below the top padding: with a top of 200,
    // a padding of 4 and lines of 20 that is 166. It is counted in lines because heading and
    // explanation are one label here, with no separate title to measure.
    drawInfoRule(renderer,
                 Kelvane::Rect(place.x + m.paddingH,
                               std::floor(place.top - m.paddingV - 1.5f * place.lineHeight - ruleHeight / 2.0f),
                               m.cap - 2.0f * m.paddingH, ruleHeight),
                 place.s);
    // The text starts 5 scaled units below the top, independent of the vertical padding used for
    // the height.
    drawInfoText(renderer, text, place.x + m.paddingH, place.top - 5.0f * place.s - place.lineHeight, 199.2f);
}

void drawActiveEffectTooltip(Kelvane::Renderer& renderer, const Kelvane::Rect& icon, const Kelvane::TextLabel& title,
                             const std::string& details, float remaining)
{
    const HoverCard hoverCard(renderer, icon);
    if (!hoverCard.shown())
        return;
    const InfoCardPlace place = placeInfoCard(renderer, icon);
    const TooltipMetrics& m = place.metrics;
    const AssetRegistry& assets = AssetRegistry::instance();
    const int wrap = static_cast<int>(m.cap - 2.0f * m.paddingH);
    // Copying the title keeps its other settings, such as alignment, while colour and width are
    // replaced for this card.
    Kelvane::TextLabel card = title;
    card.color = assets.getColor(kInfoTitleColour);
    card.wrapWidth = wrap;
    // Adds an empty line; the line break before the details then leaves a gap between them and the
    // title.
    card.appendLine("");
    // The label's colour belongs to the title, so the details bring theirs in a tag.
    card.text += "\n" + colorText(details, assets.getColor(kInfoTextColour).packed());
    // The last argument is the number of decimals, so 12.34 is shown as 12.3. Alignment 2 makes
    // the line end at the right padding.
    Kelvane::TextLabel value(
        fmt::format("{}: {:.{}f}", MessageDatabase::instance().getMessage(kDurationMessage).text, remaining, 1),
        assets.getColor(kInfoTextColour), 2);
    value.wrapWidth = wrap;
    // The card's top sits at the icon's middle and place.top is not used: an icon at 400 that is
    // 40 high gives 420, and a card of 90 then reaches down to 330.
    const float middle = std::floor(icon.y() + icon.height / 2.0f);
    // The remaining time is not counted, as it shares the first line with the title.
    const float height = std::floor(2.0f * m.paddingV + renderer.measureText(card).y);
    const float bottom = std::floor(middle - height);
    const float top = bottom + height;
    // Background and texts use 199.5 and 199.6, above the depths of the race and statistic cards.
    drawInfoBackground(renderer, Kelvane::Rect(place.x, bottom, m.cap, height), 199.5f, place.s);
    drawInfoText(renderer, card, place.x + m.paddingH, top - m.paddingV - place.lineHeight, 199.6f);
    drawInfoText(renderer, value, place.x + m.cap - m.paddingH, top - m.paddingV - place.lineHeight, 199.6f);
}
