/*
 * Draws the hover card of a definition next to an anchor rectangle. drawDefinitionTooltip fills
 * the body and value labels first, because the card's height comes from the measured body and its
 * position from that height. It then has the frame drawn and puts the weight and value row and the
 * picture where the frame reports them. The row's height and its drawing are separate functions,
 * so its room can be reserved before anything is drawn.
 */
#include "ui/tooltips/DefinitionTooltip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/TextLabel.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/DefinitionReads.h"
#include "ui/tooltips/ItemCardFrame.h"
#include "ui/tooltips/TooltipBox.h"
#include "ui/tooltips/WeightValueRow.h"

namespace {

constexpr int kDefinitionCardText = 6;
constexpr int kDefinitionCardDescription = 13;
constexpr int kDefinitionRuleImage = 17;
constexpr int kNoPictureImage = 123;

// The "quality" of the definition's resource template; 0 for a definition that is no resource.
int qualityOf(const CardFields& fields)
{
    if (!fields.hasComponent("resource"))
        return 0;
    return EntityTemplates::instance().getResource(fields.definitionId()).quality;
}

} // namespace

// Returns 0 when the definition has neither weight nor value, so no room is kept for the row.
float definitionRowHeight(const nlohmann::json& definition, float scale, float lineHeight)
{
    const CardFields fields(definition);
    if (!fields.has("weight") && !fields.has("value"))
        return 0.0f;
    return weightValueRowHeight(scale, lineHeight);
}

// Extra items raise the value but not the weight, and they count only when the definition has a
// value of its own. A missing weight or value is passed on as empty.
void drawWeightValueRow(Kelvane::Renderer& renderer, const nlohmann::json& definition, glm::vec2 leftPoint,
                        glm::vec2 rightPoint, float depth, const ExtraItems& extraItems)
{
    const CardFields fields(definition);
    std::optional<std::string> weight;
    std::optional<std::string> value;
    if (const std::optional<float> w = fields.real("weight"))
        weight = fmt::format("{:.2f}", *w);
    if (const std::optional<int> own = fields.whole("value")) {
        // Summed as long long so that large counts do not overflow an int. The total is in
        // hundredths: 250 with two extras of 75 makes 400, shown as "4.00".
        long long total = *own;
        for (const auto& [id, count] : extraItems)
            total += static_cast<long long>(count) *
                     CardFields(EntityDatabase::instance().getDefinitionJson(id)).whole("value").value_or(0);
        value = fmt::format("{:.2f}", static_cast<double>(total) / 100.0);
    }
    drawWeightValueTexts(renderer, weight, value, leftPoint, rightPoint, depth);
}

// Returns the rectangle the card took, or an empty one if the definition has no name or the hover
// card is not shown.
Kelvane::Rect drawDefinitionTooltip(const nlohmann::json& definition, const Kelvane::Rect& anchor,
                                    Kelvane::Renderer& renderer, const ExtraItems& extraItems)
{
    const CardFields fields(definition);
    const std::optional<std::string> name = fields.text("name");
    if (!name)
        return Kelvane::Rect();
    const HoverCard hoverCard(renderer, anchor);
    if (!hoverCard.shown())
        return Kelvane::Rect();
    const float a = GlobalSettings::instance().getUiScale();
    // Half the scale, rounded up so that the picture and its frame grow by whole factors: a scale
    // of 3 gives 2 and a 64 pixel picture.
    const float h = std::ceil(a * 0.5f);
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    const float p4 = std::floor(4.0f * a);
    const float p7 = std::floor(7.0f * a);
    // Scales below 3 are treated as 3 here, so the card is at least 450 wide.
    const float width = std::floor(std::max(a, 3.0f) * 150.0f);
    const AssetRegistry& assets = AssetRegistry::instance();

    const int wrap = static_cast<int>(width - 2.0f * p7);
    const std::string description = cardText(fields.text("description").value_or(""));
    Kelvane::TextLabel body("", cardColour(kDefinitionCardText), 0);
    body.wrapWidth = wrap;
    body.appendColorText(description, cardColour(kDefinitionCardDescription));
    Kelvane::TextLabel column("", cardColour(kDefinitionCardText), 2);
    column.wrapWidth = wrap;
    // The same description at the same wrap width, drawn unseen, takes as many lines as in the
    // body, so the values added next start level with their captions.
    column.appendColorText(description, kInvisibleText);
    Kelvane::TextLabel title(cardText(*name), rarityColour(qualityOf(fields)), 0);
    buildDefinitionDetails(definition, body, column, false, extraItems);

    ItemCardShape shape;
    shape.scale = a;
    shape.contentWidth = width;
    shape.frameSize = std::floor(34.0f * h);
    shape.frameScale = h;
    shape.pictureSize = std::floor(32.0f * h);
    shape.pictureInset = std::floor(2.0f * h);
    shape.titleGap = 10.0f;
    shape.ruleRoom = std::floor(static_cast<float>(assets.getUiImage(kDefinitionRuleImage).height) * a);
    shape.ruleThickness = std::floor(a);
    shape.rowHeight = definitionRowHeight(definition, a, lineHeight);
    const float height = std::floor(4.0f * p4 + shape.frameSize + shape.ruleRoom + renderer.measureText(body).y +
                                    shape.rowHeight);
    const float x0 = std::floor(2.0f * a + anchor.x() + anchor.width);
    const float y0 = std::floor(2.0f * a + anchor.y() + anchor.height);
    // Places the card right of the anchor, with its lower edge a little below y0, so a taller card
    // grows upwards.
    shape.card = Kelvane::Rect(x0, std::floor(5.0f * a) + y0 - height, width + 10.0f, height);
    // A card that would pass the right edge of the screen moves to the anchor's left. With scale
    // 2, width 450 and an anchor at 1700, its x becomes 1700 - 4 - 450 = 1246.
    if (shape.card.x() + shape.card.width > GlobalSettings::instance().resolutionSize().x)
        shape.card = Kelvane::Rect(std::floor(anchor.x() - 2.0f * a - width), std::floor(y0 - height), width, height);
    // Checked last, so it holds for both sides: a card reaching above the screen is moved down to
    // just below the top.
    if (shape.card.y() < 0.0f)
        shape.card = Kelvane::Rect(shape.card.x(), std::floor(10.0f * a), width, height);

    const PlacedItemCard placed = drawItemCardFrame(renderer, shape, body, column, title);
    drawWeightValueRow(renderer, definition, placed.rowLeft, placed.rowRight, 199.4f, extraItems);
    // Definitions with an "item" section show a tile from their own sheet, tile 0 if none is
    // named; others get a fixed image.
    if (const CardFields item = fields.section("item"); item.present())
        renderer.drawTile(placed.picture, assets.getItemTileSheet(fields.definitionId()),
                          item.whole("image").value_or(0), 199.3f, 1.0f, Kelvane::WHITE);
    else
        renderer.drawTexture(placed.picture, assets.getUiImage(kNoPictureImage), 199.3f, Kelvane::WHITE);
    return placed.card;
}
