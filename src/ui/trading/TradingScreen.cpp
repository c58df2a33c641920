/*
 * Runs the barter overlay frame by frame: input() edits the deal's amount boxes and fires the
 * trade button, and drawUI() shows both sides and prices what the boxes hold. The four offer and
 * request maps are the only record of the deal, so the totals are worked out from them again in
 * every drawn frame. Within a frame the order matters: rows are read under the registry lock, the
 * lists are drawn, the deal is priced, and then the gold and weight boxes set the flags that
 * layoutTradeControls() turns into the button's disabled state. A click reaches commitDeal()
 * through onTradeButton().
 */
#include "ui/trading/TradingScreen.h"

#include <algorithm>
#include <cmath>

#include <SDL2/SDL_keycode.h>
#include <fmt/format.h>

#include "Kelvane/input/InputManager.h"
#include "Kelvane/render/Renderer.h"
#include "Kelvane/settings/GlobalSettings.h"
#include "Kelvane/text/Markup.h"
#include "components/Equipment.h"
#include "components/Member.h"
#include "components/Player.h"
#include "core/drawing/HudTileDrawing.h"
#include "data/assets/AssetRegistry.h"
#include "data/entities/EntityDatabase.h"
#include "data/history/FactionRegistry.h"
#include "data/locations/LocationDatabase.h"
#include "data/manager/Manager.h"
#include "data/manager/PlayerEntity.h"
#include "data/stats/DerivedStatistics.h"
#include "data/texts/MessageDatabase.h"
#include "systems/items/ItemHelper.h"
#include "ui/frontend/MenuBackground.h"
#include "ui/hud/InterfaceClick.h"
#include "ui/items/PanelTitles.h"
#include "ui/menu/MenuSound.h"
#include "ui/trading/TradingDrawing.h"

namespace {

constexpr int kTradeScrollTrackImage = 155;
constexpr int kTradeScrollHandleImage = 156;
constexpr int kTradeScrollHoverImage = 157;
constexpr int kTradeWeightIconImage = 21;
constexpr int kTradeDealSound = 58;
constexpr int kBackpackTitle = 36;
constexpr int kFamilyWord = 449;
constexpr int kTradeButtonCaption = 469;
constexpr int kToPlayerOption = 167;
constexpr std::uint32_t kTradeToggleKey = SDLK_t;
constexpr std::uint32_t kTradeMouse = 1;

// These bounds are only a starting shape shared by the three bars. drawUI() styles them in every
// frame and places the two side bars against their panels.
Kelvane::Scroll tradeListScroll()
{
    return Kelvane::Scroll(Kelvane::Rect(0.0f, 0.0f, 19.0f, 500.0f), true);
}

} // namespace

TradingScreen::TradingScreen(Manager& manager)
    : BaseScreen(manager), traderScroll(tradeListScroll()), playerScroll(tradeListScroll()),
      dealScroll(tradeListScroll())
{
}

// Returns 0 when there is no player to ask. The id comes straight from the Player component and
// may name an entity that no longer exists, so callers go through partnerUsable() before relying
// on it.
int TradingScreen::partner() const
{
    const int player = playerEntityId;
    // The tests run from cheapest to most specific, so getComponent is reached only for a live
    // entity that has the component.
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player))
        return 0;
    return manager->getComponent<Player>(player).interactionTarget;
}

// Asks only for a live entity with a Member component. Whether its family is one the registry
// knows is settled later in readTrader(), which leaves familyId at 0 if not.
bool TradingScreen::partnerUsable() const
{
    const int other = partner();
    return other != 0 && manager->entities.contains(other) && manager->has<Member>(other);
}

// The -1 entry is added by drawUI() beside the player's settlements, and drawWeightBox() counts
// the deal's weight only for that choice.
int TradingScreen::destination() const
{
    return settlementSelect.selectedId;
}

// Counts lines, not units: a line whose box reads 0 still makes the deal non-empty, and so does a
// member's entry in partyOffer.
bool TradingScreen::dealEmpty() const
{
    return playerOffer.empty() && partyOffer.empty() && resourceRequest.empty() && traderRequest.empty();
}

// goldSpent and netGold are not reset here; they keep their last values until the deal is priced
// again.
void TradingScreen::discardDeal()
{
    playerOffer.clear();
    partyOffer.clear();
    resourceRequest.clear();
    traderRequest.clear();
    balance = 0;
    weightChange = 0.0f;
}

// The lines are keyed by entity ids and definitions, not by partner, so any left behind would turn
// up in the next trade, whoever it is with.
void TradingScreen::close()
{
    discardDeal();
    open = false;
    BaseScreen::close();
}

// The two state checks below only clear the open flag, while a lost partner goes through close()
// and so drops the deal as well. Past those checks the order is Escape, scroll bars, amount boxes,
// trade button, destination list and toggle key.
void TradingScreen::input()
{
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player)) {
        open = false;
        return;
    }
    if (manager->getComponent<Player>(player).state != PlayerState::Trading) {
        open = false;
        return;
    }
    // The partner is checked when the overlay opens and on every frame after: one who is gone, or
    // belongs to no family at all, leaves nothing to trade with.
    if (!partnerUsable()) {
        close();
        return;
    }
    open = true;
    Kelvane::InputManager* keys = manager->inputManager;
    if (!keys)
        return;
    // Returns at once after closing, so no box or button acts on a deal that has just been
    // discarded.
    if (keys->isKeyPressed(SDLK_ESCAPE)) {
        keys->consumeKey(SDLK_ESCAPE);
        close();
        return;
    }
    const glm::vec2 pointer = interfacePointer(*keys);
    for (Kelvane::Scroll* scroll : {&traderScroll, &playerScroll, &dealScroll})
        scroll->handleInput(*keys, pointer, [] {});

    // Shared by all the editable boxes. The box takes the typed text first and is cleaned
    // afterwards, so a stray letter never outlives the frame it was typed in.
    const auto takeBox = [&](Kelvane::IntegerInputBox& box) {
        box.setInputManager(keys);
        box.handleInput(pointer, [](const std::string&) {});
        // Only digits and a sign are held; the value is read clamped to the line's range.
        std::erase_if(box.text, [](char c) { return std::string_view("-0123456789").find(c) == std::string::npos; });
        // Nine characters hold at most 999999999, which fits a 32-bit int. Cutting after the
        // filter keeps letters from using up the room: "12ab3456789" becomes "123456789", where
        // cutting first would leave only "1234567".
        if (box.text.size() > 9)
            box.text.resize(9);
    };
    // The boxes of traderRequest are left out of these loops, so their amount stays at the 1 that
    // addTraderItem() writes.
    for (auto& [item, box] : playerOffer)
        takeBox(box);
    for (auto& [member, lines] : partyOffer)
        for (auto& [item, box] : lines)
            takeBox(box);
    for (auto& [definition, box] : resourceRequest)
        takeBox(box);

    tradeButton.hovered = tradeButton.bounds.contains(pointer);
    // The width test is the one layoutTradeControls() uses to tell whether the button has been
    // built. Before that, onClick has not been set and must not be called.
    if (!tradeButton.disabled && tradeButton.hovered && tradeButton.bounds.width > 1.0f &&
        keys->isKeyPressed(kTradeMouse)) {
        keys->consumeKey(kTradeMouse);
        tradeButton.onClick();
    }
    // A width of 0 means the list has not been laid out yet. The callback is empty because the
    // choice is read from selectedId when needed, through destination().
    if (settlementSelect.bounds.width > 0.0f) {
        settlementSelect.setInputManager(keys);
        settlementSelect.handleListInput(pointer, [](int, const Kelvane::OptionMap&) {});
    }
    // The capture test keeps a letter typed into a focused text field from switching sides. The
    // switch itself leaves the deal's lines as they are.
    if (keys->isKeyPressed(kTradeToggleKey) && !keys->keyboardCaptured) {
        tradeWithSettlement = !tradeWithSettlement;
        keys->consumeKey(kTradeToggleKey);
    }
}

void TradingScreen::onTradeButton()
{
    // input() handles the button before the list, so focused still tells how things stood before
    // this click. A click made while the list has the focus is therefore not taken as a trade.
    if (settlementSelect.focused)
        return;
    if (commitDeal() == CommitResult::Done)
        playMenuSound(kTradeDealSound);
    // Runs after a refused deal too, not only after Done; the result decides nothing but the
    // sound.
    dealScroll.range = 0.0f;
    dealScroll.offset = 0.0f;
}

// A bar that starts at the top goes to offset 0, any other to its full range, so with a range of
// 300 it starts at 300. A range of 0 leaves nothing to scroll, and the handle is not touched.
void TradingScreen::resetScrolls()
{
    for (Kelvane::Scroll* scroll : {&traderScroll, &playerScroll, &dealScroll}) {
        scroll->offset = scroll->startsAtTop ? 0.0f : scroll->range;
        if (scroll->range > 0.0f)
            scroll->updateHandle();
    }
}

// ---- Adding to the deal ------------------------------------------------------------------------------

namespace {

// Finds the line or makes it, and only a new one gets a fresh box, so adding to an existing line
// keeps its amount. The returned reference stays good while other lines are added, because
// std::map does not move its elements.
Kelvane::IntegerInputBox& tradeAmountBox(std::map<int, Kelvane::IntegerInputBox>& lines, int key)
{
    auto [at, fresh] = lines.try_emplace(key);
    if (fresh) {
        at->second = Kelvane::IntegerInputBox(Kelvane::Rect(), AssetRegistry::instance().getUiImage(kTradeInputImage),
                                              Kelvane::WHITE);
        at->second.minimum = 0;
    }
    return at->second;
}

// Adds to what the box already reads rather than replacing it. The maximum is set before
// getValue() because the value is read within the box's range, and a negative stock counts as 0.
void raiseTradeBox(Kelvane::IntegerInputBox& box, int amount, int available)
{
    box.minimum = 0;
    box.maximum = std::clamp(available, 0, TradingScreen::kMostPerLine);
    // The sum is made in long long so that a huge amount cannot overflow before the clamp: 9990
    // plus 50 gives 10040 and is written as 9999. A negative amount lowers the line, and 3 minus 5
    // stops at 0.
    const long long next = static_cast<long long>(box.getValue()) + amount;
    box.text = fmt::format("{}", std::clamp<long long>(next, 0, TradingScreen::kMostPerLine));
}

} // namespace

// Does the work of tradeAmountBox() itself, since that helper takes integer keys and these lines
// are keyed by definition id. The minimum is left to raiseTradeBox().
void TradingScreen::addResourceRequest(const std::string& definition, int amount, int available)
{
    auto [at, fresh] = resourceRequest.try_emplace(definition);
    if (fresh)
        at->second = Kelvane::IntegerInputBox(Kelvane::Rect(), AssetRegistry::instance().getUiImage(kTradeInputImage),
                                              Kelvane::WHITE);
    raiseTradeBox(at->second, amount, available);
    // The handle is placed from the offset, so it has to be updated after the panel jumps back to
    // offset 0.
    dealScroll.offset = 0.0f;
    dealScroll.updateHandle();
}

// An item entity is a single thing, so the amount is set and not raised: adding the same item
// twice still gives one line of 1.
void TradingScreen::addTraderItem(int item)
{
    Kelvane::IntegerInputBox& box = tradeAmountBox(traderRequest, item);
    box.maximum = 1;
    box.text = "1";
    dealScroll.offset = 0.0f;
    dealScroll.updateHandle();
}

void TradingScreen::addPlayerOffer(int item, int amount, int available)
{
    raiseTradeBox(tradeAmountBox(playerOffer, item), amount, available);
    dealScroll.offset = 0.0f;
    dealScroll.updateHandle();
}

// Indexing partyOffer creates the member's own map on first use, which keeps the goods of
// different members in separate lines.
void TradingScreen::addPartyOffer(int member, int item, int amount, int available)
{
    raiseTradeBox(tradeAmountBox(partyOffer[member], item), amount, available);
    dealScroll.offset = 0.0f;
    dealScroll.updateHandle();
}

// ---- Reading the trader ------------------------------------------------------------------------------

const nlohmann::json& TradingScreen::tradeGoods() const
{
    // The definitions change only when mods load; a different count takes the goods again.
    const std::size_t definitions = EntityDatabase::instance().definitions().size();
    // The taken flag covers the first call when no definitions are loaded: the stored count also
    // starts at 0, so the counts alone would look like a match. Callers get a reference to the
    // member, and a rebuild replaces the contents under any reference still held.
    if (!tradeGoodsTaken || tradeGoodsCount != definitions) {
        tradeGoodsCache = EntityDatabase::instance().tradeGoods();
        ++tradeGoodsBuilds;
        tradeGoodsCount = definitions;
        tradeGoodsTaken = true;
    }
    return tradeGoodsCache;
}

// Takes no lock itself; drawUI() holds a WorldReadLock on the registry around both of its calls.
// Family and settlement are copied out, so the result can be used after the lock is released.
TradingScreen::Trader TradingScreen::readTrader() const
{
    Trader trader;
    const int other = partner();
    const int familyId = other != 0 && manager->has<Member>(other) ? manager->getComponent<Member>(other).family : 0;
    const FactionRegistry& factions = FactionRegistry::instance();
    if (familyId > 0) {
        if (const auto family = factions.families.find(familyId); family != factions.families.end()) {
            // Set only once the registry has the family, so familyId != 0 proves that the family
            // record was filled in. In every other case familyId and settlementId both stay 0.
            trader.familyId = familyId;
            trader.family = family->second;
            trader.settlementId = factions.getFamilySettlementId(familyId);
        }
    }
    trader.settlement = factions.getSettlement(trader.settlementId);
    return trader;
}

// The cache is a member and is handed over on each call, so it outlives the frame and serves both
// pricing passes in drawUI().
TradeBuyer TradingScreen::buyerFor(const Trader& trader)
{
    return tradeBuyerOf(*manager, playerEntityId, trader.settlementId, priceCache);
}

// ---- Drawing -----------------------------------------------------------------------------------------

void TradingScreen::drawUI(Kelvane::Renderer& renderer)
{
    // Repeats the conditions of input() but only skips drawing; closing the overlay is left to
    // input().
    const int player = playerEntityId;
    if (player == 0 || !manager->entities.contains(player) || !manager->has<Player>(player) ||
        manager->getComponent<Player>(player).state != PlayerState::Trading || !partnerUsable())
        return;
    AssetRegistry& assets = AssetRegistry::instance();
    const GlobalSettings& settings = GlobalSettings::instance();
    const float s = settings.getUiScale();
    const glm::vec2 window = settings.resolutionSize();

    // Sizes scale with s and are floored to whole pixels. At scale 1 in a 1920 by 1080 window the
    // main panel is 1880 by 1040 at 20,20. The sides are 742 wide, from x 32 and x 1148, and the
    // middle is 364 wide from x 779, which leaves a gap of 5 on either side of it.
    const float m = std::floor(20.0f * s);
    mainPanel = Kelvane::Rect(m, m, std::floor(window.x - 40.0f * s), std::floor(window.y - 40.0f * s));
    const float sideWidth = std::floor(mainPanel.width / 2.5f - 10.0f * s);
    const float sideHeight = mainPanel.height - std::floor(40.0f * s);
    const float sideY = m + std::floor(30.0f * s);
    const Kelvane::Rect left(std::floor(m + 12.0f * s), sideY, sideWidth, sideHeight);
    const Kelvane::Rect right(std::floor(m + mainPanel.width - 10.0f * s - sideWidth), sideY, sideWidth, sideHeight);
    const float middleX = std::floor(left.x() + sideWidth + 5.0f * s);
    const Kelvane::Rect middle(middleX, sideY, std::floor(right.x() - (left.x() + sideWidth) - 10.0f * s), sideHeight);

    // Styled when drawn: the overlay is made with the game's systems, before the interface pictures load.
    for (Kelvane::Scroll* scroll : {&traderScroll, &playerScroll, &dealScroll})
        scroll->setStyle(assets.getUiImage(kTradeScrollTrackImage), assets.getUiImage(kTradeScrollHandleImage),
                         assets.getUiImage(kTradeScrollHoverImage), s, 0.0f, 0.0f);
    renderer.drawTexture(mainPanel, assets.getUiImage(kTradeBackgroundImage), 22.0f, Kelvane::WHITE);
    coverInterfaceArea(*manager, Kelvane::Rect(0.0f, 0.0f, window.x, window.y));
    placeScrollBar(playerScroll, left);
    placeScrollBar(traderScroll, right);

    FactionRegistry& factions = FactionRegistry::instance();
    Trader trader;
    std::vector<ListRow> ownRows, objectRows, goodRows;
    Kelvane::OptionMap destinations;
    {
        // Everything that needs the registry is gathered in this block, so the lock is not held
        // while drawing.
        WorldReadLock guard(factions.lock);
        trader = readTrader();
        const TradeBuyer buyer = buyerFor(trader);
        ownRows = playerRows(trader, buyer);
        objectRows = traderObjectRows(trader, buyer);
        goodRows = traderGoodRows(trader, buyer);
        destinations = std::as_const(factions).getPlayerSettlements();
    }
    // Names may contain characters that the markup would read as tags. Escaping comes before the
    // comparison below because the list holds escaped names; raw ones would differ again in every
    // frame.
    for (auto& [id, name] : destinations)
        name = Kelvane::escapeMarkup(name);
    destinations[-1] = MessageDatabase::instance().getMessage(kToPlayerOption).text;
    // The options are set again only when they changed. The choice survives if its settlement is
    // still listed and otherwise falls back to -1, the player.
    if (settlementSelect.options != destinations) {
        const int chosen = destinations.contains(settlementSelect.selectedId) ? settlementSelect.selectedId : -1;
        settlementSelect.setOptions(destinations);
        settlementSelect.selectById(chosen);
    }

    const MessageDatabase& messages = MessageDatabase::instance();
    drawPanelTitleText(renderer, messages.getMessage(kBackpackTitle).text, left);
    drawPlayerList(renderer, left, ownRows);
    std::string title;
    if (tradeWithSettlement) {
        const std::string kind =
            LocationDatabase::instance().findSettlement(trader.settlement.race, trader.settlement.level).name;
        title = fmt::format("{} {}", Kelvane::escapeMarkup(trader.settlement.name), Kelvane::escapeMarkup(kind));
    } else {
        title = fmt::format("{} {}", Kelvane::escapeMarkup(trader.family.name), messages.getMessage(kFamilyWord).text);
    }
    drawPanelTitleText(renderer, title, right);
    drawTraderList(renderer, right, objectRows, goodRows);

    // The deal is priced after the lists, so goods their buttons added in this frame count at once.
    std::vector<DealLine> lines;
    {
        // The lock was released while the lists were drawn and the registry may have changed
        // since, so pricing reads the trader again instead of using the earlier copy.
        WorldReadLock guard(factions.lock);
        const Trader fresh = readTrader();
        lines = priceDeal(fresh, buyerFor(fresh));
    }
    // The totals must be stored before the boxes below are drawn, because drawGoldBox() reads
    // balance and drawWeightBox() reads weightChange from the members.
    const DealTotals totals = totalDeal(lines);
    goldSpent = totals.goldSpent;
    netGold = totals.netGold;
    balance = totals.balance;
    weightChange = totals.weightChange;

    const std::int64_t playerGold = manager->has<Equipment>(player) ? manager->getComponent<Equipment>(player).gold : 0;
    drawGoldBox(renderer, left, playerGold, true);
    // Without a known family there is no purse to pay from, so the flag is cleared by hand, which
    // disables the trade button.
    if (trader.familyId != 0)
        drawGoldBox(renderer, right, trader.family.wealth, false);
    else
        traderCanAfford = false;
    drawWeightBox(renderer, left);
    drawDeal(renderer, middle, left, lines);
    // Comes after drawDeal() because layoutTradeControls() assigns disabled from the three flags
    // alone and knows nothing of an overflow; set earlier, this could be overwritten.
    if (totals.overflow)
        tradeButton.disabled = true;

    if (!dealEmpty()) {
        publishHudArea("trade_button", tradeButton.bounds);
        tradeButton.draw(renderer, 23.2f, s, Kelvane::Rect());
        settlementSelect.draw(renderer, 23.2f, s, assets.getColor(kTradeBasicColour), Kelvane::Rect());
    }
    drawCloseButton(renderer,
                    {std::floor(mainPanel.x() + mainPanel.width - 10.0f), std::floor(mainPanel.y() + mainPanel.height - 10.0f)},
                    23.6f);
}

// Shows one side's gold as it would be after the deal and records whether that side can pay. With
// a balance of -30, a player holding 100 sees "70 (-30)" while a trader holding 500 sees "530
// (+30)".
void TradingScreen::drawGoldBox(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, std::int64_t gold,
                                bool playerSide)
{
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const std::int64_t change = playerSide ? balance : -balance;
    std::int64_t shown = 0;
    // The builtin returns true on overflow and leaves a wrapped number in shown. That number could
    // look like a valid sum, so fits has to be tested along with the sign.
    const bool fits = !__builtin_add_overflow(gold, change, &shown);
    std::string text = fmt::format("{}", shown);
    if (change != 0) {
        const Kelvane::Color colour = assets.getColor(change > 0 ? kTradeGoodColour : kTradeBadColour);
        text += fmt::format(" ([color={},{},{},{}]{}{}[/color])", colour.r, colour.g, colour.b, colour.a,
                            change > 0 ? "+" : "", change);
    }
    // Ending at exactly 0 is allowed: a side may spend its last coin.
    const bool affords = fits && shown >= 0;
    (playerSide ? playerCanAfford : traderCanAfford) = affords;
    Kelvane::TextLabel label(text, assets.getColor(affords ? kTradeBasicColour : kTradeBadColour), 0);
    const float w = panel.width;
    const float b = std::floor(18.0f * s);
    const float bw = std::floor(0.4f * w);
    // The player's box ends a twentieth of the panel left of its centre, which leaves the right
    // half to the weight box. The trader's box starts the same distance right of centre.
    const float x = playerSide ? std::floor(panel.x() + 0.5f * w - 0.05f * w - bw) : panel.x() + 0.5f * w + 0.05f * w;
    const Kelvane::Rect box(x, std::floor(panel.y() - s - b), bw, b);
    const float icon = std::floor(10.0f * s);
    const Kelvane::Rect coin(std::floor(box.x() + 4.0f * s), std::floor(box.y() + b / 2.0f - icon / 2.0f), icon, icon);
    renderer.drawTile(box, assets.getTileSheet(kTradeButtonSheet), 1, 23.1f, s, Kelvane::WHITE);
    renderer.drawTile(coin, assets.getTileSheet(kTradeCoinSheet), kTradeCoinTile, 23.15f, s, Kelvane::WHITE);
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float width = renderer.measureText(label).x;
    // Right-aligned: the measured width is taken off a point 10 scaled pixels inside the box's
    // right edge, so longer numbers grow to the left.
    renderer.drawTextAt(label,
                        {std::floor(box.x() + box.width - 10.0f * s) - width,
                         std::floor(coin.y() + coin.height / 2.0f - fh / 2.0f)},
                        box, 23.2f);
}

void TradingScreen::drawWeightBox(Kelvane::Renderer& renderer, const Kelvane::Rect& panel)
{
    const int player = playerEntityId;
    // Leaves before weightOk is written, so the flag keeps its earlier value, which is true at the
    // start.
    if (!manager->has<Equipment>(player))
        return;
    const AssetRegistry& assets = AssetRegistry::instance();
    const float s = GlobalSettings::instance().getUiScale();
    const float capacity = ItemHelper::carryCapacity(*manager, player, getCarryAttribute(*manager, player));
    const float load = manager->getComponent<Equipment>(player).carriedWeight;
    float shown = load;
    std::string text;
    // The deal changes the displayed load only when the goods go to the player. With a load of
    // 40.0, a change of 5.5 and a capacity of 50.0 the box reads "45.5 (+5.5) / 50.0"; a loss
    // brings its own minus sign.
    if (weightChange != 0.0f && destination() == -1) {
        shown = load + weightChange;
        text = weightChange > 0.0f
                   ? fmt::format("{:.1f} [color=122,20,20,255](+{:.1f})[/color] / {:.1f}", shown, weightChange, capacity)
                   : fmt::format("{:.1f} [color=45,121,37,255]({:.1f})[/color] / {:.1f}", shown, weightChange, capacity);
    } else {
        text = fmt::format("{:.1f} / {:.1f}", load, capacity);
    }
    // Compares the whole load and not just the change, so a player already over capacity fails
    // until the deal brings the load down to it. A load equal to the capacity passes.
    weightOk = capacity >= shown;
    Kelvane::TextLabel label(text, assets.getColor(weightOk ? kTradeBasicColour : kTradeBadColour), 0);
    const float w = panel.width;
    const float b = std::floor(18.0f * s);
    const float bw = std::floor(0.4f * w);
    const Kelvane::Rect box(std::floor(panel.x() + 0.5f * w + 0.05f * w), std::floor(panel.y() - s - b), bw, b);
    const float icon = std::floor(10.0f * s);
    const Kelvane::Rect iconRect(std::floor(box.x() + 4.0f * s), std::floor(box.y() + 4.0f * s), icon, icon);
    renderer.drawTile(box, assets.getTileSheet(kTradeButtonSheet), 1, 23.6f, s, Kelvane::WHITE);
    renderer.drawTexture(iconRect, assets.getUiImage(kTradeWeightIconImage), 23.7f, Kelvane::WHITE);
    const float fh = static_cast<float>(renderer.getFontHeight());
    const float width = renderer.measureText(label).x;
    renderer.drawTextAt(label,
                        {std::floor(box.x() + box.width - 10.0f * s) - width,
                         std::floor(iconRect.y() + iconRect.height / 2.0f - fh / 2.0f)},
                        box, 23.8f);
}

// Builds the button and the destination list on the first call and afterwards only moves them and
// refreshes the disabled state. The flags it reads come from the gold and weight boxes, so those
// have to be drawn first for the state to match the current deal.
void TradingScreen::layoutTradeControls(const Kelvane::Rect& frame)
{
    const float s = GlobalSettings::instance().getUiScale();
    const float b = std::floor(80.0f * s);
    const float centre = frame.x() + frame.width / 2.0f;
    const bool disabled = !(playerCanAfford && traderCanAfford && weightOk);
    if (tradeButton.bounds.width > 1.0f) {
        tradeButton.disabled = disabled;
        tradeButton.setPosition({std::floor(centre - b / 2.0f), std::floor(frame.y() - 30.0f * s)});
        settlementSelect.setPosition({std::floor(centre - b / 2.0f), std::floor(frame.y() - 10.0f * s)});
        return;
    }
    const AssetRegistry& assets = AssetRegistry::instance();
    tradeButton = Kelvane::Button(Kelvane::Rect(std::floor(centre - b / 2.0f), std::floor(frame.y() - 20.0f * s), b,
                                                std::floor(15.0f * s)),
                                  Kelvane::Rect(), assets.getTileSheet(kTradeButtonSheet), 0, 1, 2, 4,
                                  Kelvane::TileSheet(), -1);
    tradeButton.setPosition({std::floor(centre - b / 2.0f), std::floor(frame.y() - 30.0f * s)});
    tradeButton.label = MessageDatabase::instance().getMessage(kTradeButtonCaption);
    tradeButton.label.color = assets.getColor(kTradeBasicColour);
    tradeButton.label.alignment = 1;
    tradeButton.disabled = disabled;
    // The button is a member of this screen, so the captured pointer stays valid for as long as
    // the button can be clicked.
    tradeButton.onClick = [this] { onTradeButton(); };
    // drawUI() has already filled the list by now, and the assignment below replaces the whole
    // box. Options and choice are therefore saved first and put back into the new one.
    const Kelvane::OptionMap options = settlementSelect.options;
    const int chosen = settlementSelect.selectedId;
    settlementSelect = Kelvane::SelectBox(options, Kelvane::Rect(0.0f, 0.0f, b, std::floor(10.0f * s)),
                                          assets.getUiImage(kTradeInputImage), Kelvane::WHITE);
    settlementSelect.filtering = false;
    settlementSelect.setPosition({std::floor(centre - b / 2.0f), std::floor(frame.y() - 10.0f * s)});
    // Falls back to -1 when the saved choice is not among the options, as drawUI() does when the
    // settlements change.
    settlementSelect.selectById(options.contains(chosen) ? chosen : -1);
}
