/*
 * Lays out and draws the card of one ability next to the hovered rectangle. The labels are filled
 * first, because the height of the body decides the height of the card, and that decides whether
 * the card must move to stay in the window. All other pieces are then placed from the separator,
 * which is measured down from the card's top edge. Y grows upwards here, so the heading has a
 * larger y than the details.
 */
#include "ui/tooltips/AbilityTooltip.h"

#include <algorithm>
#include <cmath>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Ability.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/texts/MessageDatabase.h"
#include "ui/tooltips/AbilityDetails.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kAbilityCardImage = 14;
constexpr int kAbilityCardRule = 17;
constexpr int kAbilityCardIconFrame = 4;
constexpr int kAbilityCardText = 6;
constexpr int kAbilityCardTitle = 8;
constexpr int kOneUseLeftMessage = 275;
constexpr int kUsesLeftMessage = 276;

Kelvane::TextLabel abilityCardLabel(const std::string& text, int colourType, int alignment, int wrap)
{
    Kelvane::TextLabel label(text, AssetRegistry::instance().getColor(colourType), alignment);
    label.wrapWidth = wrap;
    return label;
}

// Text is put on whole pixels so that its glyphs don't blur between two.
glm::vec2 roundedPoint(float x, float y)
{
    return {std::round(x), std::round(y)};
}

} // namespace

void drawAbilityTooltip(Manager& manager, int entity, Kelvane::Renderer& renderer, const Ability* ability,
                        const Kelvane::Rect& anchor)
{
    const HoverCard hoverCard(renderer, anchor);
    if (!hoverCard.shown())
        return;
    if (ability == nullptr)
        return;
    const GlobalSettings& settings = GlobalSettings::instance();
    const auto window = glm::ivec2(settings.resolutionSize());
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& box = assets.getUiImage(kAbilityCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kAbilityCardRule);
    const Kelvane::Texture& frame = assets.getUiImage(kAbilityCardIconFrame);

    const float u = settings.getUiScale();
    // Spacing and width never go below scale 3, while the pictures use the coarser whole-number
    // scale c. At a UI scale of 3, c is 2, the wrap width is 480 - 42 = 438 and the card is 468
    // wide.
    const float big = std::max(u, 3.0f);
    const float c = std::ceil(u / 1.5f);
    const float pad = std::floor(4.0f * big);
    const float title = std::floor(25.0f * c);
    const float margin = std::floor(7.0f * big);
    const int wrap = static_cast<int>(160.0f * big - 2.0f * margin);
    const float width = std::floor(static_cast<float>(wrap) + 10.0f * big);

    Kelvane::TextLabel body = abilityCardLabel("", kAbilityCardText, 0, wrap);
    Kelvane::TextLabel column = abilityCardLabel("", kAbilityCardText, 2, wrap);
    Kelvane::TextLabel heading = abilityCardLabel(ability->name, kAbilityCardTitle, 0, wrap);
    if (ability->itemEntity != 0) {
        // Zero or fewer remaining uses leave the heading as the bare name.
        if (const int uses = manager.remainingAbilityUses(*ability); uses > 0) {
            const int message = uses == 1 ? kOneUseLeftMessage : kUsesLeftMessage;
            heading.text += Kelvane::safeFormat(MessageDatabase::instance().getMessage(message).text, uses);
        }
    }
    buildAbilityDetails(manager, entity, *ability, body, column);

    // Must follow buildAbilityDetails, as the label is empty before it. The column isn't measured;
    // the card is sized by the body alone.
    const float bodyHeight = renderer.measureText(body).y;
    const float ruleHeight = static_cast<float>(rule.height) * big;
    float x = std::floor(2.0f * big + anchor.x() + anchor.width);
    float y = std::floor(std::floor(2.0f * big + anchor.y() + anchor.height) + 5.0f * big);
    // The four pads lie above the icon, between icon and rule, between rule and body, and below
    // the body.
    const float height = std::floor(4.0f * pad + title + ruleHeight + bodyHeight);
    // Moves the card to the other side of the anchor with the same gap: the shift cancels the
    // anchor's width and both gaps, so the right edge ends 2 * big left of the anchor.
    if (x + width > static_cast<float>(window.x))
        x += std::floor(-width - anchor.width - 4.0f * big);
    // Pulls a card that comes too near the upper edge down to 10 * big below it. With a window
    // height of 1080 and big at 3, a top above 1065 is moved to 1050.
    if (y + height > std::floor(static_cast<float>(window.y) - 5.0f * big))
        y += std::floor(static_cast<float>(window.y) - (y + height) - 10.0f * big);

    const Kelvane::Rect separator(x + margin, std::floor(y + height - 2.0f * pad - ruleHeight - title),
                                  std::floor(width - 2.0f * margin), std::floor(ruleHeight));
    const Kelvane::Rect iconFrame(separator.x(), separator.y() + separator.height + pad, title, title);
    // 23 units of icon plus one unit of inset on either side fill the 25 units of the frame.
    const float iconSide = std::floor(23.0f * c);
    const Kelvane::Rect icon(std::floor(iconFrame.x() + c), std::floor(iconFrame.y() + c), iconSide, iconSide);
    const Kelvane::Rect whole(0.0f, 0.0f, 1.0f, 1.0f);
    renderer.drawTexture(Kelvane::Rect(x, y, width, height), box, 199.0f, Kelvane::WHITE, whole, c);
    renderer.drawTexture(separator, rule, 199.1f, Kelvane::WHITE, whole, c);
    renderer.drawTexture(iconFrame, frame, 199.3f, Kelvane::WHITE, whole, c);
    // The icon's depth of 199.2 lies between the rule and the frame, so the frame's border covers
    // the icon's edge. Without an id there is no tile sheet to look up and the frame stays empty.
    if (!ability->id.empty())
        renderer.drawTile(icon, assets.getAbilityTileSheet(ability->id), ability->image, 199.2f, c, Kelvane::WHITE);

    const auto font = static_cast<float>(renderer.getFontHeight());
    // The font height is taken off because the position belongs to the first line's lower side;
    // without it that line would run into the rule. The column uses the same y so that rows match.
    renderer.drawText(body, roundedPoint(separator.x(), separator.y() - pad - font), 199.4f, 0.0f, -100.0f,
                      {-1.0f, -1.0f});
    renderer.drawText(column, roundedPoint(separator.x() + separator.width, separator.y() - pad - font), 199.4f, 0.0f,
                      -100.0f, {-1.0f, -1.0f});
    renderer.drawText(heading, roundedPoint(iconFrame.x() + title + 3.0f * big, iconFrame.y() + title / 2.0f - font / 2.0f),
                      199.4f, 0.0f, -100.0f, {-1.0f, -1.0f});
}
