// The lower right panel of the crafting tab: every order the player has placed, in any settlement,
// with who makes it and where, its place in line or its progress, a button to call it off and one to
// follow its crafter on the minimap.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "Kelvane/util/SafeFormat.h"
#include "components/Actor.h"
#include "components/Crafter.h"
#include "components/Member.h"
#include "components/Name.h"
#include "components/Player.h"
#include "components/Position2D.h"
#include "core/maps/RegionMap.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/texts/MessageDatabase.h"
#include "ui/crafting/CraftingScreen.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/TooltipBox.h"

namespace {

// The numbers below are keys into separate tables: pictures go to getUiImage, sheets to
// getTileSheet, texts to getMessage and colours to getColor. A number means something only
// together with the lookup it is passed to.
constexpr int kOrdersFrameImage = 143;
constexpr int kOrderBarBorder = 164;
constexpr int kOrderBarFill = 165;
constexpr int kOrderButtonSheet = 2;
constexpr int kPlaceInLine = 481;
constexpr int kOrderReady = 482;
constexpr int kCrafterLeft = 623;
constexpr int kCannotCancel = 573;
constexpr int kTrackSheet = 30;
constexpr int kTrackIconSheet = 32;
constexpr int kTrackIconCell = 2;
constexpr int kTrackOrder = 654;
constexpr int kTrackElsewhere = 655;
constexpr int kOrderTextColour = 1;
constexpr int kOrderReadyColour = 3;
const Kelvane::Rect kWholeOrderImage(0.0f, 0.0f, 1.0f, 1.0f);

struct WhereMade
{
    std::string settlement;
    std::string kind;
};

// The settlement of the crafter's family and the name of its kind; empty without records.
WhereMade whereMade(int family)
{
    FactionRegistry& factions = FactionRegistry::instance();
    // Held until the function returns, because the family lookup and the settlement iterator both
    // read the shared registry.
    WorldReadLock guard(factions.lock);
    // Tested before the settlement id is asked for, so a family that has no record gives two empty
    // strings.
    if (!factions.families.contains(family))
        return {};
    const int id = factions.getFamilySettlementId(family);
    const auto settlement = factions.settlements.find(id);
    if (settlement == factions.settlements.end())
        return {};
    // The result has its own strings, built before the guard lets go of the lock, so the caller
    // may keep it. The kind is looked up by the settlement's race and level together.
    return {settlement->second.name,
            LocationDatabase::instance().findSettlement(settlement->second.race, settlement->second.level).name};
}

} // namespace

// Square for the order's picture, from which both buttons, the text and the bar of the row are
// placed. y grows upwards, so a higher index lies lower. At scale 2 the side c is 32 and the pitch
// p is 38: row 0 has its lower edge 62 under the panel's top (28 + 2 + 32), and row 1 lies at 100.
Kelvane::Rect CraftingScreen::orderSlot(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float c = std::floor(32.0f * std::ceil(s / 2.0f));
    const float p = std::floor(3.0f * s + c);
    // The offset equals the range when the list is at its top, which gives a shift of 0. Scrolling
    // down lowers the offset, and the rows rise by the difference.
    const float shift = std::floor(ordersScroll.range - ordersScroll.offset);
    const float top = ordersPanel.y() + ordersPanel.height;
    return Kelvane::Rect(std::floor(ordersPanel.x() + 7.0f * s),
                         shift + std::floor(top - 14.0f * s - s - c - static_cast<float>(index) * p), c, c);
}

// Ends at the right edge of the row and hangs from the top of its pitch. At scale 2 the button is
// 20 high and starts 18 above the slot's lower edge, so its top is at 38, where the slot of the
// row above begins. c and p must be worked out as in orderSlot, or the buttons drift from their
// rows.
Kelvane::Rect CraftingScreen::orderCancelButton(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float c = std::floor(32.0f * std::ceil(s / 2.0f));
    const float p = std::floor(3.0f * s + c);
    const float w = std::floor(ordersPanel.width - 14.0f * s);
    const float b = std::floor(10.0f * s);
    const Kelvane::Rect slot = orderSlot(index);
    return Kelvane::Rect(slot.x() + w - b, slot.y() + p - b, b, b);
}

// Takes its column and size from the cancel button and keeps a gap of one scaled pixel under it,
// so moving that button moves this one as well.
Kelvane::Rect CraftingScreen::orderTrackButton(int index) const
{
    const float s = GlobalSettings::instance().getUiScale();
    const Kelvane::Rect cancel = orderCancelButton(index);
    return Kelvane::Rect(cancel.x(), std::floor(cancel.y() - cancel.height - s), cancel.width, cancel.height);
}

// How far the rows overrun the bar's height, with 4 scaled pixels to spare, and 0 when they fit.
// Ten orders at scale 2 beside a bar 300 high give 380 - 300 + 8 = 88. The pitch has to match the
// one in orderSlot, or the last row cannot be reached properly.
float CraftingScreen::ordersScrollRange() const
{
    const float s = GlobalSettings::instance().getUiScale();
    const float p = std::floor(3.0f * s + std::floor(std::ceil(s / 2.0f) * 32.0f));
    return std::max(0.0f, std::floor(static_cast<float>(playerOrders.size()) * p - ordersScroll.bounds.height + 4.0f * s));
}

// Draws the rows and takes their clicks in the same pass. The frame has depth 20.2 and the parts
// of a row start at 20.3, so a new part needs a depth that fits between those of its neighbours.
void CraftingScreen::drawOrders(Kelvane::Renderer& renderer, glm::vec2 pointer)
{
    for (std::size_t i = 0; i < playerOrders.size(); ++i)
        drawOrder(renderer, pointer, playerOrders[i], static_cast<int>(i));
    const float s = GlobalSettings::instance().getUiScale();
    renderer.drawTexture(ordersPanel, AssetRegistry::instance().getUiImage(kOrdersFrameImage), 20.2f, Kelvane::WHITE,
                         kWholeOrderImage, s);
}

void CraftingScreen::drawOrder(Kelvane::Renderer& renderer, glm::vec2 pointer, const CraftingOrder& order, int index)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float v = std::ceil(s / 2.0f);
    const float F = static_cast<float>(renderer.getFontHeight());
    const AssetRegistry& assets = AssetRegistry::instance();
    const MessageDatabase& messages = MessageDatabase::instance();
    const Kelvane::Rect slot = orderSlot(index);
    const float c = slot.width;
    const float w = std::floor(ordersPanel.width - 14.0f * s);
    // Read once, before this row can open the popup itself. While the popup is open the row shows
    // no tooltips and its buttons take no clicks.
    const bool popupOpen = cancelPopup.shown;
    const bool hasActor = playerEntityId != 0 && manager->has<Actor>(playerEntityId);

    const Kelvane::Rect cancel = orderCancelButton(index);
    // The pointer must also be inside the clip, since rows scrolled out of the panel still have
    // rectangles beyond it.
    const bool overCancel = cancel.contains(pointer) && ordersClip.contains(pointer);
    // Tile 0 is the button at rest, 1 means that the player cannot cancel now, 2 is the press and
    // 3 the hover.
    int cancelTile = 0;
    if (hasActor) {
        if (overCancel && !popupOpen) {
            cancelTile = 3;
            if (leftClick()) {
                clickSound();
                cancelPopup.open(order, *manager);
                // Uses the click up, so that nothing handled later in the frame acts on it too.
                consumeLeft();
                cancelTile = 2;
            }
        }
    } else {
        cancelTile = 1;
        if (overCancel && !popupOpen)
            drawTooltipBox(renderer, Kelvane::Rect(slot.x(), slot.y(), w, slot.height),
                           messages.getMessage(kCannotCancel).text);
    }
    // The tile is drawn without a clip rectangle, so a button that sticks out of the list is left
    // out whole instead of being cut at the edge.
    if (cancel.y() + cancel.height <= ordersClip.y() + ordersClip.height && cancel.y() >= ordersClip.y())
        renderer.drawTile(cancel, assets.getTileSheet(kOrderButtonSheet), cancelTile, 20.7f, s, Kelvane::WHITE);

    // The crafter is followed on the minimap of the region the player stands in, so only there.
    const Kelvane::Rect track = orderTrackButton(index);
    const bool overTrack = track.contains(pointer) && ordersClip.contains(pointer) && !popupOpen;
    Player* player = manager->has<Player>(playerEntityId) ? &manager->getComponent<Player>(playerEntityId) : nullptr;
    const bool here = manager->has<Position2D>(playerEntityId) &&
                      manager->getComponent<Position2D>(playerEntityId).region == RegionMap::instance().regionIndex;
    const auto crafterId = static_cast<int>(order.crafter);
    // A marked entity of 0 means no mark, so an order without a crafter must not count as marked
    // just because both are 0. Orders that share a crafter show the mark together.
    int trackTile = player != nullptr && crafterId != 0 && player->markedEntity == crafterId ? 12 : 10;
    // A player without a position also counts as elsewhere. The click is handled in the other
    // branch, so the mark cannot be changed from here.
    if (!here) {
        trackTile = 18;
        if (overTrack)
            drawTooltipBox(renderer, track, messages.getMessage(kTrackElsewhere).text);
    } else if (hasActor && player != nullptr && overTrack) {
        if (leftClick()) {
            clickSound();
            // There is one mark for the player: with 7 marked, a click on an order of 7 sets it to
            // 0, and a click on an order of 9 moves it to 9.
            player->markedEntity = player->markedEntity == crafterId ? 0 : crafterId;
            consumeLeft();
            trackTile = 12;
        }
        // A button that shows the mark, or was pressed in this frame, keeps tile 12 and gets
        // neither hover tile nor tooltip.
        if (trackTile != 12) {
            drawTooltipBox(renderer, Kelvane::Rect(track.x(), track.y() - track.height, track.width, track.height),
                           messages.getMessage(kTrackOrder).text);
            trackTile = 11;
        }
    }
    if (track.y() + track.height <= ordersClip.y() + ordersClip.height && track.y() >= ordersClip.y()) {
        renderer.drawTile(track, assets.getTileSheet(kTrackSheet), trackTile, 20.7f, s, Kelvane::WHITE);
        renderer.drawTile(track, assets.getTileSheet(kTrackIconSheet), kTrackIconCell, 20.71f, s, Kelvane::WHITE);
    }

    const bool hovered = slot.contains(pointer) && ordersClip.contains(pointer);
    // Kind 1 names its product by definition, as there is no entity to show, and may ask for
    // several pieces. The other orders point at an existing entity in result and are drawn from
    // that.
    if (order.kind == 1) {
        const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(order.item);
        drawItemSlot(renderer, slot, ordersClip, 20.3f, hovered, true, 0, false);
        drawItemImage(definition, renderer, slot, 20.4f, Kelvane::WHITE, ordersClip);
        if (order.quantity > 1) {
            Kelvane::TextLabel count(std::to_string(order.quantity), Kelvane::WHITE, 2);
            renderer.drawText(count, {std::floor(slot.x() + slot.width - v), std::floor(slot.y())}, 20.8f, 0.0f, -100.0f, {-1.0f, -1.0f}, ordersClip);
        }
        if (hovered && !popupOpen)
            drawDefinitionTooltip(definition, slot, renderer, order.ingredients);
    } else if (const auto item = static_cast<int>(order.result); item != 0 && manager->has<Name>(item)) {
        // Reached only while the entity still has a Name, which also supplies the definition for
        // the tooltip. Otherwise the slot stays blank and the text beside it is still drawn.
        drawItemSlot(renderer, slot, ordersClip, 20.3f, hovered, true, 0, false);
        drawItemInSlot(*manager, order.result, renderer, slot, ordersClip, 20.4f, false, 0, false);
        if (hovered && !popupOpen)
            drawDefinitionTooltip(EntityDatabase::instance().getDefinitionJson(manager->getComponent<Name>(item).definitionId),
                                  slot, renderer, order.ingredients);
    }

    const auto crafter = static_cast<int>(order.crafter);
    // Without a Member record there is no family to look up, so the row says that the crafter has
    // left and stops after that text.
    const bool member = crafter != 0 && manager->has<Member>(crafter);
    Kelvane::TextLabel line("", assets.getColor(kOrderTextColour), 0);
    if (member) {
        const WhereMade where = whereMade(manager->getComponent<Member>(crafter).family);
        const std::string name = manager->has<Name>(crafter) ? manager->getComponent<Name>(crafter).getFullName() : "";
        // Names are escaped so that markup characters in them are shown as they are. Without
        // records for the family the second line holds just the space.
        line.text = Kelvane::safeFormat("{}\n{} {}", Kelvane::escapeMarkup(name), Kelvane::escapeMarkup(where.settlement),
                                        Kelvane::escapeMarkup(where.kind));
        // A waiting order tells its place in line; a started one goes on to the bar or the ready
        // text below.
        if (!order.started)
            line.text += Kelvane::safeFormat("\n{}: {}", messages.getMessage(kPlaceInLine).text, order.listIndex);
    } else {
        line.text = messages.getMessage(kCrafterLeft).text;
        // The room between the slot and the buttons: at scale 2 a panel 300 wide gives w = 272,
        // and 272 - 32 - 20 leaves 220.
        line.wrapWidth = static_cast<int>(w - c - 10.0f * s);
    }
    renderer.drawText(line, {slot.x() + slot.width + 2.0f * s, slot.y() + slot.height - F}, 20.5f, 0.0f, -100.0f, {-1.0f, -1.0f}, ordersClip);

    if (!member || !order.started || !manager->has<Crafter>(crafter))
        return;
    const Crafter& craft = manager->getComponent<Crafter>(crafter);
    // Progress counts to 100, so 45 becomes 0.45. A finished order is set to 1, because the
    // crafter's progress may already belong to another order.
    const float q = order.done ? 1.0f : craft.progress / 100.0f;
    const Kelvane::Rect bar(std::floor(slot.x() + slot.width + 2.0f * s), std::floor(slot.y() + s), std::floor(60.0f * s),
                            std::floor(4.0f * s));
    // The progress describes the order the crafter has in hand, so the bar needs matching ids. A
    // finished order has q = 1 and goes to the ready text, whatever the crafter is doing now.
    if (order.id == craft.orderId && q < 1.0f) {
        renderer.drawTexture(bar, assets.getUiImage(kOrderBarBorder), 20.5f, Kelvane::WHITE, kWholeOrderImage, s, ordersClip);
        // The fill lies one scaled pixel inside the border. At scale 2 and half progress it is
        // (120 - 4) * 0.5 = 58 wide and 4 high. The clamp keeps odd progress values inside the
        // border.
        renderer.drawTexture(Kelvane::Rect(std::floor(bar.x() + s), std::floor(bar.y() + s),
                                           std::floor((bar.width - 2.0f * s) * std::clamp(q, 0.0f, 1.0f)),
                                           std::floor(bar.height - 2.0f * s)),
                             assets.getUiImage(kOrderBarFill), 20.6f, Kelvane::WHITE, kWholeOrderImage, s, ordersClip);
    } else if (q > 0.1f) {
        // getColor falls back to the basic colour when the assets define none.
        Kelvane::TextLabel ready(messages.getMessage(kOrderReady).text, assets.getColor(kOrderReadyColour), 0);
        renderer.drawText(ready, {bar.x(), bar.y()}, 20.5f, 0.0f, -100.0f, {-1.0f, -1.0f}, ordersClip);
    }
}
