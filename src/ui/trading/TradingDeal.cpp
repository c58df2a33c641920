/*
 * Prices the deal held in the amount boxes, adds it up and draws it as a scrolling list between
 * the two sides. The four groups of boxes are flattened into lines, and these lines feed both the
 * totals and the rows, so the shown prices and the sum agree. Committing a deal uses the same
 * pricing and totalling. Drawing also places the boxes, handles removal and sets the scroll range
 * from the height of the list.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Value.h"
#include "components/Weight.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/items/ItemSlots.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuDrawing.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/tooltips/EntityTooltip.h"
#include "ui/trading/TradingDrawing.h"
#include "ui/trading/TradingScreen.h"

namespace {

constexpr Kelvane::Color kDealBoxText(200, 200, 200, 255);
// Totals past this are not gold any purse holds: such a deal is refused rather than rounded.
constexpr double kLargestDealGold = 4.0e18;

// A definition's whole "value", 0 when it has none that reads.
std::int64_t definitionValue(const nlohmann::json& definition)
{
    const auto value = definition.find("value");
    if (value == definition.end() || !value->is_number())
        return 0;
    // Whole numbers are read directly, since a double cannot hold every 64-bit integer. A
    // fractional value loses its fraction, so 2.7 counts as 2.
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    const double number = value->get<double>();
    return std::isfinite(number) ? saturatedGold(number) : 0;
}

float definitionWeight(const nlohmann::json& definition)
{
    const auto weight = definition.find("weight");
    return weight != definition.end() && weight->is_number() ? weight->get<float>() : 0.0f;
}

} // namespace

// Gives one line for each box in a fixed order: trader items, trader stock, the player's goods,
// the party's goods. A box whose item is gone still gets a line, with price and weight 0, so the
// list can show it and the commit can refuse it. The commit compares two such lists index by index
// and relies on this order.
std::vector<TradingScreen::DealLine> TradingScreen::priceDeal(const Trader& trader, const TradeBuyer& buyer) const
{
    std::vector<DealLine> lines;
    const auto alive = [&](int item) { return item != 0 && manager->entities.contains(item); };
    for (const auto& [item, box] : traderRequest) {
        DealLine line{DealLine::Kind::TraderItem, 0, item, std::string(), box.getValue(), 0.0, 0.0f};
        // A trader item without Value keeps an empty definition, price 0 and weight 0.
        if (alive(item) && manager->has<Value>(item)) {
            line.definition = manager->has<Name>(item) ? manager->getComponent<Name>(item).definitionId : "";
            const std::int64_t value = manager->getComponent<Value>(item).price;
            // Below one unit the price stays 0, as set when the line was built.
            if (line.amount >= 1)
                line.price = wholeAskingPrice(
                    askingPrice(buyer, trader.familyId, trader.settlement, line.definition, value, line.amount),
                    line.amount, value);
            if (manager->has<Weight>(item))
                line.weight = static_cast<float>(line.amount) * manager->getComponent<Weight>(item).weight;
        }
        lines.push_back(std::move(line));
    }
    for (const auto& [definition, box] : resourceRequest) {
        DealLine line{DealLine::Kind::TraderGood, 0, 0, definition, box.getValue(), 0.0, 0.0f};
        // Stock has no entity to ask, so value and weight come from the definition's data.
        const nlohmann::json& data = EntityDatabase::instance().getDefinitionJson(definition);
        const std::int64_t value = definitionValue(data);
        if (line.amount >= 1)
            line.price = wholeAskingPrice(
                askingPrice(buyer, trader.familyId, trader.settlement, definition, value, line.amount), line.amount,
                value);
        line.weight = static_cast<float>(line.amount) * definitionWeight(data);
        lines.push_back(std::move(line));
    }
    // Shared by the player's and the party's goods, which differ only in owner and in the effect
    // on the player's load.
    const auto sold = [&](DealLine::Kind kind, int owner, int item, const Kelvane::IntegerInputBox& box) {
        DealLine line{kind, owner, item, std::string(), box.getValue(), 0.0, 0.0f};
        if (alive(item)) {
            line.definition = manager->has<Name>(item) ? manager->getComponent<Name>(item).definitionId : "";
            const std::int64_t value = manager->has<Value>(item) ? manager->getComponent<Value>(item).price : 0;
            if (line.amount >= 1)
                line.price = wholeSellingPrice(
                    sellingPrice(*manager, item, buyer, trader.familyId, trader.settlement, line.amount),
                    line.amount, value);
            // Goods of the party leave the player's own load alone.
            if (kind == DealLine::Kind::PlayerItem && manager->has<Weight>(item))
                line.weight = -static_cast<float>(line.amount) * manager->getComponent<Weight>(item).weight;
        }
        lines.push_back(std::move(line));
    };
    for (const auto& [item, box] : playerOffer)
        sold(DealLine::Kind::PlayerItem, playerEntityId, item, box);
    for (const auto& [member, items] : partyOffer)
        for (const auto& [item, box] : items)
            sold(DealLine::Kind::PartyItem, member, item, box);
    return lines;
}

// Adds up what is bought and what is sold. Buying for 12 and selling for 5 gives a sum of 7,
// goldSpent 12, netGold 7 and a balance of -7. The balance is seen from the player's side, so it
// is the sum with its sign turned; goldSpent ignores what was sold in exchange.
TradingScreen::DealTotals TradingScreen::totalDeal(const std::vector<DealLine>& lines)
{
    DealTotals totals;
    double bought = 0.0;
    double sold = 0.0;
    for (const DealLine& line : lines) {
        if (line.kind == DealLine::Kind::TraderItem || line.kind == DealLine::Kind::TraderGood)
            bought += line.price;
        else
            sold += line.price;
        totals.weightChange += line.weight;
    }
    totals.sum = bought - sold;
    // The limit lies well under the largest 64-bit integer, about 9.2e18, so the sums of an
    // accepted deal fit. Testing the sum for being finite also covers a sold total that is
    // infinite or not a number.
    totals.overflow = !std::isfinite(totals.sum) || !std::isfinite(bought) || bought > kLargestDealGold ||
                      sold > kLargestDealGold;
    totals.goldSpent = saturatedGold(bought);
    totals.netGold = saturatedGold(std::abs(totals.sum));
    totals.balance = -saturatedGold(std::ceil(totals.sum));
    return totals;
}

void TradingScreen::drawDeal(Kelvane::Renderer& renderer, const Kelvane::Rect& middle, const Kelvane::Rect& left,
                             const std::vector<DealLine>& lines)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const float fh = static_cast<float>(renderer.getFontHeight());
    // Icons grow in whole steps while the spacing follows the scale. At scale 3, t is 1, g is 32
    // and a row is floor(6 + 36) = 42 high; just above scale 3, t becomes 2.
    const float t = std::ceil(s / 3.0f);
    const float g = std::floor(32.0f * t);
    const float r = std::floor(2.0f * s + std::floor(4.0f * t + g));
    const float middleTop = middle.y() + middle.height;
    const glm::vec2 header(std::floor(middle.x() + 5.0f * s), std::floor(middleTop - fh - 15.0f * s));
    // The list is a little shorter than the panel's greatest height, 0.85 of the left side, and
    // serves as the clipping area for the rows.
    const float a = std::floor(0.85f * left.height - 6.0f * s);
    const Kelvane::Rect list(middle.x(), std::floor(middleTop - a), middle.width, std::floor(a - 12.0f * s));
    Kelvane::TextLabel widest("9999", kDealBoxText, 0);
    // Wide enough for four digits plus a margin, but never more than 25 scaled pixels, whatever
    // the font.
    const float boxWidth = std::min(std::floor(4.0f * s + renderer.measureText(widest).x), std::floor(25.0f * s));
    const Kelvane::TileSheet& arrows = assets.getTileSheet(kTradeArrowSheet);
    const float arrowW = std::floor(4.0f * s);
    const float arrowH = std::floor(7.0f * s);

    // Finds the live box behind a line. The lines must come from the boxes as they stand now,
    // because a key that is missing fails in the lookup.
    const auto boxOf = [&](const DealLine& line) -> Kelvane::IntegerInputBox* {
        switch (line.kind) {
        case DealLine::Kind::TraderItem: return &traderRequest.at(line.item);
        case DealLine::Kind::TraderGood: return &resourceRequest.at(line.definition);
        case DealLine::Kind::PlayerItem: return &playerOffer.at(line.item);
        case DealLine::Kind::PartyItem: return &partyOffer.at(line.owner).at(line.item);
        }
        return nullptr;
    };
    // Removal is only noted during the loop and done afterwards, so no box disappears while rows
    // are still being drawn.
    const DealLine* removed = nullptr;
    float lastRowY = header.y;
    int k = 0;
    for (const DealLine& line : lines) {
        // Rows go downwards, so y falls by r for each one. This position leaves out the scroll
        // offset, which keeps the panel height worked out further down independent of scrolling;
        // only the drawn row adds it.
        const float placedY = std::floor(header.y - 15.0f * s - static_cast<float>(k) * r);
        lastRowY = placedY;
        const Kelvane::Rect row(header.x, placedY + dealScroll.getOffset(), std::floor(middle.width - 10.0f * s), r);
        const float rowRight = row.x() + row.width;
        const float centreY = row.y() + r / 2.0f;
        const float slotY = std::floor(row.y() + s + 2.0f * t);
        Kelvane::IntegerInputBox& box = *boxOf(line);
        const bool buying = line.kind == DealLine::Kind::TraderItem || line.kind == DealLine::Kind::TraderGood;
        Kelvane::Rect slot;
        Kelvane::Rect boxRect;
        Kelvane::Rect remove;
        // Bought goods run from the left: arrow, slot, amount box, with price and remove button at
        // the right. Sold goods are the mirror image on a striped row.
        if (buying) {
            renderer.drawTile(Kelvane::Rect(std::floor(row.x() + 2.0f * s), std::floor(centreY - 3.5f * s), arrowW, arrowH),
                              arrows, 3, 23.2f, s, Kelvane::WHITE, list);
            slot = Kelvane::Rect(std::floor(header.x + 8.0f * s), slotY, g, g);
            boxRect = Kelvane::Rect(std::floor(slot.x() + g + 2.0f * s), slot.y(), boxWidth, g);
            remove = Kelvane::Rect(std::floor(rowRight - 12.0f * s), std::floor(centreY - 5.0f * s),
                                   std::floor(10.0f * s), std::floor(10.0f * s));
            drawTradePriceLabel(renderer, {rowRight - 14.0f * s, row.y()}, row, list, line.price, false, 2);
        } else {
            renderer.drawTexture(row, assets.getUiImage(kTradeStripeImage), 23.1f, kTradeRowTint,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s, list);
            const float arrowX = std::floor(rowRight - 6.0f * s);
            renderer.drawTile(Kelvane::Rect(arrowX, std::floor(row.y() + r / 2.0f - 3.5f * s), arrowW, arrowH), arrows, 2,
                              23.2f, s, Kelvane::WHITE, list);
            slot = Kelvane::Rect(std::floor(arrowX - 2.0f * s - g), slotY, g, g);
            boxRect = Kelvane::Rect(std::floor(slot.x() - boxWidth - 2.0f * s), slot.y(), boxWidth, g);
            remove = Kelvane::Rect(std::floor(header.x + 2.0f * s), std::floor(row.y() + r / 2.0f - 5.0f * s),
                                   std::floor(10.0f * s), std::floor(10.0f * s));
            drawTradePriceLabel(renderer, {header.x + 14.0f * s, row.y()}, row, list, line.price, false, 0);
        }
        // The pointer must be in the list as well as the slot, so a slot scrolled out of view does
        // not react.
        const bool hovered = slot.contains(pointer) && list.contains(pointer);
        if (line.kind == DealLine::Kind::TraderGood) {
            const nlohmann::json& definition = EntityDatabase::instance().getDefinitionJson(line.definition);
            // The rarity stays 0 unless the definition has an item object with a whole-number
            // rarity.
            int rarity = 0;
            if (const auto item = definition.find("item"); item != definition.end() && item->is_object())
                if (const auto level = item->find("rarity"); level != item->end() && level->is_number_integer())
                    rarity = level->get<int>();
            drawItemSlot(renderer, slot, list, 23.2f, hovered, true, rarity, false);
            drawItemImage(definition, renderer, slot, 23.3f, Kelvane::WHITE, list);
            if (hovered)
                drawDefinitionTooltip(definition, slot, renderer, {});
        } else if (manager->entities.contains(line.item)) {
            if (line.kind == DealLine::Kind::TraderItem) {
                drawListItemIcon(*manager, renderer, 23.2f, pointer, list, line.item, slot);
            } else {
                const int rarity = manager->has<Item>(line.item) ? manager->getComponent<Item>(line.item).rarity : 0;
                drawItemSlot(renderer, slot, list, 23.2f, hovered, true, rarity,
                             ItemHelper::isOwnedByOther(*manager, playerEntityId, line.item));
                drawItemInSlot(*manager, static_cast<std::uint32_t>(line.item), renderer, slot, list, 23.3f, false, 0, true);
                if (hovered)
                    drawEntityTooltip(*manager, line.item, slot, renderer, std::string(), false, false);
            }
        }
        // The box is placed anew for each drawn row because scrolling and removed lines shift it.
        box.bounds = Kelvane::Rect(0.0f, 0.0f, boxRect.width, boxRect.height);
        box.setPosition({boxRect.x(), boxRect.y()});
        box.draw(renderer, 23.2f, s, kDealBoxText, list);
        if (drawTradeRemoveButton(renderer, keys, pointer, remove, list))
            removed = &line;
        ++k;
    }
    // The pointer leads into the list of lines, not into the boxes, so it stays valid while the
    // box is erased.
    if (removed != nullptr) {
        switch (removed->kind) {
        case DealLine::Kind::TraderItem: traderRequest.erase(removed->item); break;
        case DealLine::Kind::TraderGood: resourceRequest.erase(removed->definition); break;
        case DealLine::Kind::PlayerItem: playerOffer.erase(removed->item); break;
        case DealLine::Kind::PartyItem:
            partyOffer[removed->owner].erase(removed->item);
            // A member with nothing left on offer is dropped, so no empty entry remains under that
            // owner.
            if (partyOffer[removed->owner].empty())
                partyOffer.erase(removed->owner);
            break;
        }
    }

    // These totals come from the lines given to this call, so a row removed just now still counts
    // in them.
    const DealTotals totals = totalDeal(lines);
    const float lastBottom = lines.empty() ? header.y : lastRowY;
    const Kelvane::Rect divider =
        drawDivider(renderer, {list.x(), lastBottom + dealScroll.getOffset() - 3.0f * s}, list, 3.5f);
    // Rounded up just as the balance is, so the figure shown is the gold that moves.
    const auto c = static_cast<double>(std::ceil(totals.sum));
    const Kelvane::Rect total(header.x, std::floor(divider.y() - r - 2.0f * s), std::floor(middle.width - 10.0f * s), r);
    // Above zero the player pays and the total stands at the right, like the price of bought
    // goods. Below zero the player receives it and it stands at the left without its sign. At zero
    // there is no total row.
    if (c > 0.0) {
        renderer.drawTile(Kelvane::Rect(std::floor(total.x() + total.width - 6.0f * s),
                                        std::floor(total.y() + r / 2.0f - 3.5f * s), arrowW, arrowH),
                          arrows, 2, 23.2f, s, Kelvane::WHITE, list);
        drawTradePriceLabel(renderer, {total.x() + total.width - 8.0f * s, total.y()}, total, list, c, false, 2);
    } else if (c < 0.0) {
        renderer.drawTile(Kelvane::Rect(std::floor(total.x() + 2.0f * s), std::floor(total.y() + r / 2.0f - 3.5f * s),
                                        arrowW, arrowH),
                          arrows, 3, 23.2f, s, Kelvane::WHITE, list);
        drawTradePriceLabel(renderer, {total.x() + 8.0f * s, total.y()}, total, list, -c, false, 0);
    }

    // This looks at the boxes rather than the lines, so removing the last row ends here at once.
    // The button is reset and the settlement list gets empty bounds, while its options and choice
    // are carried over for the next deal.
    if (dealEmpty()) {
        tradeButton = Kelvane::Button();
        const Kelvane::OptionMap options = settlementSelect.options;
        const int chosen = settlementSelect.selectedId;
        settlementSelect.bounds = Kelvane::Rect();
        settlementSelect.options = options;
        settlementSelect.selectedId = chosen;
        return;
    }
    // The total's row takes up room only when it is drawn. With lastBottom 400, scale 2, a divider
    // 10 high and rows of 40, the bottom is 400 - 20 - 40 - 10 = 330, or 370 when the total is
    // zero.
    const float bottom = std::floor(lastBottom - std::floor(5.0f * s + divider.height) - (c != 0.0 ? r : 0.0f) - 5.0f * s);
    Kelvane::Rect frame(middle.x(), bottom, middle.width, middleTop - bottom);
    const float tallest = 0.85f * left.height;
    float hidden = 0.0f;
    // The panel keeps its top edge and is cut off at the bottom. With a left side 1000 high the
    // limit is 850, so a list needing 1000 leaves 150 to scroll.
    if (frame.height > tallest) {
        hidden = frame.height - tallest;
        frame = Kelvane::Rect(middle.x(), middleTop - tallest, middle.width, tallest);
    }
    placeScrollBar(dealScroll, frame);
    // The range is set even when everything fits, so a list that has become shorter goes back to a
    // range of 0.
    settleScrollRange(dealScroll, std::max(0.0f, hidden));
    dealScroll.draw(renderer, 22.1f, s, Kelvane::WHITE, Kelvane::Rect());
    // The panel can be drawn only now that its height is known; its depth of 23.0 puts it behind
    // the rows, which start at 23.1.
    renderer.drawTexture(frame, assets.getUiImage(kTradePanelImage), 23.0f, Kelvane::WHITE,
                         Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), s);
    // The controls follow the final frame, after any cut, so they stay with the visible panel.
    layoutTradeControls(frame);
}
