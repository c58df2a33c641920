/*
 * Draws the backpack side of the equipment screen: the scrolled cell grid, the gold and weight
 * boxes below it, and the item picture that follows the pointer during a drag. The drawing reads
 * the state that the input code sets, namely selection, mouseHeld and heldTime. In selection, -1
 * means nothing chosen, 0 to 19 a worn slot, and 20 or more a backpack index plus 20. Drawing also
 * has effects: a right click on a cell queues its item for wearing, Shift over a cell sets up a
 * comparison, and the scroll range is settled from the number of rows.
 */
#include <cmath>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/LightSource.h"
#include "components/Name.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kBackpackPanelImage = 143;
constexpr int kSelectionMarkImage = 1;
constexpr int kWeightIconImage = 21;
constexpr int kBoxSheet = 30;
constexpr int kCoinSheet = 25;
constexpr int kBackpackTitleMessage = 36;
constexpr int kGoldTooltipMessage = 378;
constexpr int kWeightTooltipMessage = 166;
constexpr int kSelectionColourType = 18;
constexpr int kBasicColourType = 1;
constexpr int kRightMouse = 3;


} // namespace

void EquipmentScreen::drawBackpack(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Equipment>(owner))
        return;
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const Kelvane::Rect& panel = backpackPanelRect;

    drawPanelTitle(renderer, kBackpackTitleMessage, panel);
    renderer.drawTexture(panel, assets.getUiImage(kBackpackPanelImage), 20.2f, Kelvane::WHITE);
    const Kelvane::Texture& mark = assets.getUiImage(kSelectionMarkImage);
    // Cleared on each draw before the cells are walked, so a comparison lasts only while Shift is
    // held over an item; the loop below sets both values again.
    compareItemType = 0;
    compareAnchorRect = Kelvane::Rect();

    const auto [race, corpseEater] = shownRace();
    const float offset = backpackScroll.getOffset();
    const float panelTop = panel.y() + panel.height;
    // A press counts as a drag only once it has been held past the threshold, so the chosen cell
    // is not shown as dragged during a quick click.
    const bool dragging = mouseHeld && heldTime > kItemDragShownAfterMs;
    for (int k = 0; k < static_cast<int>(equipment.backpack.size()); ++k) {
        const Kelvane::Rect placed = inventoryCellRect(cellSize, k, panel);
        // The scroll offset is added to the cell's resting place. clickBackpack uses the same sum,
        // and the two must stay alike or a click would land on another cell than the one drawn.
        const Kelvane::Rect cell(placed.x(), placed.y() + offset, placed.width, placed.height);
        // Cells wholly below or above the panel are skipped, with their hover and right click too.
        // One that sticks out only partly is still drawn, with backpackContentRect handed along.
        if (cell.y() + cell.height < panel.y() || cell.y() > panelTop)
            continue;
        // Entity 0 marks an empty cell. Empty cells stay in the vector, so an index keeps its
        // meaning when a neighbouring item leaves.
        const int item = static_cast<int>(equipment.backpack[static_cast<std::size_t>(k)]);
        // Under an open popup the pack is only a picture: no cards, no right clicks.
        const bool hovered = cell.contains(pointer) && !popupOpen();
        if (hovered) {
            drawEntityTooltip(*manager, item, cell, renderer, race, corpseEater, false);
            const bool shift = keys.isKeyDown(SDLK_LSHIFT) || keys.isKeyDown(SDLK_RSHIFT);
            // Shift means comparing only while no text field or the like has captured the keyboard
            // and no mouse press is running.
            if (item != 0 && manager->has<Item>(item) && shift && !keys.keyboardCaptured && !mouseHeld) {
                compareItemType = manager->getComponent<Item>(item).itemType;
                compareAnchorRect = cell;
            }
            // The item is only queued here, not worn, so the backpack does not change while the
            // loop walks over it. The key is consumed so that the same click is not read again.
            if (item != 0 && keys.isKeyPressed(kRightMouse, false)) {
                equipment.equipQueue.push_back(static_cast<std::uint32_t>(item));
                keys.consumeKey(kRightMouse);
            }
        }
        if (item != 0) {
            const int rarity = manager->has<Item>(item) ? manager->getComponent<Item>(item).rarity : 0;
            drawItemSlot(renderer, cell, backpackContentRect, 20.3f, hovered, true, rarity,
                         ItemHelper::isOwnedByOther(*manager, owner, item));
            drawItemInSlot(*manager, static_cast<std::uint32_t>(item), renderer, cell, backpackContentRect, 20.5f,
                           dragging && selection == 20 + k, 0, false);
        } else {
            drawItemSlot(renderer, cell, backpackContentRect, 20.3f, hovered, false, 0, false);
        }
        // The mark's depth of 20.4 puts it between the slot at 20.3 and the item at 20.5, although
        // it is drawn after both calls.
        if (selection == 20 + k)
            renderer.drawTexture(cell, mark, 20.4f, assets.getColor(kSelectionColourType),
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, backpackContentRect);
    }

    // Room for every row, the last one included even when it is not full.
    const float pitchX = 4.0f * s + cellSize.x;
    // With scale 1, a content width of 250 and cells 36 wide, this gives (250 - 10) / 40 = 6
    // columns. The minimum of 1 keeps the division below from dividing by zero in a very narrow
    // panel.
    const int columns = std::max(1, static_cast<int>(std::floor((backpackContentRect.width - 10.0f * s) / pitchX)));
    // This is a row index counted from zero: 20 cells in 6 columns give 3, so room is made for 4
    // rows. A count that fills its rows exactly, such as 24, gets one spare row.
    const int lastRow = static_cast<int>(equipment.backpack.size()) / columns;
    const float contentTop = backpackContentRect.y() + backpackContentRect.height;
    const float bottom = std::floor(contentTop - static_cast<float>(lastRow + 1) * (4.0f * s + cellSize.y) - 20.0f * s);
    // What is passed is the height that does not fit. Four rows of 40 plus the margin of 20 need
    // 180, so a content height of 150 leaves 30 to scroll. The value is negative when everything
    // fits.
    settleScrollRange(backpackScroll, contentTop - bottom - backpackContentRect.height);

    drawGoldBox(renderer);
    drawWeightBox(renderer);
}

// Shared by the gold and weight boxes, which differ only in icon, text and tooltip message.
// Callers pass finished, already scaled rectangles; this adds the depths 20.6 to 20.8, above the
// cells, and shows the tooltip while the pointer is in the box.
void EquipmentScreen::drawValueBox(Kelvane::Renderer& renderer, const Kelvane::Rect& box, const Kelvane::Rect& icon,
                                   const std::string& text, int tooltipMessage, bool coin)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTile(box, assets.getTileSheet(kBoxSheet), 1, 20.6f, s, Kelvane::WHITE);
    if (coin)
        renderer.drawTile(icon, assets.getTileSheet(kCoinSheet), 2, 20.7f, s, Kelvane::WHITE);
    else
        renderer.drawTexture(icon, assets.getUiImage(kWeightIconImage), 20.7f, Kelvane::WHITE);
    Kelvane::TextLabel label(text, assets.getColor(kBasicColourType), 2);
    const float fh = static_cast<float>(renderer.getFontHeight());
    // The text is anchored near the right edge of the box and centred on the icon's height, so
    // moving the icon moves the text with it.
    renderer.drawText(label,
                      {std::floor(box.x() + box.width - 10.0f * s), std::floor(icon.y() + icon.height / 2.0f - fh / 2.0f)},
                      20.8f);
    if (box.contains(interfacePointer(*manager->inputManager)))
        drawTooltipBox(renderer, box, MessageDatabase::instance().getMessage(tooltipMessage).text);
}

// Gold is shown for the player alone; with another entity shown, its place stays empty. The box
// ends 5% of the panel width left of the middle: a panel 400 wide at x = 0 puts it from 20 to 180,
// and the weight box from 220 to 380.
void EquipmentScreen::drawGoldBox(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (owner != playerEntityId || !manager->has<Equipment>(owner))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const float w = backpackPanelRect.width;
    const float bh = std::floor(18.0f * s);
    const float bw = std::floor(0.4f * w);
    const float ih = std::floor(10.0f * s);
    const Kelvane::Rect box(std::floor(backpackPanelRect.x() + 0.5f * w - 0.05f * w - bw),
                            std::floor(backpackPanelRect.y() - 20.0f * s), bw, bh);
    const Kelvane::Rect icon(std::floor(box.x() + 4.0f * s), std::floor(box.y() + bh / 2.0f - ih / 2.0f), ih, ih);
    drawValueBox(renderer, box, icon, fmt::format("{}", manager->getComponent<Equipment>(owner).gold),
                 kGoldTooltipMessage, true);
}

// Unlike gold, weight is shown for whichever entity is open. Capacity is worked out anew on each
// draw, so a changed attribute shows at once.
void EquipmentScreen::drawWeightBox(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Equipment>(owner))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const float w = backpackPanelRect.width;
    const float bh = std::floor(18.0f * s);
    const float bw = std::floor(0.4f * w);
    const float ih = std::floor(10.0f * s);
    const Kelvane::Rect box(std::floor(backpackPanelRect.x() + 0.5f * w + 0.05f * w),
                            std::floor(backpackPanelRect.y() - 20.0f * s), bw, bh);
    const Kelvane::Rect icon(std::floor(box.x() + 4.0f * s), std::floor(box.y() + 4.0f * s), ih, ih);
    const float capacity = ItemHelper::carryCapacity(*manager, owner, getCarryAttribute(*manager, owner));
    drawValueBox(renderer, box, icon,
                 fmt::format("{:.1f} / {:.1f}", manager->getComponent<Equipment>(owner).carriedWeight, capacity),
                 kWeightTooltipMessage, false);
}

// Draws a copy of the dragged item centred on the pointer. The item itself stays in its slot or
// cell until the release is handled by the input code. The selection must lie within the backpack
// here, which dropStaleSelection sees to during input.
void EquipmentScreen::drawDraggedItem(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (!mouseHeld || selection < 0 || heldTime < kItemDragShownAfterMs || !manager->has<Equipment>(owner))
        return;
    const Equipment& equipment = manager->getComponent<Equipment>(owner);
    const std::uint32_t item = selection < 20 ? equipment.slots[static_cast<std::size_t>(selection)]
                                              : equipment.backpack[static_cast<std::size_t>(selection - 20)];
    const int tile = itemTileOf(*manager, item);
    if (item == 0 || tile < 0 || !manager->has<Name>(static_cast<int>(item)))
        return;
    const float s = GlobalSettings::instance().getUiScale();
    const glm::vec2 pointer = interfacePointer(*manager->inputManager);
    const float half = std::floor(cellSize.x / 2.0f);
    // Alpha 150 of 255 lets the cells under the pointer show through, and depth 30 lies above the
    // panel's own 20.2 to 20.8.
    renderer.drawTile(Kelvane::Rect(pointer.x - half, pointer.y - half, cellSize.x, cellSize.y),
                      AssetRegistry::instance().getItemTileSheet(manager->getComponent<Name>(static_cast<int>(item)).definitionId),
                      tile, 30.0f, s, Kelvane::Color(255, 255, 255, 150));
}
