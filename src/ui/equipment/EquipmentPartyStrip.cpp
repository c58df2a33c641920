/*
 * Draws the row of portraits for the player and the companions, and hands a dragged item from one
 * of them to another. The drawing and the drop test both take rectangles from partyCell and the
 * order of companions from partyMembers, so a portrait and the entity behind it stay matched. A
 * left click changes shownEntity, which the rest of the tab follows, while a right click only
 * notes whom to ask about and leaves the question to drawUI. Giving an item relies on selection, a
 * place in the shown entity's equipment, still being set when the pointer is tested.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Glyph.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Stackable.h"
#include "components/Weight.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/crimes/Crimes.h"
#include "systems/items/ItemHelper.h"
#include "ui/equipment/EquipmentScreen.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuSound.h"
#include "ui/tooltips/CardTexts.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

constexpr int kPartyTitleMessage = 601;
constexpr int kPartyPanelImage = 143;
constexpr int kPortraitFrameSheet = 30;
constexpr int kPartyArrowSheet = 40;
constexpr int kPortraitFrameTile = 10;
constexpr int kDropTargetFrameTile = 18;
constexpr int kShownFrameTile = 19;
constexpr int kCompanionHintMessage = 616;
constexpr int kPortraitClickSound = 33;
constexpr int kGivenSound = 25;
constexpr int kPartyRightButton = 3;
constexpr float kPortraitPictureDepth = 20.2f;
constexpr float kPortraitGlyphDepth = 20.5f;

// Grows the cell by s on each side and snaps it to whole pixels. The height is taken from the
// width because cells are square: with s at 3, a cell 52 wide gets a frame of 58 by 58.
Kelvane::Rect portraitFrame(const Kelvane::Rect& cell, float s)
{
    return {std::floor(cell.x() - s), std::floor(cell.y() - s), std::floor(2.0f * s + cell.width),
            std::floor(2.0f * s + cell.width)};
}

std::string escapedFullName(Manager& manager, int entity)
{
    return manager.has<Name>(entity) ? cardText(manager.getComponent<Name>(entity).getFullName()) : std::string();
}

} // namespace

// Walks the list backwards and skips the player, who has a cell of their own: with the player as
// 1, a list of 1, 5, 9 gives 9, 5. The index in the result is the portrait number partyCell
// expects.
std::vector<int> EquipmentScreen::partyMembers() const
{
    const std::vector<int>& listed = manager->getStorage<Party>().direct;
    std::vector<int> members;
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
        if (*it != playerEntityId)
            members.push_back(*it);
    return members;
}

Kelvane::Rect EquipmentScreen::partyCell(int portrait) const
{
    const float s = GlobalSettings::instance().getUiScale();
    // The portrait size grows in steps of 52, not smoothly with the scale: 52 up to a scale of 3,
    // then 104 up to 6.
    const float p = std::floor(std::ceil(s / 3.0f) * 52.0f);
    const Kelvane::Rect player(std::floor(partyContentRect.x() + 7.0f * s), std::floor(partyContentRect.y() + 4.0f * s),
                               p, p);
    if (portrait < 0)
        return player;
    // Companions start to the right of the arrow, so this repeats the arrow's offsets from
    // drawPartyStrip; change both together. With s at 3 and the content at x 0, the player's cell
    // starts at 21 and the arrow ends at 94, which puts companion 0 at 106 and companion 1 at 170.
    const float arrowRight = std::floor(player.x() + player.width + 3.0f * s) + std::floor(4.0f * s);
    return {std::floor(static_cast<float>(portrait) * (4.0f * s + p) + 4.0f * s + arrowRight), player.y(), p, p};
}

void EquipmentScreen::drawPartyStrip(Kelvane::Renderer& renderer)
{
    // The player's own bonus counts here, whoever is shown. layout reserves the strip's height
    // from the same number.
    const unsigned allowed = passiveCompanionBonus(*manager, playerEntityId);
    if (allowed == 0 || playerEntityId == 0)
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const Kelvane::TileSheet& frames = assets.getTileSheet(kPortraitFrameSheet);
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    // Under a popup the strip is only a picture.
    const bool live = !popupOpen();
    // A press counts as a drag only after it has been held for a while, so a short click on a
    // portrait still selects it.
    const bool dragging = mouseHeld && heldTime > kItemDragShownAfterMs;

    drawPanelTitle(renderer, kPartyTitleMessage, partyPanelRect);
    renderer.drawTexture(partyPanelRect, assets.getUiImage(kPartyPanelImage), kPortraitPictureDepth, Kelvane::WHITE);

    const auto drawPortrait = [&](int entity, const Kelvane::Rect& cell) {
        const Kelvane::Rect frame = portraitFrame(cell, s);
        const bool hovered = live && frame.contains(pointer);
        // The shown entity already holds the dragged item, so its own portrait is no target. A
        // target gets neither click handling nor a tooltip while the drag lasts.
        const bool dropTarget = dragging && hovered && entity != shownEntity;
        const bool player = entity == playerEntityId;
        if (hovered && !dropTarget) {
            if (keys.isKeyPressed(Kelvane::LEFT_MOUSE_BUTTON, false)) {
                shownEntity = entity;
                // The old selection was a place in the former entity's equipment. Clearing it also
                // keeps drawUI, which fetched its owner before this call, from showing actions for
                // that entity's item.
                selection = -1;
                keys.consumeKey(Kelvane::LEFT_MOUSE_BUTTON);
                playMenuSound(kPortraitClickSound);
                if (player)
                    clearPendingPoints();
            } else if (!player && keys.isKeyPressed(kPartyRightButton, false)) {
                // Nothing is dismissed yet. drawUI draws its questions before the strip, so this
                // one appears in the next pass.
                if (manager->has<Party>(entity))
                    dismissCompanionEntity = entity;
                keys.consumeKey(kPartyRightButton);
            }
            if (player) {
                drawTooltipBox(renderer, frame, escapedFullName(*manager, entity));
            } else {
                drawTooltipBox(renderer, frame,
                               escapedFullName(*manager, entity) + "\n\n" + cardMessage(kCompanionHintMessage));
                // Points assigned on one entity are never carried to another.
                clearPendingPoints();
            }
        }
        // The drop mark wins over the mark of the shown entity, and the plain frame is left for
        // the rest.
        const int tile = dropTarget ? kDropTargetFrameTile : (entity == shownEntity ? kShownFrameTile : kPortraitFrameTile);
        renderer.drawTile(frame, frames, tile, kPortraitPictureDepth, s, Kelvane::WHITE);
        if (manager->has<Glyph>(entity))
            drawGlyphLayers(renderer, manager->getComponent<Glyph>(entity), cell, kPortraitGlyphDepth, Kelvane::WHITE,
                            Kelvane::Rect(), true);
    };

    const Kelvane::Rect playerCell = partyCell(-1);
    drawPortrait(playerEntityId, playerCell);
    const float p = playerCell.width;
    const Kelvane::Rect arrow(std::floor(playerCell.x() + p + 3.0f * s), std::floor(playerCell.y() + p / 2.0f - 3.5f * s),
                              std::floor(4.0f * s), std::floor(7.0f * s));
    renderer.drawTile(arrow, assets.getTileSheet(kPartyArrowSheet), 0, kPortraitPictureDepth, s, Kelvane::WHITE);

    const std::vector<int> members = partyMembers();
    for (std::size_t k = 0; k < members.size(); ++k)
        drawPortrait(members[k], partyCell(static_cast<int>(k)));
    // Unused places get an empty frame: with 3 allowed and 1 companion, cells 1 and 2 are filled
    // here. If there are more companions than allowed, they are all drawn above and this loop does
    // not run.
    for (std::size_t k = members.size(); k < allowed; ++k)
        renderer.drawTile(portraitFrame(partyCell(static_cast<int>(k)), s), frames, kPortraitFrameTile,
                          kPortraitPictureDepth, s, Kelvane::WHITE);
}

// False means the drop was not for another portrait, and the selection is left as it was. True
// means the drop is dealt with and the selection cleared, even if the target refused the item.
bool EquipmentScreen::giveDraggedItemToCompanion(glm::vec2 pointer)
{
    if (selection < 0)
        return false;
    const int owner = shownEntityOrPlayer();
    int target = 0;
    if (partyCell(-1).contains(pointer)) {
        target = playerEntityId;
    } else {
        const std::vector<int> members = partyMembers();
        for (std::size_t k = 0; k < members.size() && target == 0; ++k)
            if (partyCell(static_cast<int>(k)).contains(pointer))
                target = members[k];
    }
    // A target of 0 means that no portrait was hit. Dropping on the owner's own portrait is no
    // gift either, and past this test the source and the receiver are two different entities.
    if (target == 0 || target == owner || owner == 0 || !manager->has<Equipment>(owner))
        return false;

    Equipment& source = manager->getComponent<Equipment>(owner);
    // Points into the owner's slots or backpack and is written again after the transfer, so
    // nothing in between may resize source.backpack. Selection 23 means backpack entry 3 and needs
    // at least four entries.
    std::uint32_t* place = nullptr;
    if (selection < static_cast<int>(kWornSlotCount))
        place = &source.slots[static_cast<std::size_t>(selection)];
    else if (static_cast<std::size_t>(selection - 20) < source.backpack.size())
        place = &source.backpack[static_cast<std::size_t>(selection - 20)];
    const int item = place == nullptr ? 0 : static_cast<int>(*place);
    selection = -1;
    // A target that cannot wear or carry anything, like one without room or strength left, refuses.
    if (item == 0 || !manager->has<Equipment>(target))
        return true;
    Equipment& receiver = manager->getComponent<Equipment>(target);
    // An item without a Weight counts as weightless. A stack weighs its unit weight times its
    // count: 12 units of 0.5 make 6.
    float weight = 0.0f;
    if (manager->has<Weight>(item)) {
        weight = manager->getComponent<Weight>(item).weight;
        if (manager->has<Stackable>(item))
            weight *= static_cast<float>(manager->getComponent<Stackable>(item).count);
    }
    // A zero entry is a free place, and one is required even if the item could join a stack the
    // receiver already has.
    const bool room = std::find(receiver.backpack.begin(), receiver.backpack.end(), 0u) != receiver.backpack.end();
    // The limit itself is out of reach because the comparison is strict: with a capacity of 100
    // and 94 carried, an item of weight 6 is refused.
    const float capacity = ItemHelper::carryCapacity(*manager, target, getCarryAttribute(*manager, target));
    if (!room || !(capacity > receiver.carriedWeight + weight))
        return true;

    // What the item granted goes before the item does: a merge destroys it.
    ItemHelper::removeTemporaryAbility(*manager, owner, item);
    *place = 0;
    // The place was emptied first so that the item is never listed under both entities. If the
    // receiver does not take it, its id goes back where it came from.
    if (!ItemHelper::putInContainer(*manager, item, receiver, false, true))
        *place = static_cast<std::uint32_t>(item);
    ItemHelper::refreshInventoryState(*manager, target);
    ItemHelper::refreshInventoryState(*manager, owner);
    playMenuSound(kGivenSound);
    return true;
}
