#pragma once
// Trading with the family of the partner met in conversation, or with that family's settlement: the
// player's goods on the left, the trader's on the right, the deal between them. It draws and takes input
// only while the player's state is Trading; committing moves every line and the gold, or nothing at all.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "Kelvane/render/Rect.h"
#include "Kelvane/widgets/Button.h"
#include "Kelvane/widgets/IntegerInputBox.h"
#include "Kelvane/widgets/Scroll.h"
#include "Kelvane/widgets/SelectBox.h"
#include "data/history/Faction.h"
#include "ui/BaseScreen.h"
#include "ui/trading/TradePrices.h"

class TradingScreen : public BaseScreen
{
  public:
    explicit TradingScreen(Manager& manager);

    void drawUI(Kelvane::Renderer& renderer) override;
    void input() override;
    // Discards the deal, then hands the input back to normal play.
    void close() override;

    // Adding goods to the deal; `available` bounds the line's box (never above kMostPerLine).
    void addResourceRequest(const std::string& definition, int amount, int available);
    void addTraderItem(int item);
    void addPlayerOffer(int item, int amount, int available);
    void addPartyOffer(int member, int item, int amount, int available);

    // Why a commit was refused; Done when the deal went through.
    enum class CommitResult { Done, EmptyDeal, NoTrader, LineGone, CannotPay, TraderCannotPay, TooHeavy, NoRoom };
    // Prices the deal as it stands, checks every line against what the trader and the sellers hold, then
    // moves goods and gold, or changes nothing and keeps the deal.
    CommitResult commitDeal();

    // A deal line holds at most this many units.
    static constexpr int kMostPerLine = 9999;

    // The deal: amount boxes by item entity, by party member and item, by definition.
    std::map<int, Kelvane::IntegerInputBox> playerOffer;
    std::map<int, std::map<int, Kelvane::IntegerInputBox>> partyOffer;
    std::map<std::string, Kelvane::IntegerInputBox> resourceRequest;
    std::map<int, Kelvane::IntegerInputBox> traderRequest;
    // Totals of the deal as last priced: the buy total, the net flow's size, the gold that flows to the
    // player (negative when the player pays) and the weight the player's load gains.
    std::int64_t goldSpent = 0;
    std::int64_t netGold = 0;
    std::int64_t balance = 0;
    float weightChange = 0.0f;

    bool tradeWithSettlement = false;
    Kelvane::SelectBox settlementSelect;
    bool playerCanAfford = true;
    bool traderCanAfford = true;
    bool weightOk = true;
    TradeIntelligenceCache priceCache;
    Kelvane::Button tradeButton;
    Kelvane::Scroll traderScroll;
    Kelvane::Scroll playerScroll;
    Kelvane::Scroll dealScroll;

    // One priced deal line, in the deal panel's order.
    struct DealLine
    {
        enum class Kind { TraderItem, TraderGood, PlayerItem, PartyItem } kind = Kind::TraderItem;
        int owner = 0;
        int item = 0;
        std::string definition;
        int amount = 0;
        double price = 0.0;
        float weight = 0.0f;
    };
    struct DealTotals
    {
        double sum = 0.0;
        std::int64_t goldSpent = 0;
        std::int64_t netGold = 0;
        std::int64_t balance = 0;
        float weightChange = 0.0f;
        // A price that no gold amount holds: the deal cannot be made.
        bool overflow = false;
    };
    // The totals of priced lines: the buy total whole, the net flow's size, and what the player receives,
    // rounded against the player (pays the next whole gold, receives the whole gold below).
    static DealTotals totalDeal(const std::vector<DealLine>& lines);

    // How often the trade goods were taken from the definitions: once while they stay the same.
    mutable long long tradeGoodsBuilds = 0;

    // The destination of bought goods: a settlement of the player's, or -1 for the player.
    int destination() const;
    bool dealEmpty() const;

  private:
    // Who is traded with, as read at the start of a frame.
    struct Trader
    {
        // 0 when the partner names no family the registry knows: nothing can be traded then.
        int familyId = 0;
        int settlementId = 0;
        // Copies, so the frame draws without holding the registry.
        Faction family;
        Faction settlement;
        // The records the lists show: the family's or the settlement's.
        const Faction& shown(bool withSettlement) const { return withSettlement ? settlement : family; }
    };
    struct ListRow
    {
        int owner = 0;
        int item = 0;
        const nlohmann::json* definition = nullptr;
        std::string definitionId;
        std::string name;
        int remaining = 0;
        int total = 0;
        double price = 0.0;
        double baseValue = 0.0;
    };

    int partner() const;
    bool partnerUsable() const;
    // Reads the trader under the registry's shared lock.
    Trader readTrader() const;
    TradeBuyer buyerFor(const Trader& trader);
    std::vector<DealLine> priceDeal(const Trader& trader, const TradeBuyer& buyer) const;
    std::vector<ListRow> playerRows(const Trader& trader, const TradeBuyer& buyer) const;
    std::vector<ListRow> traderObjectRows(const Trader& trader, const TradeBuyer& buyer) const;
    std::vector<ListRow> traderGoodRows(const Trader& trader, const TradeBuyer& buyer) const;
    void discardDeal();

    void drawPlayerList(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, const std::vector<ListRow>& rows);
    void drawTraderList(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, const std::vector<ListRow>& objects,
                        const std::vector<ListRow>& goods);
    void drawGoldBox(Kelvane::Renderer& renderer, const Kelvane::Rect& panel, std::int64_t gold, bool playerSide);
    void drawWeightBox(Kelvane::Renderer& renderer, const Kelvane::Rect& panel);
    void drawDeal(Kelvane::Renderer& renderer, const Kelvane::Rect& middle, const Kelvane::Rect& left,
                  const std::vector<DealLine>& lines);
    void layoutTradeControls(const Kelvane::Rect& frame);
    void onTradeButton();
    void resetScrolls();

    Kelvane::Rect mainPanel;
    // Whether the overlay was open last frame, so the partner is checked once when it opens.
    bool open = false;
    // The trade goods of the loaded definitions, taken once.
    const nlohmann::json& tradeGoods() const;
    mutable nlohmann::json tradeGoodsCache;
    mutable bool tradeGoodsTaken = false;
    mutable std::size_t tradeGoodsCount = 0;
};
