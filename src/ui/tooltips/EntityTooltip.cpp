/*
 * Lays out and draws the hover card of an entity: picture, title, rule, details, and a row with
 * weight and value. drawEntityTooltip fills the text labels first, since their measured height
 * decides the card's height, then places the card beside the anchor, fits it to the window, and
 * draws everything from the fitted rectangle. The details come from buildEntityDetails. The height
 * reserved by weightValueLineHeight and the row drawn by drawWeightValueLine depend on the same
 * two components, so they must be changed together.
 */
#include "ui/tooltips/EntityTooltip.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/CardWindow.h"
#include "ui/tooltips/EntityDetails.h"
#include "ui/tooltips/WeightValueRow.h"

namespace {

// The three image constants are indexes for AssetRegistry::getUiImage; the two text constants are
// indexes for cardColour.
constexpr int kItemCardImage = 15;
constexpr int kItemRuleImage = 17;
constexpr int kItemCardSlotImage = 4;
constexpr int kItemCardText = 6;
constexpr int kItemCardDescription = 13;
const Kelvane::Rect kWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

// An entity without a Stackable counts as one piece.
int stackCount(Manager& manager, int entity)
{
    return manager.has<Stackable>(entity) ? manager.getComponent<Stackable>(entity).count : 1;
}

std::string amountText(float each, int count)
{
    return count > 1 ? fmt::format("{:.2f} ({:.2f})", each * static_cast<float>(count), each)
                     : fmt::format("{:.2f}", each);
}

} // namespace

// A custom name takes the place of the description when it is flagged and not empty; otherwise the
// template's text for the definition is used.
std::string cardDescriptionOf(const Name& name, const std::string& definitionId)
{
    if (name.hasCustomName && !name.customName.empty())
        return name.customName;
    return EntityTemplates::instance().getDescriptionText(definitionId);
}

// Gives 0 when the entity has neither component, so the card keeps no room for a row that would
// have no text.
float weightValueLineHeight(Manager& manager, int entity, float scale, float lineHeight)
{
    if (!manager.has<Weight>(entity) && !manager.has<Value>(entity))
        return 0.0f;
    return weightValueRowHeight(scale, lineHeight);
}

// Each text is left unset when its component is missing. The price is held in hundredths, so 250
// is shown as 2.50, and both figures are multiplied by the stack count.
void drawWeightValueLine(Manager& manager, Kelvane::Renderer& renderer, int entity, glm::vec2 leftPoint,
                         glm::vec2 rightPoint, float depth)
{
    const int count = stackCount(manager, entity);
    std::optional<std::string> weight;
    std::optional<std::string> value;
    if (manager.has<Weight>(entity))
        weight = amountText(manager.getComponent<Weight>(entity).weight, count);
    if (manager.has<Value>(entity))
        value = amountText(static_cast<float>(manager.getComponent<Value>(entity).price) / 100.0f, count);
    drawWeightValueTexts(renderer, weight, value, leftPoint, rightPoint, depth);
}

Kelvane::Rect drawEntityTooltip(Manager& manager, int entity, const Kelvane::Rect& anchor, Kelvane::Renderer& renderer,
                                const std::string& raceId, bool corpseFood, bool showCount)
{
    if (entity == 0 || !manager.has<Name>(entity))
        return Kelvane::Rect();
    const float u = GlobalSettings::instance().getUiScale();
    const float lineHeight = static_cast<float>(renderer.getFontHeight());
    // The picture uses half the interface scale, rounded up to a whole number. At a scale of 3,
    // `m` is 2, the picture is 64 wide and its slot 68, which leaves a border of `m` on each side.
    const float m = std::ceil(u / 2.0f);
    const float picture = std::floor(32.0f * m);
    const float cell = std::floor(2.0f * m + picture);
    const float f4 = std::floor(4.0f * u);
    const float f7 = std::floor(7.0f * u);
    // The width stops shrinking below a scale of 3, so it is 540 at scales 1, 2 and 3 alike.
    const float width = std::floor(180.0f * std::max(u, 3.0f));
    const int columnWrap = static_cast<int>(width - 2.0f * f7);

    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& background = assets.getUiImage(kItemCardImage);
    const Kelvane::Texture& rule = assets.getUiImage(kItemRuleImage);
    const Kelvane::Texture& slot = assets.getUiImage(kItemCardSlotImage);

    const Name& name = manager.getComponent<Name>(entity);
    const std::string definitionId = name.definitionId;
    const int rarity = manager.has<Item>(entity) ? manager.getComponent<Item>(entity).rarity : -1;
    Kelvane::TextLabel left("", cardColour(kItemCardText), 0);
    Kelvane::TextLabel right("", cardColour(kItemCardText), 2);
    left.wrapWidth = right.wrapWidth = columnWrap;
    Kelvane::TextLabel title(cardText(name.getFullName()), manager.has<Item>(entity) ? rarityColour(rarity)
                                                                                    : Kelvane::Color(200, 200, 200, 255),
                             0);
    title.wrapWidth = static_cast<int>(width - cell - 6.0f * u);
    if (showCount && manager.has<Stackable>(entity)) {
        // The count lengthens the title, which is then wrapped to a narrower width. At a scale of
        // 3 that is 409 instead of 454.
        title.text += fmt::format(" x{}", manager.getComponent<Stackable>(entity).count);
        title.wrapWidth = columnWrap - static_cast<int>(f7) - static_cast<int>(cell);
    }
    const std::string description = cardText(cardDescriptionOf(name, definitionId));
    left.appendColorText(description, cardColour(kItemCardDescription));
    // The description is repeated unseen on the right with the same wrap width, so both columns
    // have used the same number of lines when the details begin. This also lets the left column
    // alone be measured for the height.
    right.appendColorText(description, kInvisibleText);
    buildEntityDetails(manager, entity, left, right, corpseFood, raceId);

    const float extra = weightValueLineHeight(manager, entity, u, lineHeight);
    const float detailsHeight = renderer.measureText(left).y;
    const float ruleHeight = static_cast<float>(rule.height);
    const float height = std::floor((ruleHeight + 2.0f) * u + 4.0f * f4 + cell + detailsHeight + extra);
    // y grows upwards here: the card's top starts a little above the anchor's top and the card
    // hangs down from it. It moves to the anchor's left if it would pass the right edge, and is
    // lifted if its bottom would be below 0.
    float x = std::floor(anchor.x() + anchor.width + 2.0f * u);
    float top = std::floor(anchor.y() + anchor.height + 2.0f * u);
    float bottom = top - height;
    if (x + width > GlobalSettings::instance().resolutionSize().x)
        x = std::floor(anchor.x() - 2.0f * u - width);
    if (bottom < 0.0f)
        bottom = std::floor(10.0f * u);
    const CardFit fit = fitCardToWindow(Kelvane::Rect(x, bottom, width, height));
    const Kelvane::Rect& card = fit.card;
    // The fitted rectangle may differ from the one asked for, so both edges are read back before
    // anything is placed.
    x = card.x();
    top = card.y() + card.height;

    const float ruleBottom = top - 2.0f * f4 - ruleHeight * u - cell;
    const Kelvane::Rect frame(x + f7, ruleBottom + std::floor(u) + f4, cell, cell);
    renderer.drawTexture(card, background, 199.0f, Kelvane::WHITE, kWholeTexture, u);
    renderer.drawTexture(Kelvane::Rect(x + f7, ruleBottom, width - 2.0f * f7, std::floor(u)), rule, 199.1f,
                         Kelvane::WHITE, kWholeTexture, u);
    renderer.drawTexture(frame, slot, 199.2f, Kelvane::WHITE, kWholeTexture, m);
    if (manager.has<Item>(entity))
        renderer.drawTile(Kelvane::Rect(std::floor(frame.x() + m), std::floor(frame.y() + m), picture, picture),
                          assets.getItemTileSheet(definitionId), manager.getComponent<Item>(entity).image, 199.3f, m,
                          Kelvane::WHITE);

    // The details give up their last lines when the window cannot hold the whole card.
    const float columnsY = std::floor(ruleBottom - f4 - lineHeight);
    // Keeps the room for the weight and value row free at the bottom of the card; both columns are
    // cut at this height.
    const float detailsFloor = card.y() + extra;
    const Kelvane::Rect inner(x + f7, card.y(), width - 2.0f * f7, card.height);
    drawCardText(renderer, left, {std::floor(x + f7), columnsY}, 199.4f, inner, detailsFloor);
    drawCardText(renderer, right, {std::floor(x + width - f7), columnsY}, 199.4f, inner, detailsFloor);
    // Steps from the first details line to the last one shown, the smaller of what the text has
    // and what fits. With lines of 20, a text 200 high needs 9 steps, but 130 of room allows 6, so
    // the row is placed from the seventh line.
    const float shownLines = std::min(std::floor(detailsHeight / lineHeight) - 1.0f,
                                      std::floor((columnsY - detailsFloor) / lineHeight));
    const float lastLine = columnsY - std::max(0.0f, shownLines) * lineHeight;
    drawWeightValueLine(manager, renderer, entity, {std::floor(x + f7), lastLine}, {std::floor(x + width - f7), lastLine},
                        199.4f);
    const float titleHeight = renderer.measureText(title).y;
    // Centres the title on the slot. Each extra line raises the first one by half a line, so a
    // title of two lines starts 10 higher when a line is 20.
    const float titleY = std::floor(cell / 2.0f + frame.y() - lineHeight / 2.0f +
                                    (titleHeight / lineHeight - 1.0f) * lineHeight / 2.0f);
    drawCardText(renderer, title, {std::floor(frame.x() + cell + 3.0f * u), titleY}, 199.4f, inner);
    return card;
}
