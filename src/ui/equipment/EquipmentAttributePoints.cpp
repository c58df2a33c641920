/*
 * Draws the attribute rows of the statistics panel and lets the player hand out unspent points.
 * The plus and minus buttons change pendingAttributePoints alone; the Statistics component is
 * written when the confirm button calls commitPendingPoints, and cancel throws the pending points
 * away. Each button does its whole work in one call per frame, reading the pointer, applying a
 * click and drawing its tile. Plus compares the pending total with unspentStatPoints, so the
 * attributes draw on one shared reserve.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Statistics.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/InfoCards.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kAttributeIconSheet = 55;
constexpr int kAttributeButtonSheet = 2;
constexpr int kAttributeBorderImage = 147;
constexpr int kAttributeTextColour = 1;
constexpr int kUnspentPointsTooltipMessage = 77;
constexpr int kAttributeClickSound = 33;
// Rows 0 to 4 are the attributes, with the row number serving as the attribute index; row 5 shows
// the unspent points.
constexpr int kUnspentPointsRow = 5;
constexpr float kAttributePictureDepth = 20.2f;
constexpr float kAttributeTextDepth = 20.3f;
constexpr Kelvane::Color kAboveBaseColour(30, 130, 76, 255);
constexpr Kelvane::Color kBelowBaseColour(150, 40, 27, 255);

// Tiles of one button in the plus-minus sheet.
struct AttributeButtonTiles
{
    int normal;
    int pressed;
    int hovered;
};
constexpr AttributeButtonTiles kMinusTiles{4, 6, 7};
// Kept outside the tile set because the buttons' callers choose it before they look at the
// pointer.
constexpr int kMinusDisabledTile = 5;
constexpr AttributeButtonTiles kPlusTiles{8, 10, 11};
constexpr int kPlusDisabledTile = 9;
constexpr AttributeButtonTiles kCancelTiles{0, 2, 3};
constexpr AttributeButtonTiles kConfirmTiles{12, 14, 15};

// Returns a reference, so that commitPendingPoints can add to the field directly. Any index
// outside 0 to 3 lands on willpower, so callers must keep to 0 to 4.
int& baseAttribute(Statistics& statistics, int attribute)
{
    switch (attribute) {
    case 0:
        return statistics.strength;
    case 1:
        return statistics.dexterity;
    case 2:
        return statistics.endurance;
    case 3:
        return statistics.intelligence;
    default:
        return statistics.willpower;
    }
}

} // namespace

// How much of the unspent reserve is already spoken for, over all attributes together.
int EquipmentScreen::pendingPointsTotal() const
{
    int total = 0;
    for (const auto& [attribute, points] : pendingAttributePoints)
        total += points;
    return total;
}

void EquipmentScreen::clearPendingPoints()
{
    for (int attribute = 0; attribute < 5; ++attribute)
        pendingAttributePoints[attribute] = 0;
}

// Moves the pending points into the shown entity's statistics and leaves nothing pending,
// whichever way it ends. If there is no owner or it has no Statistics, the points are dropped and
// nothing is spent.
void EquipmentScreen::commitPendingPoints()
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Statistics>(owner)) {
        clearPendingPoints();
        return;
    }
    Statistics& statistics = manager->getComponent<Statistics>(owner);
    for (int attribute = 0; attribute < 5; ++attribute) {
        // Limited again by what is left at this moment, since the reserve shrinks within the loop.
        // With 3 unspent and 2 pending on both strength and endurance, strength gets 2 and
        // endurance 1.
        const int points = std::min(pendingAttributePoints[attribute], statistics.unspentStatPoints);
        // Cleared before the test below, so that an entry that receives nothing does not stay
        // pending.
        pendingAttributePoints[attribute] = 0;
        if (points <= 0)
            continue;
        baseAttribute(statistics, attribute) += points;
        statistics.unspentStatPoints -= points;
        // Only the player's limits follow; a companion keeps its maximum health until it is next computed.
        updateMaxHealth(*manager, owner);
    }
}

// Draws one row as three bordered cells of about 0.6, 0.2 and 0.2 of its width: icon and label,
// the base value with its buttons, and the effective value. Returns the row's rectangle with the
// scroll offset already applied.
Kelvane::Rect EquipmentScreen::drawAttributeRow(Kelvane::Renderer& renderer, int base, int effective,
                                                int labelMessage, int row)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& border = assets.getUiImage(kAttributeBorderImage);
    const Kelvane::Color textColour = assets.getColor(kAttributeTextColour);
    const Kelvane::Rect uv(0.0f, 0.0f, 1.0f, 1.0f);
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float o = statsScroll.getOffset();
    const float h = std::floor(fh + 4.0f * s);
    const float w = std::floor(statsPanelRect.width - 14.0f * s);
    const float x = std::floor(statsPanelRect.x() + 7.0f * s);
    // Rows run downwards from the panel's top by less than their height, so that neighbouring
    // borders overlap. With a scale of 2 and a font height of 20 the height is 28 and the step 22,
    // which puts row 2 at 44 below row 0.
    const float y = std::floor(std::floor(o) + statsPanelRect.y() + statsPanelRect.height - 30.0f * s -
                               (h - 3.0f * s) * static_cast<float>(row));
    // Icons and buttons keep to whole multiples of 16 pixels: a scale of 2 gives 16, a scale of 4
    // gives 32.
    const float q = std::floor(std::ceil(s / 3.0f) * 16.0f);
    const Kelvane::Rect& clip = statsContentRect;

    const Kelvane::Rect icon(x, std::floor(y + 3.0f * s), q, q);
    renderer.drawTile(icon, assets.getTileSheet(kAttributeIconSheet), row, kAttributePictureDepth, 1.0f,
                      Kelvane::WHITE, clip);
    // A copy, so the new colour does not change the message in the database.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(labelMessage);
    label.color = textColour;
    renderer.drawText(label, {icon.x() + icon.width + 2.0f * s, std::floor(y + 2.0f * s)}, kAttributeTextDepth, 0.0f,
                      0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(Kelvane::Rect(x, y, 0.6f * w, h), border, kAttributePictureDepth, Kelvane::WHITE, uv, 1.0f,
                         clip);

    // Begins a little inside the label's cell, so the two borders share an edge; the total's cell
    // does the same with this one.
    const Kelvane::Rect valueCell(std::floor(x + 0.6f * w - 2.0f * s), y, std::floor(0.2f * w + 2.0f * s), h);
    const bool attributeRow = row < kUnspentPointsRow;
    // Attribute rows include their pending points before these are spent. The number is made
    // before the buttons below run, so a click shows in it from the next frame.
    const int shownValue = attributeRow ? base + pendingAttributePoints[row] : base;
    Kelvane::TextLabel value(fmt::format("{}", shownValue), textColour, 1);
    const float textY = std::floor(y + h / 2.0f - fh / 2.0f);
    renderer.drawText(value, {valueCell.center().x, textY}, kAttributeTextDepth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(valueCell, border, kAttributePictureDepth, Kelvane::WHITE, uv, 1.0f, clip);

    const int owner = shownEntityOrPlayer();
    const int unspent = manager->has<Statistics>(owner) ? manager->getComponent<Statistics>(owner).unspentStatPoints : 0;
    // Without unspent points no row has buttons. With them, attribute rows get minus and plus, and
    // the unspent row gets cancel and confirm once something is pending.
    if (unspent > 0) {
        const float buttonY = std::floor(valueCell.y() + 3.0f * s);
        const Kelvane::Rect left(std::floor(valueCell.x() + 2.0f * s), buttonY, q, q);
        const Kelvane::Rect right(std::floor(valueCell.x() + valueCell.width - q - 3.0f * s), buttonY, q, q);
        if (attributeRow) {
            drawAttributeMinusButton(renderer, row, left);
            drawAttributePlusButton(renderer, row, right);
        } else if (pendingPointsTotal() > 0) {
            drawAttributeCancelButton(renderer, left);
            drawAttributeConfirmButton(renderer, right);
        }
    }

    const Kelvane::Rect totalCell(std::floor(valueCell.x() + valueCell.width - 2.0f * s), y,
                                  std::floor(0.2f * w + 2.0f * s), h);
    // Compares the base without pending points, so handing out points does not change this colour
    // until they are confirmed.
    const Kelvane::Color totalColour =
        base < effective ? kAboveBaseColour : (effective < base ? kBelowBaseColour : textColour);
    Kelvane::TextLabel total(fmt::format("{}", effective), totalColour, 1);
    renderer.drawText(total, {totalCell.center().x, textY}, kAttributeTextDepth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(totalCell, border, kAttributePictureDepth, Kelvane::WHITE, uv, 1.0f, clip);

    // Covers the label's cell alone, so pointing at the values or buttons brings up no tooltip.
    const Kelvane::Rect tooltipArea(x, std::floor(y + s), 0.6f * w, std::floor(h - 4.0f * s));
    const glm::vec2 pointer = interfacePointer(*manager->inputManager);
    // A row scrolled out of the visible area can still lie under the pointer, so the clip is
    // tested too; an open popup suppresses the tooltips.
    if (clip.contains(pointer) && !popupOpen()) {
        if (attributeRow)
            drawStatisticTooltip(renderer, row, tooltipArea, pointer);
        else if (tooltipArea.contains(pointer))
            drawTooltipBox(renderer, tooltipArea,
                           MessageDatabase::instance().getMessage(kUnspentPointsTooltipMessage).text);
    }
    return {x, y, w, h};
}

namespace {

// Whether the button under the pointer was clicked this frame. The press is left for others: the
// buttons share the frame with the panel's tooltips.
bool attributeButtonClicked(Kelvane::InputManager& keys, const Kelvane::Rect& square, const Kelvane::Rect& clip,
                            bool blocked)
{
    // The pointer must be inside both the button and the visible panel area, so the scrolled-away
    // part of a button takes no click.
    const glm::vec2 pointer = interfacePointer(keys);
    return !blocked && square.contains(pointer) && clip.contains(pointer) && keys.isKeyPressed(1, false);
}

int attributeButtonTile(const AttributeButtonTiles& tiles, Kelvane::InputManager& keys, const Kelvane::Rect& square)
{
    if (!square.contains(interfacePointer(keys)))
        return tiles.normal;
    return keys.isKeyPressed(1, false) ? tiles.pressed : tiles.hovered;
}

void drawAttributeButton(Kelvane::Renderer& renderer, int tile, const Kelvane::Rect& square, const Kelvane::Rect& clip)
{
    renderer.drawTile(square, AssetRegistry::instance().getTileSheet(kAttributeButtonSheet), tile,
                      kAttributePictureDepth, 1.0f, Kelvane::WHITE, clip);
}

} // namespace

void EquipmentScreen::drawAttributeMinusButton(Kelvane::Renderer& renderer, int attribute,
                                               const Kelvane::Rect& square)
{
    Kelvane::InputManager& keys = *manager->inputManager;
    int& pending = pendingAttributePoints[attribute];
    // A minus with nothing pending is disabled: it takes no click, so no point is made from nothing.
    if (pending > 0 && attributeButtonClicked(keys, square, statsContentRect, popupOpen())) {
        --pending;
        playMenuSound(kAttributeClickSound);
    }
    // Chosen after the click is applied, so taking back the last pending point shows the button as
    // disabled in the same frame.
    const int tile = pending <= 0 ? kMinusDisabledTile : attributeButtonTile(kMinusTiles, keys, square);
    drawAttributeButton(renderer, tile, square, statsContentRect);
}

void EquipmentScreen::drawAttributePlusButton(Kelvane::Renderer& renderer, int attribute,
                                              const Kelvane::Rect& square)
{
    Kelvane::InputManager& keys = *manager->inputManager;
    const int owner = shownEntityOrPlayer();
    const int unspent = manager->has<Statistics>(owner) ? manager->getComponent<Statistics>(owner).unspentStatPoints : 0;
    // With 3 points unspent and 2 and 1 pending on two attributes, nothing is left, and plus is
    // refused on all five rows.
    if (unspent - pendingPointsTotal() >= 1 && attributeButtonClicked(keys, square, statsContentRect, popupOpen())) {
        ++pendingAttributePoints[attribute];
        playMenuSound(kAttributeClickSound);
    }
    // The remainder is worked out again because the click above may just have used the last free
    // point.
    const int tile = unspent - pendingPointsTotal() < 1 ? kPlusDisabledTile : attributeButtonTile(kPlusTiles, keys, square);
    drawAttributeButton(renderer, tile, square, statsContentRect);
}

void EquipmentScreen::drawAttributeCancelButton(Kelvane::Renderer& renderer, const Kelvane::Rect& square)
{
    Kelvane::InputManager& keys = *manager->inputManager;
    const int tile = attributeButtonTile(kCancelTiles, keys, square);
    // Only the pending points go; the statistics were not touched yet, so there is nothing to undo
    // in them.
    if (attributeButtonClicked(keys, square, statsContentRect, popupOpen()))
        clearPendingPoints();
    drawAttributeButton(renderer, tile, square, statsContentRect);
}

void EquipmentScreen::drawAttributeConfirmButton(Kelvane::Renderer& renderer, const Kelvane::Rect& square)
{
    Kelvane::InputManager& keys = *manager->inputManager;
    const int tile = attributeButtonTile(kConfirmTiles, keys, square);
    if (attributeButtonClicked(keys, square, statsContentRect, popupOpen())) {
        // Leaves nothing pending, so from the next frame the unspent row draws neither this button
        // nor cancel.
        commitPendingPoints();
        playMenuSound(kAttributeClickSound);
    }
    drawAttributeButton(renderer, tile, square, statsContentRect);
}
