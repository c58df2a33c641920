/*
 * Draws the scrolling statistics side of the equipment screen from top to bottom: attributes, two
 * groups of derived values, then a table of armour by damage type and hit location. Each drawing
 * helper returns the rectangle it filled, and drawStatisticsPanel places the next part below it,
 * so moving one part moves all that follow. The helpers clip to statsContentRect, and the bottom
 * of the last row finally sets the scroll range. layoutArmourColumns stores columnRects for
 * updateColumnHover, whose columnHovered in turn selects the column highlighted here.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Statistics.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/combat/BaseAttack.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kStatisticsTitleMessage = 31;
constexpr int kStatisticsPanelImage = 143;
constexpr int kTableBorderImage = 147;
constexpr int kArmourColumnHighlightImage = 1;
constexpr int kArmourIconSheet = 8;
constexpr int kArmourLabelMessage = 8;
constexpr int kArmourTooltipMessage = 492;
constexpr int kRegenerationUnitMessage = 386;
constexpr int kArmourLabelFont = 1;
constexpr int kStatisticsTextColour = 1;
// Damage types 0 to 7 each get a row. The column height in layoutArmourColumns allows for these
// eight rows and the header, so the two must change together.
constexpr int kArmouredDamageTypes = 8;
// Hit locations shown as columns: head, torso, arms, legs; the others share their pieces.
constexpr std::array<int, 4> kArmourColumnLocations{0, 1, 3, 5};
// Damage as if from an unarmed blow, so no weapon's resistance passives count.
constexpr int kUnarmedWeaponType = 9;

// Three separate depths keep the borders, the text and the column highlight in distinct layers,
// whatever the order of the draw calls.
constexpr float kStatisticPictureDepth = 20.2f;
constexpr float kStatisticTextDepth = 20.3f;
constexpr float kColumnHighlightDepth = 20.4f;

// One row of the two middle groups: the message number of its caption and its value, already
// formatted.
struct StatisticLine
{
    int labelMessage;
    std::string value;
};

// A message drawn as a caption of the panel: its own alignment, the panel's text colour.
Kelvane::TextLabel statisticCaption(int message)
{
    // The label is a copy, so recolouring it leaves the stored message as it was.
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(message);
    label.color = AssetRegistry::instance().getColor(kStatisticsTextColour);
    return label;
}

// Finds the tooltip by the group and the position of a line, so reordering the lines of a group
// without the tooltip table attaches the wrong explanations. A line without an entry gets a
// callback that does nothing. The result is a reference into the table or to the static fallback,
// so the table has to outlive its use.
const TooltipCallback& statisticLineTooltip(int group, int row)
{
    static const TooltipCallback none = [](Kelvane::Renderer&, Manager&, int, const Kelvane::Rect&, glm::vec2) {};
    for (const EquipmentStatTooltip& tooltip : equipmentStatTooltips())
        if (tooltip.group == group && tooltip.row == row)
            return tooltip.draw;
    return none;
}

} // namespace

void EquipmentScreen::drawStatisticsPanel(Kelvane::Renderer& renderer)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    drawPanelTitle(renderer, kStatisticsTitleMessage, statsPanelRect);
    renderer.drawTexture(statsPanelRect, assets.getUiImage(kStatisticsPanelImage), kStatisticPictureDepth,
                         Kelvane::WHITE);
    // Reset before the early return below, so that an entity without statistics leaves no old
    // columns to hover.
    columnRects = {};
    const int owner = shownEntityOrPlayer();
    // Points assigned but not yet confirmed belong to one entity; showing another drops them, so
    // they cannot be spent on the wrong one.
    if (owner != pendingPointsFor) {
        clearPendingPoints();
        pendingPointsFor = owner;
    }
    // A companion made without statistics has nothing to show or to spend.
    if (owner == 0 || !manager->has<Statistics>(owner)) {
        // With nothing drawn there is nothing to scroll, and the range left by the previous entity
        // must not remain.
        settleScrollRange(statsScroll, 0.0f);
        return;
    }
    Manager& m = *manager;
    // A copy, so the rows below work from one fixed set of base values.
    const Statistics base = m.getComponent<Statistics>(owner);
    const int strength = getStrength(m, owner);
    const int dexterity = getDexterity(m, owner);
    const int endurance = getEndurance(m, owner);
    const int willpower = getWillpower(m, owner);

    // The three arrays are read with the same index and must keep the same order. The message
    // numbers are not in sequence: dexterity is 119 and endurance 118.
    const std::array<int, 5> bases{base.strength, base.dexterity, base.endurance, base.intelligence, base.willpower};
    const std::array<int, 5> effective{strength, dexterity, endurance, getIntelligence(m, owner), willpower};
    constexpr std::array<int, 5> labels{117, 119, 118, 120, 121};
    for (int r = 0; r < 5; ++r)
        drawAttributeRow(renderer, bases[static_cast<std::size_t>(r)], effective[static_cast<std::size_t>(r)],
                         labels[static_cast<std::size_t>(r)], r);
    constexpr int kUnspentPointsMessage = 47;
    // The sixth row shows points instead of an attribute: with 5 unspent and 2 pending it receives
    // 3 as the base and 5 as the effective value.
    const Kelvane::Rect lastAttribute = drawAttributeRow(renderer, base.unspentStatPoints - pendingPointsTotal(),
                                                         base.unspentStatPoints, kUnspentPointsMessage, 5);

    // The attributes computed above are passed on, so the fighting values agree with the attribute
    // rows.
    const auto [low, high] = BaseAttack::damagePerAttackTimeTotal(m, owner, strength, dexterity);
    const auto [lowestHit, highestHit] = BaseAttack::hitRating(m, owner, strength, dexterity);
    // Chance and multiplier are fractions and are scaled to percentages here: a chance of 0.05
    // reads "5.00%". The position of an entry is also its tooltip row in group 1.
    const std::array<StatisticLine, 7> fighting{{
        {5, fmt::format("{} - {}", low, high)},
        {9, fmt::format("{:.1f}", BaseAttack::attackSpeed(m, owner))},
        {539, fmt::format("{:.2f}%", BaseAttack::criticalChance(m, owner) * 100.0f)},
        {611, fmt::format("+{:.2f}%", BaseAttack::criticalMultiplier(m, owner) * 100.0)},
        {6, fmt::format("{:.0f} - {:.0f}", lowestHit, highestHit)},
        {7, fmt::format("{}", static_cast<int>(BaseAttack::parryRating(m, owner, strength, dexterity)))},
        {19, fmt::format("{}", getMagicPower(m, owner))},
    }};
    const std::string minutes = MessageDatabase::instance().getMessage(kRegenerationUnitMessage).text;
    // The tooltip rows of group 2 follow this order. The fourth value is computed on the spot from
    // willpower: 12 gives 12 * 1.5 + 10 = 28.0.
    const std::array<StatisticLine, 7> bodily{{
        {25, fmt::format("{:.2f}", getMovementSpeed(m, owner))},
        {385, fmt::format("{:.1f} / {:.1f} {}", getHealthRegeneration(m, owner), getHealthRegenInterval(m, owner),
                          minutes)},
        {474, fmt::format("{:.1f}", getStaminaRegeneration(m, owner))},
        {389, fmt::format("{:.1f}", static_cast<float>(willpower) * 1.5f + 10.0f)},
        {387, fmt::format("{}", getSneaking(m, owner))},
        {388, fmt::format("{}", getHearing(m, owner))},
        {503, fmt::format("{}", BaseAttack::totalThorns(m, owner))},
    }};

    Kelvane::Rect divider =
        drawDivider(renderer, {std::floor(lastAttribute.x()), std::floor(lastAttribute.y() - 6.0f * s)},
                    statsContentRect, 0.0f);
    Kelvane::Rect line;
    // Each group hangs from the divider above it and ends with a new one, so the divider left
    // after the second group is where the armour table starts. The inner loop counts on exactly
    // seven lines in both arrays.
    for (int group = 1; group <= 2; ++group) {
        const glm::vec2 start(std::floor(divider.x()), std::floor(divider.y() - 6.0f * s));
        const auto& lines = group == 1 ? fighting : bodily;
        for (int k = 0; k < 7; ++k) {
            const StatisticLine& shown = lines[static_cast<std::size_t>(k)];
            line = drawStatisticLine(renderer, shown.labelMessage, shown.value, start, k,
                                     statisticLineTooltip(group, k));
        }
        divider = drawDivider(renderer, {std::floor(line.x()), std::floor(line.y() - 6.0f * s)}, statsContentRect,
                              0.0f);
    }

    const glm::vec2 tableStart(divider.x(), divider.y());
    const Kelvane::Rect header = drawArmourHeader(renderer, tableStart);
    Kelvane::Rect armourRow;
    // Rows are numbered from 1 because row 0 would fall on the header's own bottom edge.
    for (int damageType = 0; damageType < kArmouredDamageTypes; ++damageType)
        armourRow = drawArmourRow(renderer, damageType, endurance, willpower, {header.x(), header.y()},
                                  damageType + 1);
    // Done after the rows, from the same start as the header, so that the highlight covers the
    // finished table.
    layoutArmourColumns(renderer, tableStart);

    // Measured from where the rows stand, unscrolled, so that the last armour row can always be brought
    // into view whatever the dividers' height.
    const float unscrolledBottom = armourRow.y() - std::floor(statsScroll.getOffset());
    // The range is how far the last row lies below the visible area, plus a small margin. With the
    // area's bottom at 100, the row at 40 and a scale of 2, it is 100 - 40 + 8 = 68. It comes out
    // negative when the table fits with room to spare.
    settleScrollRange(statsScroll, statsContentRect.y() - unscrolledBottom + 4.0f * s);
}

// Places line k below start and returns its full rectangle, from which the caller takes the
// position of the next divider.
Kelvane::Rect EquipmentScreen::drawStatisticLine(Kelvane::Renderer& renderer, int labelMessage,
                                                 const std::string& value, glm::vec2 start, int k,
                                                 const TooltipCallback& tooltip)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& border = assets.getUiImage(kTableBorderImage);
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float h = std::floor(fh + 4.0f * s);
    const float w = std::floor(statsPanelRect.width - 14.0f * s);
    const float x = std::floor(statsPanelRect.x() + 7.0f * s);
    // Lines are h high but only h - 3s apart, so that neighbouring borders overlap. With a scale
    // of 2 and a font height of 16 they are 24 high and 18 apart.
    const float y = std::floor(start.y - 10.0f * s - (h - 3.0f * s) * static_cast<float>(k));
    const Kelvane::Rect& clip = statsContentRect;

    const Kelvane::Rect labelCell(x, y, 0.6f * w, h);
    Kelvane::TextLabel label = statisticCaption(labelMessage);
    renderer.drawText(label, {x + 2.0f * s, y + 2.0f * s}, kStatisticTextDepth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(labelCell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         1.0f, clip);

    // Starts 2s early and is 2s wider, so its border overlaps that of the label while its right
    // edge still meets the full width w.
    const Kelvane::Rect valueCell(x + 0.6f * w - 2.0f * s, y, std::floor(0.4f * w + 2.0f * s), h);
    Kelvane::TextLabel valueText(value, assets.getColor(kStatisticsTextColour), 1);
    renderer.drawText(valueText, {valueCell.center().x, std::floor(y + h / 2.0f - fh / 2.0f)}, kStatisticTextDepth, 0.0f,
                      0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(valueCell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         1.0f, clip);

    const glm::vec2 pointer = interfacePointer(*manager->inputManager);
    // A line scrolled out of sight, or under a popup, explains nothing.
    if (tooltip && clip.contains(pointer) && !popupOpen())
        tooltip(renderer, *manager, shownEntity, Kelvane::Rect(x, y, w, h - 4.0f * s), pointer);
    return {x, y, w, h};
}

// Returns the header's rectangle; its bottom edge is the base from which drawArmourRow counts its
// rows.
Kelvane::Rect EquipmentScreen::drawArmourHeader(Kelvane::Renderer& renderer, glm::vec2 start)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& border = assets.getUiImage(kTableBorderImage);
    const float s = GlobalSettings::instance().getUiScale();
    const float w = std::floor(statsPanelRect.width - 14.0f * s);
    const float x = std::floor(statsPanelRect.x() + 7.0f * s);
    // Icons grow in whole multiples of 16 pixels: a scale of 2 gives ceil(1.33) * 16 = 32, and the
    // header is then 40 high.
    const float b = std::floor(std::ceil(s / 1.5f) * 16.0f);
    const float hh = std::floor(4.0f * s + b);
    const float yh = std::floor(start.y - hh - 4.0f * s);
    const Kelvane::Rect& clip = statsContentRect;

    const Kelvane::Rect labelCell(x, yh, std::floor(0.4f * w + 2.0f * s), hh);
    // The font is shared renderer state. It is put back after the label because the armour rows
    // take their height from the current font.
    const int savedFont = renderer.currentFont;
    renderer.setCurrentFont(kArmourLabelFont);
    Kelvane::TextLabel label = MessageDatabase::instance().getMessage(kArmourLabelMessage);
    renderer.drawText(label, {x + 2.0f * s, yh + 2.0f * s}, kStatisticTextDepth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.setCurrentFont(savedFont);
    renderer.drawTexture(labelCell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         1.0f, clip);

    // The label takes 0.4 of the width and each column 0.15, which adds up to the whole. With w =
    // 300 and a scale of 2 the cells are 49 wide but 45 apart, so their borders overlap by 4.
    const float F = std::floor(0.15f * w + 2.0f * s);
    const Kelvane::TileSheet& icons = assets.getTileSheet(kArmourIconSheet);
    for (int i = 0; i < 4; ++i) {
        const Kelvane::Rect cell(std::floor(x + 0.4f * w + static_cast<float>(i) * (F - 2.0f * s)), yh, F, hh);
        renderer.drawTexture(cell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                             1.0f, clip);
        const Kelvane::Rect icon(std::floor(cell.x() + F / 2.0f - b / 2.0f), std::floor(yh + 2.0f * s), b, b);
        renderer.drawTile(icon, icons, i, kStatisticPictureDepth, 1.0f, Kelvane::WHITE, clip);
    }

    const glm::vec2 pointer = interfacePointer(*manager->inputManager);
    // The second test keeps a header scrolled out of the visible area from showing its tooltip.
    if (labelCell.contains(pointer) && clip.contains(pointer) && !popupOpen())
        drawTooltipBox(renderer, labelCell, MessageDatabase::instance().getMessage(kArmourTooltipMessage).text);
    return {x, yh, w, hh};
}

// Repeats the column arithmetic of drawArmourHeader; a change to one without the other puts the
// values out of line with their icons.
Kelvane::Rect EquipmentScreen::drawArmourRow(Kelvane::Renderer& renderer, int damageType, int endurance,
                                             int willpower, glm::vec2 header, int row)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& border = assets.getUiImage(kTableBorderImage);
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float w = std::floor(statsPanelRect.width - 14.0f * s);
    const float x = std::floor(statsPanelRect.x() + 7.0f * s);
    const float hr = std::floor(fh + 4.0f * s);
    const float bottom = std::floor(header.y - (hr - 3.0f * s) * static_cast<float>(row));
    const Kelvane::Rect& clip = statsContentRect;
    const Kelvane::Color textColour = assets.getColor(kStatisticsTextColour);

    const Kelvane::Rect labelCell(x, bottom, std::floor(0.4f * w + 2.0f * s), hr);
    Kelvane::TextLabel name = MessageDatabase::instance().getDamageType(damageType);
    name.color = textColour;
    renderer.drawText(name, {x + 2.0f * s, bottom + 2.0f * s}, kStatisticTextDepth, 0.0f, 0.0f, {-1.0f, -1.0f}, clip);
    renderer.drawTexture(labelCell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                         1.0f, clip);

    // One call returns the armour of every hit location for this damage type, and the loop below
    // picks the four that have a column.
    const ArmorByLocation armour =
        BaseAttack::armorByHitLocation(*manager, shownEntity, damageType, endurance, willpower, 0, kUnarmedWeaponType);
    const float F = std::floor(0.15f * w + 2.0f * s);
    for (std::size_t i = 0; i < kArmourColumnLocations.size(); ++i) {
        const Kelvane::Rect cell(std::floor(x + 0.4f * w + (F - 2.0f * s) * static_cast<float>(i)), bottom, F, hr);
        Kelvane::TextLabel value(fmt::format("{}", armour[static_cast<std::size_t>(kArmourColumnLocations[i])]),
                                 textColour, 1);
        renderer.drawText(value, {cell.center().x, std::floor(bottom + hr / 2.0f - fh / 2.0f)}, kStatisticTextDepth,
                          0.0f, 0.0f, {-1.0f, -1.0f}, clip);
        renderer.drawTexture(cell, border, kStatisticPictureDepth, Kelvane::WHITE, Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f),
                             1.0f, clip);
    }
    return {x, bottom, w, hr};
}

// Stores the hover rectangles even when no column is lit, since updateColumnHover needs them to
// find the next one.
void EquipmentScreen::layoutArmourColumns(Kelvane::Renderer& renderer, glm::vec2 start)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float W = std::floor(statsPanelRect.width - 14.0f * s);
    const float c = std::floor(0.15f * W);
    const float x0 = statsPanelRect.x() + 7.0f * s + 0.4f * W;
    // Ten row steps cover the header and the eight rows. With a scale of 2, a font height of 16
    // and the table starting at 500, d is 180 and the column runs from 488 down to 308, which is
    // also the bottom of the last row.
    const float d = 10.0f * std::floor(fh + s);
    for (std::size_t j = 0; j < columnRects.size(); ++j)
        columnRects[j] =
            Kelvane::Rect(std::floor(x0 + static_cast<float>(j) * c), std::floor(start.y - 6.0f * s - d), c, d);
    // At most one column is hovered, so the first match is the only one.
    const auto lit = std::find(columnHovered.begin(), columnHovered.end(), true);
    if (lit == columnHovered.end())
        return;
    const Kelvane::Rect& column = columnRects[static_cast<std::size_t>(lit - columnHovered.begin())];
    renderer.drawTexture(column, AssetRegistry::instance().getUiImage(kArmourColumnHighlightImage), kColumnHighlightDepth,
                         Kelvane::Color(100, 100, 100, 50), Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f,
                         statsContentRect);
}
