/*
 * Draws the worn slots of the equipment screen and reacts to the pointer over them.
 * drawEquipmentSlots walks the slots in one pass, drawing the frame, item, tooltip and highlight
 * of each, and calls drawWeaponSetButtons for slots 7 and 8, which may swap the weapon sets in the
 * middle of that pass. updateColumnHover tests the pointer against columnRects, which the
 * statistics panel fills while it draws, so it works with the positions of the latest drawing. Its
 * results, columnHovered and highlightPulse, decide which slots light up here and how strongly.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Armor.h"
#include "components/Equipment.h"
#include "components/Humanoid.h"
#include "components/Item.h"
#include "components/Name.h"
#include "data/assets/AssetRegistry.h"
#include "data/character/CharacterDatabase.h"
#include "data/entities/EntityTemplates.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/EquipmentSlotFigure.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/tooltips/EntityTooltip.h"

namespace {

constexpr int kPanelImage = 143;
constexpr int kColumnHighlightImage = 23;
constexpr int kEmptySlotSheet = 12;
constexpr int kWeaponSetSheet = 36;
constexpr int kEquipmentTitleMessage = 35;
// The race may eat corpses: item cards say what they would give it.
constexpr int kCorpseEaterEffect = 18;
const Kelvane::Color kEmptySlotTint(255, 255, 255, 175);

// The worn slots each armour column of the statistics panel stands for.
const std::array<std::vector<int>, 4> kArmourColumnSlots{{
    {0, 1, 2},
    {3, 5, 6, 12},
    {9, 10, 11},
    {13, 14, 15},
}};


} // namespace

// An entity without Humanoid yields no race and no corpse eating, and the race lookup is skipped
// for it. The item cards take both values; useItemKeys takes only the name, for the race
// restrictions of actions.
std::pair<std::string, bool> EquipmentScreen::shownRace()
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Humanoid>(owner))
        return {"", false};
    const std::string& race = manager->getComponent<Humanoid>(owner).race;
    return {race, CharacterDatabase::instance().getRaceById(race).hasPassiveEffect(kCorpseEaterEffect)};
}

// The pulse advances by elapsed seconds, so its speed does not depend on the frame rate: over a
// column it swings between 0.5 and 1, half a second each way.
void EquipmentScreen::updateColumnHover(float elapsedMs)
{
    columnHovered = {false, false, false, false};
    if (manager->inputManager != nullptr) {
        const glm::vec2 pointer = interfacePointer(*manager->inputManager);
        // Columns that were not laid out have no width and are passed over. Stopping at the first
        // hit keeps at most one column hovered, even on an edge that two neighbours share.
        for (std::size_t k = 0; k < columnRects.size(); ++k)
            if (columnRects[k].width > 0.0f && columnRects[k].contains(pointer)) {
                columnHovered[k] = true;
                break;
            }
    }
    const float t = elapsedMs / 1000.0f;
    // With no column hovered the pulse only falls, and its last step can end slightly below zero.
    // drawEquipmentSlots clamps it before using it as an alpha.
    if (std::none_of(columnHovered.begin(), columnHovered.end(), [](bool hovered) { return hovered; })) {
        if (highlightPulse > 0.0f)
            highlightPulse -= t;
        return;
    }
    // From rest at 0, a 16 ms step gives at most 0.016, which is under 0.5, so the highlight
    // starts at 0.5 at once and rises from there. At 0.99 and rising, the same step gives 1.006,
    // which is cut to 1 and turned downwards.
    highlightPulse += highlightPulseRising ? t : -t;
    if (highlightPulse >= 1.0f) {
        highlightPulse = 1.0f;
        highlightPulseRising = false;
    } else if (highlightPulse <= 0.5f) {
        highlightPulse = 0.5f;
        highlightPulseRising = true;
    }
}

void EquipmentScreen::drawEquipmentSlots(Kelvane::Renderer& renderer)
{
    const int owner = shownEntityOrPlayer();
    if (owner == 0 || !manager->has<Equipment>(owner))
        return;
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    // Rounded up so that the highlight border grows in whole pixels: scales 2 and 3 both give 2,
    // scale 4 gives 3.
    const float u = std::ceil(s / 1.5f);
    // Scales below 3 count as 3 here, so the width is never less than 540.
    const float tooltipWidth = std::floor(std::max(s, 3.0f) * 180.0f);
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const Kelvane::Rect& panel = equipmentPanelRect;

    drawPanelTitle(renderer, kEquipmentTitleMessage, panel);
    renderer.drawTexture(panel, assets.getUiImage(kPanelImage), 20.2f, Kelvane::WHITE);
    const Kelvane::Texture& highlight = assets.getUiImage(kColumnHighlightImage);

    // Both stay empty for an owner without a Name, who then has every ordinary slot with its
    // standard picture.
    std::vector<int> disabled;
    std::map<int, int> customIcons;
    if (manager->has<Name>(owner)) {
        const std::string& definition = manager->getComponent<Name>(owner).definitionId;
        const EntityTemplates& templates = EntityTemplates::instance();
        disabled = templates.getDisabledSlots(definition);
        const auto& records = CharacterDatabase::instance().customEqSlots;
        for (const std::string& name : templates.getCustomSlots(definition)) {
            const auto record = records.find(name);
            // A name the character data lacks is reported where the slots are equipped.
            if (record != records.end() && record->second.replacedSlot >= 0)
                customIcons[record->second.replacedSlot] = record->second.icon;
        }
    }
    // Type 0 means that nothing is being compared; the empty list then leaves isCompared false for
    // every slot.
    const std::vector<int> compared =
        compareItemType != 0 ? ItemHelper::equipSlotsForItemType(compareItemType) : std::vector<int>{};
    const auto [race, corpseEater] = shownRace();
    const bool anyColumn = std::any_of(columnHovered.begin(), columnHovered.end(), [](bool on) { return on; });
    const bool dragging = mouseHeld && heldTime > 150.0f;
    float lastTooltipBottom = panel.y() + panel.height - 10.0f * s;
    bool tooltipDrawn = false;

    // Index order matters: tooltip cards stack below those of earlier slots, and the first hovered
    // slot to see key 3 consumes it.
    for (int i = 0; i < static_cast<int>(kWornSlotCount); ++i) {
        if (std::find(disabled.begin(), disabled.end(), i) != disabled.end())
            continue;
        // These three slots exist only for an owner whose extraWeaponSlots lists them.
        if ((i == 16 || i == 17 || i == 19) && !equipment.extraWeaponSlots.contains(i))
            continue;
        const Kelvane::Rect slot = equipmentSlotRect(panel, i, cellSize);
        const int item = static_cast<int>(equipment.slots[static_cast<std::size_t>(i)]);
        const bool isCompared = std::find(compared.begin(), compared.end(), i) != compared.end();
        // A compared slot counts as hovered wherever the pointer is, so that its card can stand
        // beside the item it is compared with.
        const bool hovered = (slot.contains(pointer) || isCompared) && !popupOpen();
        if (hovered) {
            // The anchor's top edge is placed at the bottom of the previous card, y growing
            // upwards. If that card ended at 400 and the slot is 60 high, the anchor starts at 340
            // and reaches up to 400.
            Kelvane::Rect anchor = slot;
            if (isCompared)
                anchor = Kelvane::Rect(std::floor(compareAnchorRect.x() - 2.0f * tooltipWidth - slot.width - 5.0f * s),
                                       std::floor(lastTooltipBottom - slot.height), slot.width, slot.height);
            // With both hands filled, the first hand card is anchored at the top of the screen. A
            // second compared card then follows from lastTooltipBottom as usual.
            const bool bothHands = equipment.slots[7] != 0 && equipment.slots[8] != 0;
            if ((i == 7 || i == 8) && bothHands && !tooltipDrawn)
                anchor = Kelvane::Rect(anchor.x(), settings.resolutionSize().y - anchor.height, anchor.width,
                                       anchor.height);
            if (item != 0) {
                const Kelvane::Rect card =
                    drawEntityTooltip(*manager, item, anchor, renderer, race, corpseEater, false);
                // A card without width takes no room, so it must not move the stack or count as
                // the first card.
                if (card.width > 0.0f) {
                    lastTooltipBottom = card.y();
                    tooltipDrawn = true;
                }
            } else if (slot.contains(pointer)) {
                drawCustomSlotTooltip(renderer, equipment, i, slot);
            }
            if (keys.isKeyPressed(3, false)) {
                equipment.unequipSlotIndex = i;
                keys.consumeKey(3);
            }
        }
        const bool named = item != 0 && manager->has<Name>(item);
        const int rarity = item != 0 && manager->has<Item>(item) ? manager->getComponent<Item>(item).rarity : 0;
        const bool stolen = item != 0 && ItemHelper::isOwnedByOther(*manager, playerEntityId, item);
        drawItemSlot(renderer, slot, panel, 20.3f, hovered, named, rarity, stolen);
        drawItemInSlot(*manager, static_cast<std::uint32_t>(item), renderer, slot, panel, 20.7f,
                       dragging && selection == i, 0, false);
        // The opposite of 7 is 8 and the reverse; every other slot also tests 8. An occupied
        // opposite slot keeps its own item visible instead of a shadow.
        const int otherHand = i == 8 ? 7 : 8;
        if (equipment.slots[static_cast<std::size_t>(otherHand)] == 0)
            drawTwoHandedShadow(*manager, renderer, panel, item, i, cellSize);
        if (i == 7 || i == 8)
            drawWeaponSetButtons(renderer, slot);
        // The sheet is indexed by slot number, unless a custom slot has replaced this one and
        // brought its own icon.
        if (item == 0) {
            const auto custom = customIcons.find(i);
            renderer.drawTile(slot, assets.getTileSheet(kEmptySlotSheet), custom != customIcons.end() ? custom->second : i,
                              20.7f, s, kEmptySlotTint);
        }
        // A slot lights only with the column that lists it, for example slot 5 with the second.
        // Armour held in slot 7 or 8 lights with any column, since those slots are in none of the
        // lists.
        bool lit = false;
        for (std::size_t k = 0; k < kArmourColumnSlots.size(); ++k)
            if (columnHovered[k] &&
                std::find(kArmourColumnSlots[k].begin(), kArmourColumnSlots[k].end(), i) != kArmourColumnSlots[k].end())
                lit = true;
        if (anyColumn && (i == 7 || i == 8) && item != 0 && manager->has<Armor>(item))
            lit = true;
        if (lit)
            renderer.drawTexture(Kelvane::Rect(std::floor(slot.x() - 2.0f * u), std::floor(slot.y() - 2.0f * u),
                                               std::floor(slot.width + 4.0f * u), std::floor(slot.height + 4.0f * u)),
                                 highlight, 20.8f,
                                 Kelvane::Color(71, 218, 255,
                                                static_cast<std::uint8_t>(std::floor(std::clamp(highlightPulse, 0.0f, 1.0f) * 255.0f))));
    }
    drawFittingSlotHighlights(owner, selection, *manager, renderer, panel, equipment, cellSize);
}

// Relies on the caller having checked that the shown entity has Equipment. It runs once for each
// hand, so the same two buttons appear under both.
void EquipmentScreen::drawWeaponSetButtons(Kelvane::Renderer& renderer, const Kelvane::Rect& hand)
{
    const int owner = shownEntityOrPlayer();
    Equipment& equipment = manager->getComponent<Equipment>(owner);
    const float s = GlobalSettings::instance().getUiScale();
    const float u = std::ceil(s / 1.5f);
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const Kelvane::TileSheet& sheet = AssetRegistry::instance().getTileSheet(kWeaponSetSheet);
    const float width = std::floor(9.0f * s);
    const float height = std::floor(7.0f * s);
    const float bottom = std::floor(hand.y() + hand.height + 2.0f * u);
    for (int set = 1; set <= 2; ++set) {
        const Kelvane::Rect button(hand.x() + static_cast<float>(set - 1) * width, bottom, width, height);
        const bool over = button.contains(pointer);
        // Each set owns three consecutive tiles: active, hovered, idle. For set 2 these are 3, 4
        // and 5.
        const int first = (set - 1) * 3;
        const int tile = equipment.activeWeaponSet == set ? first : over ? first + 1 : first + 2;
        renderer.drawTile(button, sheet, tile, 20.3f, s, Kelvane::WHITE);
        // The active set ignores clicks, so a press cannot swap a set with itself. The caller has
        // already read the item of the current slot, but reads the later slots after the swap.
        if (over && equipment.activeWeaponSet != set && keys.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false)) {
            equipment.activeWeaponSet = set;
            ItemHelper::swapWeaponSets(*manager, owner, equipment);
            keys.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
        }
    }
}
