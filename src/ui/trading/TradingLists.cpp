/*
 * Builds the rows of the two trading lists and draws them, turning button presses into changes of
 * the deal. The row builders read what the player, the party and the trader hold, subtract what
 * the deal's boxes already take and work out a price for one unit. The drawing methods then lay
 * those rows out downwards from the top of the panel, shifted by the list's scroll offset, and
 * pass a press on to the methods that add to an offer or request. Rows are not changed while
 * drawn, so they have to be built again before the figures reflect a press.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "components/Equipment.h"
#include "components/Item.h"
#include "components/Name.h"
#include "components/Party.h"
#include "components/Stackable.h"
#include "components/Value.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/json/JsonRead.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/PanelTitles.h"
#include "ui/items/ItemSlots.h"
#include "ui/tooltips/DefinitionTooltip.h"
#include "ui/trading/TradingDrawing.h"
#include "ui/trading/TradingScreen.h"

namespace {

// The owners whose backpacks the player's list shows: the player, then the party in storage order.
std::vector<int> tradeOwners(Manager& manager)
{
    // The player goes in first and is skipped among the party members, since a second entry would
    // list the same backpack twice.
    std::vector<int> owners{playerEntityId.load()};
    for (const int member : manager.getStorage<Party>().direct)
        if (member != playerEntityId)
            owners.push_back(member);
    return owners;
}

// Measures shared by both lists, in pixels: `area` clips the rows, `q` is the whole-number icon
// scale, `g` the side of icons and buttons, `r` the row height, `t` the height of the text above a
// row's lower edge, and `y0` the line under which the first row hangs.
struct TradeListGeometry
{
    Kelvane::Rect area;
    float q = 1.0f;
    float g = 0.0f;
    float r = 0.0f;
    float t = 0.0f;
    float y0 = 0.0f;
};

// Derives all measures from the interface scale, the font height and the panel. With scale 3, a
// font 20 high and a panel at y 100 that is 600 high, `area` runs from 118 to 664, `g` is 32, `r`
// 42, `t` 11 and `y0` 635. The first row then spans 590 to 632, just under the titles at 638.
TradeListGeometry tradeListGeometry(Kelvane::Renderer& renderer, const Kelvane::Rect& panel)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float fh = static_cast<float>(renderer.getFontHeight());
    TradeListGeometry geometry;
    geometry.area = Kelvane::Rect(panel.x(), std::floor(panel.y() + 6.0f * s), panel.width,
                                  std::floor(panel.height - 18.0f * s));
    // Rounded up so that icons are enlarged by whole factors only: scale 3 gives 1 and icons of 32
    // pixels, scale 4 gives 2 and icons of 64.
    geometry.q = std::ceil(s / 3.0f);
    geometry.g = std::floor(32.0f * geometry.q);
    geometry.r = std::floor(2.0f * s + std::floor(4.0f * geometry.q + geometry.g));
    geometry.t = std::floor(geometry.r / 2.0f - fh / 2.0f);
    geometry.y0 = std::floor(panel.y() + panel.height - fh - 15.0f * s);
    return geometry;
}

// The percentage of the base value a unit price stands at; a value of 0 has none.
void drawTradePercentage(Kelvane::Renderer& renderer, double price, double baseValue, bool buying, float x, float y,
                         const Kelvane::Rect& clip, float depth)
{
    // This also keeps the division below from running on zero.
    if (baseValue <= 0.0)
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    int colour = kTradeBasicColour;
    if (price != baseValue) {
        const bool higher = price > baseValue;
        // A higher price is good when selling and bad when buying, so the two flags must differ
        // for the good colour. For a base value of 10, a price of 12 shows (120%), good in the
        // player's list and bad in the trader's. The prices themselves are compared, not the
        // rounded percentage, so 1001 against 1000 is coloured although it reads (100%).
        const int type = (higher != buying) ? kTradeGoodColour : kTradeBadColour;
        colour = assets.colors.contains(type) ? type : kTradeBasicColour;
    }
    Kelvane::TextLabel label(fmt::format("({:.0f}%)", 100.0 * price / baseValue), assets.getColor(colour), 0);
    renderer.drawTextAt(label, {x, y}, clip, depth);
}

// The width of a list's right columns (amount, price, percentage and what stands right of them):
// `drawn` as laid out for the core's widths, widened where the font's "(100%)" would not end before
// `beside` pixels from the row's right edge (it ran under the ten-unit button at scale 3).
float tradeRightColumns(Kelvane::Renderer& renderer, float drawn, float beside, float s)
{
    Kelvane::TextLabel widest("(100%)", Kelvane::WHITE, 0);
    // This retraces the layout from the row's right edge: the space beside, the text, a gap of one
    // unit and the coin. With scale 3, `beside` 73 and a text 60 wide it gives 73 + 30 + 3 + 60 +
    // 1 = 167, which replaces a drawn width of 160. The extra pixel makes up for positions being
    // rounded down later.
    const float needed = std::ceil(beside + std::floor(10.0f * s) + s + renderer.measureText(widest).x) + 1.0f;
    return std::max(drawn, needed);
}

} // namespace

// Lists the backpack items that have a price, owner by owner. An item already offered in full
// keeps its row with 0 remaining, which disables its buttons instead of making the row vanish.
std::vector<TradingScreen::ListRow> TradingScreen::playerRows(const Trader& trader, const TradeBuyer& buyer) const
{
    std::vector<ListRow> rows;
    for (const int owner : tradeOwners(*manager)) {
        if (owner == 0 || !manager->entities.contains(owner) || !manager->has<Equipment>(owner))
            continue;
        for (const std::uint32_t entry : manager->getComponent<Equipment>(owner).backpack) {
            const int item = static_cast<int>(entry);
            // An entry of 0 is no item, and it must be ruled out before the components are asked
            // for. The price is read last because that needs the Value component to exist.
            if (item == 0 || !manager->has<Value>(item) || !manager->has<Item>(item) ||
                manager->getComponent<Value>(item).price == 0)
                continue;
            ListRow row;
            row.owner = owner;
            row.item = item;
            row.total = ItemHelper::stackCountOf(*manager, item);
            // Offers are kept apart: the player's by item, the party's by owner and then by item.
            // With a stack of 20 and 5 in the box, `remaining` is 15 while `total` stays 20,
            // because drawPlayerList uses the total as the limit for the whole line.
            int taken = 0;
            if (owner == playerEntityId) {
                if (const auto box = playerOffer.find(item); box != playerOffer.end())
                    taken = box->second.getValue();
            } else if (const auto lines = partyOffer.find(owner); lines != partyOffer.end()) {
                if (const auto box = lines->second.find(item); box != lines->second.end())
                    taken = box->second.getValue();
            }
            row.remaining = row.total - taken;
            row.name = manager->has<Name>(item) ? manager->getComponent<Name>(item).getFullName() : std::string();
            const std::int64_t value = manager->getComponent<Value>(item).price;
            row.price = wholeSellingPrice(
                sellingPrice(*manager, item, buyer, trader.familyId, trader.settlement, 1), 1, value);
            // Values are stored in hundredths of the unit shown, so 1250 becomes 12.5. The price
            // is for one unit, whatever the size of the stack, which makes it comparable with this
            // value.
            row.baseValue = static_cast<double>(value) / 100.0;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// Each object is a single piece, so `total` is 1 and `remaining` drops to 0 once it is requested.
// Unlike in the player's list, an object with a value of 0 is kept; it is drawn without a
// percentage.
std::vector<TradingScreen::ListRow> TradingScreen::traderObjectRows(const Trader& trader, const TradeBuyer& buyer) const
{
    std::vector<ListRow> rows;
    for (const unsigned entry : trader.shown(tradeWithSettlement).items) {
        const int item = static_cast<int>(entry);
        if (!manager->entities.contains(item) || !manager->has<Value>(item))
            continue;
        ListRow row;
        row.item = item;
        row.total = 1;
        const auto box = traderRequest.find(item);
        row.remaining = 1 - (box == traderRequest.end() ? 0 : box->second.getValue());
        // The definition id is needed twice: for the asking price here, and for the name of the
        // buy button's area in drawTraderList.
        row.definitionId = manager->has<Name>(item) ? manager->getComponent<Name>(item).definitionId : std::string();
        row.name = manager->has<Name>(item) ? manager->getComponent<Name>(item).getFullName() : std::string();
        const std::int64_t value = manager->getComponent<Value>(item).price;
        row.price =
            wholeAskingPrice(askingPrice(buyer, trader.familyId, trader.settlement, row.definitionId, value, 1), 1,
                             value);
        row.baseValue = static_cast<double>(value) / 100.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Walks the goods' definitions rather than the stock, so the rows follow the order of the
// definitions and a resource without a usable definition gets no row.
std::vector<TradingScreen::ListRow> TradingScreen::traderGoodRows(const Trader& trader, const TradeBuyer& buyer) const
{
    std::vector<ListRow> rows;
    const Faction& shown = trader.shown(tradeWithSettlement);
    for (const nlohmann::json& definition : tradeGoods()) {
        const auto id = definition.find("id");
        const auto value = definition.find("value");
        if (id == definition.end() || !id->is_string() || value == definition.end() || !value->is_number())
            continue;
        const std::string key = id->get<std::string>();
        // Stock is fractional, but only whole units are traded: 0.9 gives no row and 7.8 gives 7.
        // Written as a negated comparison, the test also drops a stock that is not a number.
        const auto stock = shown.resources.find(key);
        if (stock == shown.resources.end() || !(stock->second >= 1.0))
            continue;
        ListRow row;
        // Only a pointer is kept, so the definition must stay where it is until drawTraderList has
        // read its rarity, image and tooltip.
        row.definition = &definition;
        row.definitionId = key;
        // The cap comes before the conversion because a double beyond the range of int has no
        // defined result when cast.
        row.total = static_cast<int>(std::min(std::floor(stock->second), 2147483647.0));
        const auto box = resourceRequest.find(key);
        row.remaining = row.total - (box == resourceRequest.end() ? 0 : box->second.getValue());
        const auto name = definition.find("name");
        row.name = name != definition.end() && name->is_string() ? name->get<std::string>() : key;
        // A fractional value loses its decimals here, so 12.9 counts as 12 hundredths.
        const std::int64_t base = value->is_number_integer() ? value->get<std::int64_t>()
                                                             : static_cast<std::int64_t>(value->get<double>());
        row.price = wholeAskingPrice(askingPrice(buyer, trader.familyId, trader.settlement, key, base, 1), 1, base);
        row.baseValue = static_cast<double>(base) / 100.0;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Draws each row from left to right as icon, name, amount, price and percentage, with the sell
// buttons at the right edge. Every row is drawn, even when scrolled out of view; `geometry.area`
// cuts off what lies outside.
void TradingScreen::drawPlayerList(Kelvane::Renderer& renderer, const Kelvane::Rect& panel,
                                   const std::vector<ListRow>& rows)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const TradeListGeometry geometry = tradeListGeometry(renderer, panel);
    // The second argument is the width normally kept free and the third the room for both buttons
    // with their gaps. Below scale 3 the price part stays at 90 pixels instead of shrinking
    // further.
    const float k = tradeRightColumns(renderer, std::floor(2.0f * geometry.g + 2.0f * s + std::max(s, 3.0f) * 30.0f),
                                      2.0f * geometry.g + 3.0f * s, s);
    renderer.drawTexture(panel, assets.getUiImage(kTradePanelImage), 23.0f, Kelvane::WHITE);
    drawTradeColumnHeaders(renderer, geometry.area, 0.0f, k, playerScroll.getOffset());
    const float panelRight = panel.x() + panel.width;
    // Counting starts at 1 because a row's lower edge lies `n` row heights below the top line. A
    // growing scroll offset moves the rows up.
    int n = 1;
    for (const ListRow& row : rows) {
        const Kelvane::Rect rect(std::floor(panel.x() + 5.0f * s),
                                 std::floor(std::floor(playerScroll.getOffset()) + geometry.y0 - s - n * geometry.r),
                                 std::floor(panel.width - 10.0f * s), geometry.r);
        const float rowRight = rect.x() + rect.width;
        if (n % 2 == 1)
            renderer.drawTexture(rect, assets.getUiImage(kTradeStripeImage), 23.0f, kTradeRowTint,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, geometry.area);
        const float iconY = std::floor(rect.y() + s + 2.0f * geometry.q);
        drawListItemIcon(*manager, renderer, 23.1f, pointer, geometry.area, row.item,
                         Kelvane::Rect(std::floor(rect.x() + 2.0f * s), iconY, geometry.g, geometry.g));
        const Kelvane::Color basic = assets.getColor(kTradeBasicColour);
        Kelvane::TextLabel name(Kelvane::escapeMarkup(row.name), basic, 0);
        // Ends the name short of the amount column. In a very narrow panel the width would turn
        // negative, so it is held at 0, and tradeClipIntersection then returns the clip that hides
        // the name.
        const Kelvane::Rect nameClip(rect.x(), geometry.area.y(),
                                     std::max(0.0f, std::floor(panelRight - k - 45.0f * s - rect.x())),
                                     geometry.area.height);
        renderer.drawTextAt(name, {rect.x() + std::floor(geometry.g + 4.0f * s), rect.y() + geometry.t},
                            tradeClipIntersection(nameClip, geometry.area), 23.1f);
        Kelvane::TextLabel amount(fmt::format("{}", row.remaining), basic, 0);
        const float amountWidth = renderer.measureText(amount).x;
        renderer.drawTextAt(amount, {std::floor(rowRight + std::floor(-k - 36.0f * s) - amountWidth / 2.0f), rect.y() + geometry.t},
                            geometry.area, 23.1f);
        const float coinX = std::floor(rowRight - k);
        // The label places its coin one coin width before the anchor, so adding that width here
        // puts the coin exactly at `coinX`. The percentage starts one unit after the coin.
        drawTradePriceLabel(renderer, {coinX + std::floor(10.0f * s), rect.y()}, rect, geometry.area, row.price, false, 2);
        drawTradePercentage(renderer, row.price, row.baseValue, false, std::floor(coinX + std::floor(10.0f * s) + s),
                            rect.y() + geometry.t, geometry.area, 23.1f);

        const Kelvane::Rect one(std::floor(rowRight - geometry.g - s), iconY, geometry.g, geometry.g);
        const Kelvane::Rect ten(std::floor(one.x() - geometry.g - s), iconY, geometry.g, geometry.g);
        const bool enabled = row.remaining >= 1;
        // The order is disabled, hovered, normal, as drawTradeArrowButton expects.
        constexpr int kSellArrows[3] = {4, 2, 0};
        const float oneArrow[1] = {std::floor(one.x() + geometry.g / 2.0f - 2.0f * s)};
        const float tenArrows[2] = {std::floor(ten.x() + geometry.g / 2.0f), std::floor(ten.x() + geometry.g / 2.0f - 3.0f * s)};
        if (manager->has<Name>(row.item))
            publishHudArea("trade_sell_" + manager->getComponent<Name>(row.item).definitionId, one);
        int adding = 0;
        if (drawTradeArrowButton(renderer, keys, pointer, one, enabled, kSellArrows, oneArrow, 1, geometry.area, 23.3f))
            adding = 1;
        // The larger button adds what is left when that is under ten: with 7 remaining it adds 7.
        if (drawTradeArrowButton(renderer, keys, pointer, ten, enabled, kSellArrows, tenArrows, 2, geometry.area, 23.3f))
            adding = std::min(row.remaining, 10);
        if (adding > 0) {
            // The limit applies to the line as a whole, counting what it already holds, so it
            // comes from `total` and not from `remaining`.
            const int most = std::min(row.total, kMostPerLine);
            if (row.owner == playerEntityId)
                addPlayerOffer(row.item, adding, most);
            else
                addPartyOffer(row.owner, row.item, adding, most);
        }
        ++n;
    }
    // Must follow the loop, as `n` is then one more than the number of rows. Ten rows of 42 in an
    // area 546 high at scale 3 give 12 * 42 - 546 + 60 = 18 pixels to scroll; a shorter list gives
    // 0 at the least.
    settleScrollRange(playerScroll,
                      std::max(0.0f, std::floor(static_cast<float>(n + 1) * geometry.r - geometry.area.height + 20.0f * s)));
    playerScroll.draw(renderer, 22.1f, s, Kelvane::WHITE, Kelvane::Rect());
}

// Mirrors the player's list with the buy buttons at the left edge. Objects come first and goods
// follow in the same column, sharing one scroll offset.
void TradingScreen::drawTraderList(Kelvane::Renderer& renderer, const Kelvane::Rect& panel,
                                   const std::vector<ListRow>& objects, const std::vector<ListRow>& goods)
{
    AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    Kelvane::InputManager& keys = *manager->inputManager;
    const glm::vec2 pointer = interfacePointer(keys);
    const TradeListGeometry geometry = tradeListGeometry(renderer, panel);
    // Room for two buttons and the gap between them, by which the icon, the name and its title are
    // moved right. At scale 3 it is 67, so the buttons cover 3 to 35 and 38 to 70 from the row's
    // left edge and the icon starts at 76.
    const float b = std::floor(2.0f * geometry.g + s);
    const float k = tradeRightColumns(renderer, std::floor(std::max(s, 3.0f) * 30.0f), s, s);
    renderer.drawTexture(panel, assets.getUiImage(kTradePanelImage), 23.0f, Kelvane::WHITE);
    drawTradeColumnHeaders(renderer, geometry.area, b, k, traderScroll.getOffset());
    const float panelRight = panel.x() + panel.width;
    const Kelvane::Color basic = assets.getColor(kTradeBasicColour);
    int c = 1;
    // Captures `c` by reference, so numbering and stripes run on from the last object to the first
    // good. A row passed with `good` set must have its `definition` filled in, as it is
    // dereferenced without a test; traderGoodRows does that.
    const auto drawRow = [&](const ListRow& row, bool good) {
        const Kelvane::Rect rect(std::floor(panel.x() + 5.0f * s),
                                 std::floor(std::floor(traderScroll.getOffset()) + geometry.y0 - s - c * geometry.r),
                                 std::floor(panel.width - 10.0f * s), geometry.r);
        const float rowRight = rect.x() + rect.width;
        if (c % 2 == 1)
            renderer.drawTexture(rect, assets.getUiImage(kTradeStripeImage), 23.1f, kTradeRowTint,
                                 Kelvane::Rect(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, geometry.area);
        const float iconY = std::floor(rect.y() + s + 2.0f * geometry.q);
        const Kelvane::Rect icon(std::floor(rect.x() + b + 3.0f * s), iconY, geometry.g, geometry.g);
        if (good) {
            const bool hovered = icon.contains(pointer);
            const nlohmann::json& definition = *row.definition;
            // Rarity stays 0 unless the definition has an "item" object with a whole number in it.
            int rarity = 0;
            if (const auto item = definition.find("item"); item != definition.end() && item->is_object())
                if (const auto level = item->find("rarity"); level != item->end() && level->is_number_integer())
                    rarity = level->get<int>();
            drawItemSlot(renderer, icon, geometry.area, 23.2f, hovered, true, rarity, false);
            drawItemImage(definition, renderer, icon, 23.3f, Kelvane::WHITE, geometry.area);
            if (hovered)
                drawDefinitionTooltip(definition, icon, renderer, {});
        } else {
            drawListItemIcon(*manager, renderer, 23.2f, pointer, geometry.area, row.item, icon);
        }
        Kelvane::TextLabel name(Kelvane::escapeMarkup(row.name), basic, 0);
        const Kelvane::Rect nameClip(rect.x(), geometry.area.y(),
                                     std::max(0.0f, std::floor(panelRight - k - 48.0f * s - rect.x())),
                                     geometry.area.height);
        renderer.drawTextAt(name, {rect.x() + std::floor(geometry.g + 5.0f * s + b), rect.y() + geometry.t},
                            tradeClipIntersection(nameClip, geometry.area), 23.2f);
        Kelvane::TextLabel amount(fmt::format("{}", row.remaining), basic, 0);
        const float amountWidth = renderer.measureText(amount).x;
        renderer.drawTextAt(amount, {std::floor(rowRight + std::floor(-k - 37.0f * s) - amountWidth / 2.0f), rect.y() + geometry.t},
                            geometry.area, 23.2f);
        const float coinX = std::floor(rowRight - k);
        drawTradePriceLabel(renderer, {coinX + std::floor(10.0f * s), rect.y()}, rect, geometry.area, row.price, false, 2);
        drawTradePercentage(renderer, row.price, row.baseValue, true, std::floor(coinX + std::floor(10.0f * s) + s),
                            rect.y() + geometry.t, geometry.area, 23.2f);

        constexpr int kBuyArrows[3] = {5, 3, 1};
        const bool enabled = row.remaining >= 1;
        const Kelvane::Rect one(std::floor(rect.x() + s), iconY, geometry.g, geometry.g);
        const float oneArrow[1] = {std::floor(one.x() + geometry.g / 2.0f - 2.0f * s)};
        if (!row.definitionId.empty())
            publishHudArea("trade_buy_" + row.definitionId, one);
        int adding = 0;
        if (drawTradeArrowButton(renderer, keys, pointer, one, enabled, kBuyArrows, oneArrow, 1, geometry.area, 23.4f))
            adding = 1;
        // Only goods get the second button, since an object is a single piece. Objects still keep
        // its space free, which leaves the icons of both kinds in line.
        if (good) {
            const Kelvane::Rect ten(std::floor(one.x() + geometry.g + s), iconY, geometry.g, geometry.g);
            const float tenArrows[2] = {std::floor(ten.x() + geometry.g / 2.0f - 4.0f * s),
                                        std::floor(ten.x() + geometry.g / 2.0f - s)};
            if (drawTradeArrowButton(renderer, keys, pointer, ten, enabled, kBuyArrows, tenArrows, 2, geometry.area, 23.4f))
                adding = std::min(row.remaining, 10);
        }
        if (adding > 0) {
            // Goods are requested by definition id and amount, objects by their entity alone.
            if (good)
                addResourceRequest(row.definitionId, adding, std::min(row.total, kMostPerLine));
            else
                addTraderItem(row.item);
        }
        ++c;
    };
    for (const ListRow& row : objects)
        drawRow(row, false);
    for (const ListRow& row : goods)
        drawRow(row, true);
    // After both loops `c` is one more than the number of all rows, objects and goods together, so
    // the range covers the whole column.
    settleScrollRange(traderScroll,
                      std::max(0.0f, std::floor(static_cast<float>(c) * geometry.r - geometry.area.height + 20.0f * s)));
    traderScroll.draw(renderer, 22.1f, s, Kelvane::WHITE, Kelvane::Rect());
}
