/*
 * Turns slot numbers and backpack indices into rectangles of the equipment tab, and draws the
 * hints that lie over those rectangles. Rectangles are computed afresh from the panel, the cell
 * size and the interface scale, so drawing and hit tests agree only when given the same values.
 * For the highlights, a selection becomes an item, the item's type and the owner's definition
 * become a list of slots, and each slot is lit in its rectangle. The y axis points up: a
 * rectangle's y is its lower edge, and rows are subtracted from the panel's top.
 */
#include "ui/items/EquipmentSlotFigure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Weapon.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/skills/SkillDatabase.h"

namespace {

constexpr int kFigureBlankImage = 1;
constexpr int kFigureSlotImage = 5;
constexpr int kFigureSelectedColour = 18;
constexpr int kFigureLeftHand = 7;
constexpr int kFigureRightHand = 8;
constexpr int kFigureSecondExtraHand = 16;
constexpr int kFigureFirstExtraHand = 17;
constexpr int kFigureWeaponType = 13;
const Kelvane::Color kFigureShadowColour(255, 150, 150, 200);
const Kelvane::Rect kFigureWholeTexture(0.0f, 0.0f, 1.0f, 1.0f);

struct FigureCell
{
    int column;
    int row;
};

// Slots 0 to 18 by (column, row); slot 19 has no place.
constexpr std::array<FigureCell, 19> kFigureCells{{
    {2, 1}, {1, 1}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {1, 3}, {3, 4}, {0, 4}, {2, 4},
    {0, 3}, {3, 3}, {1, 4}, {2, 5}, {1, 5}, {1, 6}, {3, 5}, {0, 5}, {3, 1},
}};

// The slots each item type goes to when the owner has not disabled them; weapons (13) are handled apart.
const std::map<int, std::vector<int>> kFigureSlotsByType{
    {1, {0}},  {2, {1}},  {3, {2}},  {4, {5}},       {5, {6}},  {6, {12}}, {7, {13}}, {8, {14}},
    {9, {15}}, {10, {3}}, {11, {9}}, {12, {10, 11}}, {14, {7}}, {15, {4}}, {21, {4}}, {22, {18}},
};

// Resolves a selection to an entity, 0 when it points at nothing. Worn slots are tried first;
// other numbers count from 20 into the backpack, so 23 is its fourth entry. The range check also
// turns away -1 and entries past the end.
int selectedItemOf(const Equipment& equipment, int selection)
{
    if (selection >= 0 && selection < static_cast<int>(kWornSlotCount))
        return static_cast<int>(equipment.slots[static_cast<std::size_t>(selection)]);
    const int entry = selection - 20;
    if (entry >= 0 && entry < static_cast<int>(equipment.backpack.size()))
        return static_cast<int>(equipment.backpack[static_cast<std::size_t>(entry)]);
    return 0;
}

} // namespace

Kelvane::Rect equipmentSlotRect(const Kelvane::Rect& panel, int slot, glm::vec2 slotSize)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float rowGap = std::floor(10.0f * s);
    // One step spans a slot and its gap, and the margin centres four steps. At scale 1 with 40 by
    // 40 slots, a panel at (0, 0) sized 200 by 320 gives a step of 47, a margin of 6 and a top of
    // 305, so slot 7 in column 3, row 4 lies at (147, 105).
    const float columnStep = std::floor(7.0f * s) + slotSize.x;
    const float margin = std::floor((panel.width - 4.0f * columnStep) / 2.0f);
    const float top = std::floor(panel.y() + panel.height - 15.0f * s);
    if (slot < 0 || slot >= static_cast<int>(kFigureCells.size()))
        return Kelvane::Rect(std::floor(panel.x() + margin + 38.0f * s), std::floor(top - 95.0f * s), 0.0f,
                             0.0f);
    const FigureCell cell = kFigureCells[static_cast<std::size_t>(slot)];
    // Rows count from 1 because y is the slot's lower edge: row 1 hangs one gap and one slot
    // height below the top.
    return Kelvane::Rect(std::floor(panel.x() + margin + static_cast<float>(cell.column) * columnStep),
                         std::floor(top - static_cast<float>(cell.row) * (rowGap + slotSize.y)), slotSize.x,
                         slotSize.y);
}

Kelvane::Rect inventoryCellRect(glm::vec2 cellSize, int index, const Kelvane::Rect& panel)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float available = panel.width - 10.0f * s;
    const float step = cellSize.x + 4.0f * s;
    // A panel too narrow for one cell still gets one column rather than a division by zero.
    const int columns = std::max(1, static_cast<int>(std::floor(available / step)));
    // At scale 1, a panel 210 wide with cells 40 wide has 200 available and a step of 44, hence 4
    // columns; index 5 falls in row 1, column 1, both counted from 0.
    const int row = index / columns;
    const int column = index % columns;
    const float x =
        std::floor(std::floor((available - static_cast<float>(columns) * step) / 2.0f + 5.0f * s) +
                   panel.x() + 2.0f * s + static_cast<float>(column) * step);
    // Here rows count from 0, so row + 1 is what reaches the cell's lower edge.
    const float y = std::floor(panel.y() + panel.height -
                               static_cast<float>(row + 1) * (cellSize.y + 4.0f * s) - 20.0f * s);
    return Kelvane::Rect(x, y, cellSize.x, cellSize.y);
}

bool canUseExtraHandSlot(Manager& manager, const Equipment& equipment, int item)
{
    const auto granted = equipment.extraWeaponSlots.find(kFigureFirstExtraHand);
    if (granted == equipment.extraWeaponSlots.end())
        return false;
    const Passive& passive = SkillDatabase::instance().getPassive(granted->second);
    if (passive.restrictWeaponTypes.empty())
        return true;
    // Item 0 or an item without Weapon fails here, though it passes above when the passive names
    // no weapon types.
    return item != 0 && manager.has<Weapon>(item) &&
           passive.restrictWeaponTypes.contains(manager.getComponent<Weapon>(item).weaponType);
}

std::vector<int> fittingSlots(Manager& manager, int owner, int selection, const Equipment& equipment)
{
    std::vector<int> slots;
    const int item = selectedItemOf(equipment, selection);
    if (item == 0)
        return slots;
    const int itemType = manager.has<Item>(item) ? manager.getComponent<Item>(item).itemType : 0;

    std::vector<int> disabled;
    std::map<int, int> customSlotOfType;
    if (owner != 0 && manager.has<Name>(owner)) {
        const std::string& definition = manager.getComponent<Name>(owner).definitionId;
        const EntityTemplates& templates = EntityTemplates::instance();
        disabled = templates.getDisabledSlots(definition);
        const auto& records = CharacterDatabase::instance().customEqSlots;
        // A name the character data lacks is reported where the slots are equipped; here it lights nothing.
        for (const std::string& name : templates.getCustomSlots(definition)) {
            const auto record = records.find(name);
            if (record == records.end())
                continue;
            // The first custom slot naming a type keeps it, while the slot each such record
            // replaces is closed to ordinary types. If a record for type 4 replaces slot 9, type 4
            // lights 9 and then 5, while type 11, whose only slot is 9, lights none.
            for (int type : record->second.itemTypes) {
                customSlotOfType.try_emplace(type, record->second.replacedSlot);
                disabled.push_back(record->second.replacedSlot);
            }
        }
    }
    const auto isDisabled = [&](int slot) {
        return std::find(disabled.begin(), disabled.end(), slot) != disabled.end();
    };

    // Not tested against the disabled slots, which hold this very slot by now; that entry also
    // keeps the code below from listing it twice. A negative replaced slot is not lit.
    if (const auto custom = customSlotOfType.find(itemType);
        custom != customSlotOfType.end() && custom->second >= 0)
        slots.push_back(custom->second);
    // Weapons list the right hand before the left, then the extra hands 17 and 16. An extra hand
    // needs its own entry in extraWeaponSlots as well as the consent of slot 17's passive.
    if (itemType == kFigureWeaponType) {
        for (int hand : {kFigureRightHand, kFigureLeftHand})
            if (!isDisabled(hand))
                slots.push_back(hand);
        for (int extra : {kFigureFirstExtraHand, kFigureSecondExtraHand})
            if (!isDisabled(extra) && equipment.extraWeaponSlots.contains(extra) &&
                canUseExtraHandSlot(manager, equipment, item))
                slots.push_back(extra);
        return slots;
    }
    if (const auto fixed = kFigureSlotsByType.find(itemType); fixed != kFigureSlotsByType.end())
        for (int slot : fixed->second)
            if (!isDisabled(slot))
                slots.push_back(slot);
    return slots;
}

void drawFittingSlotHighlights(int owner, int selection, Manager& manager, Kelvane::Renderer& renderer,
                               const Kelvane::Rect& panel, const Equipment& equipment, glm::vec2 slotSize)
{
    const std::vector<int> slots = fittingSlots(manager, owner, selection, equipment);
    if (slots.empty())
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& blank = assets.getUiImage(kFigureBlankImage);
    const Kelvane::Color colour = assets.getColor(kFigureSelectedColour);
    // Depth 20.91 puts the tint just above the two-handed shadow, whose item lies at 20.9 and
    // frame at 20.8.
    for (int slot : slots)
        renderer.drawTexture(equipmentSlotRect(panel, slot, slotSize), blank, 20.91f, colour,
                             kFigureWholeTexture, 1.0f);
}

bool drawTwoHandedShadow(Manager& manager, Kelvane::Renderer& renderer, const Kelvane::Rect& panel, int item,
                         int slot, glm::vec2 slotSize)
{
    // Name is required because its definition id picks the tile sheet; a missing Item only makes
    // the tile number 0.
    if (item == 0 || !manager.has<Name>(item) || (slot != kFigureLeftHand && slot != kFigureRightHand) ||
        !manager.has<Weapon>(item) || manager.getComponent<Weapon>(item).hands != 2)
        return false;
    const AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::Texture& frame = assets.getUiImage(kFigureSlotImage);
    const Kelvane::Rect other =
        equipmentSlotRect(panel, slot == kFigureRightHand ? kFigureLeftHand : kFigureRightHand, slotSize);
    const int image = manager.has<Item>(item) ? manager.getComponent<Item>(item).image : 0;
    renderer.drawTile(other, assets.getItemTileSheet(manager.getComponent<Name>(item).definitionId), image,
                      20.9f, 1.0f, kFigureShadowColour);
    renderer.drawTexture(other, frame, 20.8f, Kelvane::WHITE, kFigureWholeTexture, 1.0f);
    return true;
}
