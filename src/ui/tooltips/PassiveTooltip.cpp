/*
 * Turns a passive's effect data into text and draws it as a card beside an icon. An effect's type
 * selects a template, its two values become text according to their kind tags, and that text
 * replaces the placeholders; the lines are then stacked in one body label with the restrictions
 * below them. The card's width is fixed by the tooltip metrics, so the labels get their wrap width
 * first and are measured next. The measured heights then decide the card's height, its place, and
 * where rule and body stand.
 */
#include "ui/tooltips/PassiveTooltip.h"

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/log/Logger.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "data/abilities/AbilityDatabase.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/skills/Passive.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kPassiveCardImage = 15;
constexpr int kPassiveRuleImage = 17;
constexpr int kPassiveBodyColour = 6;
constexpr int kPassiveTitleColour = 8;
constexpr int kPassiveHeadingColour = 17;
// The effect whose whole-number value is multiplied by ten when shown as a percentage.
constexpr int kParryEffect = 31;
constexpr int kShieldItemType = 14;
const Kelvane::Rect kPassiveWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// The effect type's template, escaped; message 100's text, logged once, for a type the mods give none.
std::string passiveTemplate(int type)
{
    const std::map<int, std::string>& texts = MessageDatabase::instance().passiveEffectDescriptions;
    if (const auto found = texts.find(type); found != texts.end())
        return cardText(found->second);
    // The key contains the effect type, so redrawing the card does not repeat the error, while
    // another type without a text still gets its own entry.
    if (firstReport("passive effect text " + std::to_string(type)))
        Kelvane::getLogger("errors.log")->error("Unable to determine the passive_effects text of effect {}.", type);
    return cardMessage(100);
}

// Maps an attribute number to its message id. The order is irregular (1 gives 119, 2 gives 118),
// so an offset cannot replace the table. 0 stands for an unknown attribute, which the caller shows
// as an empty text.
int attributeMessage(int attribute)
{
    switch (attribute) {
    case 0:
        return 117;
    case 1:
        return 119;
    case 2:
        return 118;
    case 3:
        return 120;
    case 4:
        return 121;
    default:
        return 0;
    }
}

// One value in the form its kind says; `percent` where the placeholder is followed by "%".
std::string passiveValueText(const PassiveProperty& property, const EffectValue& value, int kind, bool percent)
{
    const MessageDatabase& messages = MessageDatabase::instance();
    const int low = value.first;
    switch (kind) {
    case 1:
        return percent ? "" : fmt::format("{} - {}", low, value.second);
    case 2:
        // A parry value of 3 reads as 30 ahead of a "%"; without the sign, or for another effect,
        // it stays 3.
        return std::to_string(percent && static_cast<int>(property.kind) == kParryEffect ? low * 10 : low);
    case 3:
        // A stored 0.25 gives "25.0" ahead of a "%" and "0.25" elsewhere.
        return percent ? fmt::format("{:.1f}", value.asFloat() * 100.0f) : fmt::format("{:.2f}", value.asFloat());
    }
    // The kinds below give names, not numbers. Ahead of a "%" they give nothing, and the sign
    // itself stays in the text because the placeholder alone is replaced.
    if (percent)
        return "";
    switch (kind) {
    case 4:
        return cardText(messages.getDamageType(low).text);
    case 5:
        return cardText(messages.getItemType(low).text);
    case 6:
        return cardText(messages.getWeaponType(low));
    case 7:
        return cardText(messages.getToolType(low));
    case 8: {
        const int message = attributeMessage(low);
        return message != 0 ? cardMessage(message) : "";
    }
    case 9:
        return cardText(messages.getAbilityEffect(low));
    // Kinds 10, 11, 12 and 14 look their name up by `property.text`; the number in `value` plays
    // no part in them.
    case 10:
        return cardText(CharacterDatabase::instance().getProductionAction(property.text).name);
    case 11:
        return cardText(AbilityDatabase::instance().getAbility(property.text).name);
    case 12: {
        const std::optional<std::string> name = EntityTemplates::instance().getNameText(property.text);
        return name ? cardText(*name) : cardMessage(100);
    }
    case 14:
        return cardText(AbilityDatabase::instance().getEffect(property.text).name);
    default:
        return "";
    }
}

// Replaces the first occurrence of the placeholder and leaves the text alone when there is none,
// so a template may use both values, one or neither.
void fillPassivePlaceholder(std::string& text, const std::string& placeholder, const PassiveProperty& property,
                            const EffectValue& value, int kind)
{
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos)
        return;
    // Has to be read before the replacement takes the placeholder away. The sign comes from the
    // template: "::value%" with 0.25 ends as "25.0%".
    const bool percent = text.find(placeholder + "%") != std::string::npos;
    text.replace(at, placeholder.size(), passiveValueText(property, value, kind, percent));
}

} // namespace

Kelvane::TextLabel describePassiveEffect(const PassiveProperty& property)
{
    std::string text = passiveTemplate(static_cast<int>(property.kind));
    // "::value" does not occur inside "::secondary_value", where "::" is followed by "secondary",
    // so this fill cannot damage the placeholder of the next one.
    fillPassivePlaceholder(text, "::value", property, property.value, static_cast<int>(property.valueTag));
    fillPassivePlaceholder(text, "::secondary_value", property, property.secondaryValue,
                           static_cast<int>(property.secondaryTag));
    return Kelvane::TextLabel(text, cardColour(kPassiveBodyColour), 0);
}

Kelvane::Rect drawPassiveTooltip(Kelvane::Renderer& renderer, const Passive& passive, const Kelvane::Rect& icon)
{
    // Comes before the texts are built, so a card that is not shown costs no layout. Being a named
    // local, it lives until the drawing below is done.
    const HoverCard hoverCard(renderer, icon);
    if (!hoverCard.shown())
        return Kelvane::Rect();
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kPassiveCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kPassiveRuleImage);
    const float s = GlobalSettings::instance().getUiScale();
    const TooltipMetrics m = tooltipMetrics(s);
    const int wrap = static_cast<int>(m.cap - 2.0f * m.paddingH);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const MessageDatabase& messages = MessageDatabase::instance();

    Kelvane::TextLabel title(cardText(passive.name), cardColour(kPassiveTitleColour), 0);
    title.wrapWidth = wrap;
    Kelvane::TextLabel heading(cardMessage(139), cardColour(kPassiveHeadingColour), 2);
    heading.wrapWidth = wrap;
    Kelvane::TextLabel body("", cardColour(kPassiveBodyColour), 0);
    body.wrapWidth = wrap;
    for (std::size_t i = 0; i < passive.properties.size(); ++i) {
        Kelvane::TextLabel line = describePassiveEffect(passive.properties[i]);
        // The body starts empty, so the first effect joins its current line; adding it as a new
        // line would leave a gap at the top.
        if (i == 0)
            body.text += line.text;
        else
            body.appendLabelLine(line);
    }
    if (!passive.restrictWeaponTypes.empty()) {
        std::string names;
        for (const int type : passive.restrictWeaponTypes)
            names += (names.empty() ? "" : ", ") + cardText(messages.getWeaponType(type));
        body.appendLine("");
        body.appendLine(cardMessage(158) + names);
    }
    if (passive.restrictShield) {
        body.appendLine("");
        body.appendLine(cardMessage(159) + cardText(messages.getItemType(kShieldItemType).text));
    }
    if (passive.onlyParty) {
        body.appendLine("");
        body.appendLine(cardMessage(615));
    }
    if (!passive.restrictTags.empty()) {
        std::string tags;
        for (const std::string& tag : passive.restrictTags)
            tags += (tags.empty() ? "" : ", ") + CharacterDatabase::instance().tagById(tag);
        // The party line already has a blank line above it and the tags belong to the same block,
        // so they get their own blank line only when that line is absent.
        if (!passive.onlyParty)
            body.appendLine("");
        body.appendLine(formatCardMessage(636, tags));
    }

    const float ruleHeight = static_cast<float>(rule.height) * s;
    const float titleHeight = renderer.measureText(title).y;
    // The four paddings lie above the title, between title and rule, between rule and body, and
    // below the body. With a padding of 8, a rule of 4, a title of 20 and a body of 60 the height
    // is 4 + 32 + 60 + 20 = 116.
    const float height = std::floor(ruleHeight + 4.0f * m.paddingV + renderer.measureText(body).y + titleHeight);
    float x = std::floor(icon.x() + icon.width + 2.0f * s);
    // y grows upwards: this is the card's top edge, slightly above the icon's, and the card hangs
    // down from it by its height.
    const float y0 = std::floor(icon.y() + icon.height + 2.0f * s);
    if (x + m.cap > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(icon.x() - 2.0f * s - m.cap);
    // Placed beside the icon, then lifted or lowered into the window.
    const CardFit fit = fitCardToWindow(Kelvane::Rect(x, y0 - height, m.cap, height));
    const Kelvane::Rect& card = fit.card;
    // The fit may have moved the card, so left and top edge are taken from its result; positions
    // worked out earlier would leave the texts outside the background.
    x = card.x();
    const float top = card.y() + card.height;

    renderer.drawTexture(card, background, 199.0f, Kelvane::WHITE, kPassiveWholeTexture, s);
    // Rule and body stand under the title as measured, however many lines it takes.
    renderer.drawTexture(Kelvane::Rect(x + m.paddingH,
                                       std::floor(top - 2.0f * m.paddingV - titleHeight - ruleHeight / 2.0f),
                                       m.cap - 2.0f * m.paddingH, ruleHeight),
                         rule, 199.1f, Kelvane::WHITE, kPassiveWholeTexture, s);
    // A text's position is the foot of its first line, hence one line height less than the top
    // padding alone would give.
    const float titleY = std::floor(top - m.paddingV - lineHeight);
    const float lowest = card.y();
    renderer.drawText(title, {std::floor(x + m.paddingH), titleY}, 199.2f, 0.0f, lowest, {-1.0f, -1.0f});
    renderer.drawText(heading, {std::floor(x + m.cap - m.paddingH), titleY}, 199.2f, 0.0f, lowest, {-1.0f, -1.0f});
    renderer.drawText(body,
                      {std::floor(x + m.paddingH),
                       std::floor(top - 3.0f * m.paddingV - ruleHeight - titleHeight - lineHeight)},
                      199.2f, 0.0f, lowest, {-1.0f, -1.0f});
    return card;
}
